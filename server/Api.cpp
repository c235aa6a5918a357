/*
 * Answers the game's API calls: a request's method and path pick a handler, which checks the
 * parameters, works on the database through a reading or transaction lambda and returns JSON text
 * with a status. Bad input is signalled by throwing, from helpers and lambdas alike, and handle
 * turns the exception into a reply. Signing in or signing up hands out a token that is stored only
 * as a hash, and calls made for a player resolve that token to an account inside the transaction
 * that does the write. Replies written within a lambda go to a buffer declared outside it, which
 * the lambda clears first so that a second run would not append to the first one's text.
 */
#include "server/Api.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <climits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/base/Log.h"
#include "server/RunCheck.h"
#include "server/Store.h"

namespace server {

namespace {

using Writer = JsonWriter;

// Ends the call with status 200 and a body holding only a message key, so a client must look at
// the body, not the status, to tell a refusal from a success.
[[noreturn]] void refuse(const std::string& message) {
    throw Refused(200, message);
}
// Status 401 is kept for a failed sign-in or a token that no longer names an account; other bad
// input goes through refuse.
[[noreturn]] void unauthorized(const std::string& message) {
    throw Refused(401, message);
}

// One text serves both an unknown e-mail and a wrong password, so the reply does not tell which of
// the two it was.
const char* const kBadSignIn = "Invalid username and / or password";
const char* const kSignInAgain = "Please sign in again";
// In seconds: 365 days make 31,536,000. It is measured from the token's created_at, which using
// the token does not move.
const int64_t kTokenLifetime = 365LL * 24 * 3600;

// Bounds of what a player may send.
constexpr size_t kMaxEmail = 254;
// These limits count bytes, not letters: a name in a script with two-byte UTF-8 letters fits 32 of
// them.
constexpr size_t kMaxName = 64;
constexpr size_t kMinPassword = 6;
constexpr size_t kMaxPassword = 1024;
constexpr size_t kMaxToken = 128;
constexpr size_t kMaxSocialId = 64;
constexpr size_t kMaxSocialToken = 4096;
// Bounds a single change in both directions, from -1,000,000 to 1,000,000.
constexpr int kMaxCoinChange = 1'000'000;

// Copies the text out by its explicit size, so the reply does not depend on the buffer living on.
ApiReply json(const rapidjson::StringBuffer& buffer, int status = 200) {
    return {status, std::string(buffer.GetString(), buffer.GetSize())};
}

ApiReply message(int status, const std::string& text) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("message");
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    w.EndObject();
    return json(b, status);
}

ApiReply okReply() {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("status");
    w.String("ok");
    w.EndObject();
    return json(b);
}

void writeString(Writer& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// Points into the request's own map, so the result is valid only as long as the request. Null
// means the key was not sent, which callers can tell apart from a key sent empty.
const std::string* find(const ApiRequest& r, const std::string& key) {
    const auto it = r.params.find(key);
    return it == r.params.end() ? nullptr : &it->second;
}

// A missing key and an empty value count as the same: refused when required, else an empty string.
// The length limit holds for optional values too. Handlers read the token as optional on purpose:
// an absent one then reaches accountOf and gets a 401 instead of a "Missing token" refusal with
// status 200.
std::string text(const ApiRequest& r, const std::string& key, size_t maxLength, bool required = true) {
    const std::string* v = find(r, key);
    if (!v || v->empty()) {
        if (required) refuse("Missing " + key);
        return {};
    }
    if (v->size() > maxLength) refuse("Too long: " + key);
    return *v;
}

// Gives nullopt for a missing or empty value, and refuses anything sent that is not wholly a
// number within min and max, both inclusive.
std::optional<int64_t> optionalInteger(const ApiRequest& r, const std::string& key, int64_t min,
                                       int64_t max) {
    const std::string* v = find(r, key);
    if (!v || v->empty()) return std::nullopt;
    // Twenty characters are enough for the longest 64-bit value, a minus sign and 19 digits.
    if (v->size() > 20) refuse("Not a number: " + key);
    size_t used = 0;
    long long n = 0;
    try {
        // Throws when there are no digits or the value overflows; the catch makes both an ordinary
        // refusal instead of a 500.
        n = std::stoll(*v, &used, 10);
    } catch (const std::exception&) {
        refuse("Not a number: " + key);
    }
    // stoll stops quietly at the first character it can't use: for "12a" it returns 12 with used
    // at 2, while the size is 3, so the value is refused.
    if (used != v->size()) refuse("Not a number: " + key);
    if (n < min || n > max) refuse("Out of range: " + key);
    return n;
}

int64_t integer(const ApiRequest& r, const std::string& key, int64_t min, int64_t max) {
    const auto n = optionalInteger(r, key, min, max);
    if (!n) refuse("Missing " + key);
    return *n;
}

// A rough shape check, not a full address grammar: one @ with something on both sides and no
// blanks. "a@b" passes; "@b", "a@" and "a@b@c" do not.
bool plausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos &&
           email.find_first_of(" \t\r\n") == std::string::npos;
}

// The account a token belongs to, or 401.
int64_t accountOf(Tx& tx, const std::string& token, int64_t now) {
    // Checked before hashing, so an oversized token costs neither a hash nor a query.
    if (token.empty() || token.size() > kMaxToken) unauthorized(kSignInAgain);
    // The table holds only hashes, so the token is hashed to be looked up. The comparison is
    // strict: a token exactly kTokenLifetime old is already refused.
    const auto row = tx.one("SELECT user_id FROM tokens WHERE token_hash = ? AND created_at > ?",
                            {tokenHash(token), now - kTokenLifetime});
    if (!row) unauthorized(kSignInAgain);
    return row->integer(0);
}

// Writes the whole user object: profile, characters, tracks and, when not empty, the token. It
// reads through the caller's Tx, so an account or coins changed earlier in the same transaction
// show up in the reply.
void writeUser(Writer& w, Tx& tx, int64_t userId, const std::string& token) {
    const auto u = tx.one(
        "SELECT id, first_name, second_name, last_name, email, coins FROM users WHERE id = ?", {userId});
    // Callers pass an id they have just read or inserted, so a missing row is treated as a
    // database failure and handle answers 503.
    if (!u) throw DbError("the account vanished");
    w.StartObject();
    w.Key("id");
    w.Int64(u->integer(0));
    w.Key("first_name");
    writeString(w, u->text(1));
    w.Key("second_name");
    writeString(w, u->text(2));
    w.Key("last_name");
    writeString(w, u->text(3));
    w.Key("email");
    writeString(w, u->text(4));
    w.Key("coins");
    w.Int64(u->integer(5));
    w.Key("characters");
    w.StartArray();
    const SqlResult chars = tx.exec(
        "SELECT character_id, stamina, breath, speed, sporting_spirit, experience, lvl, skill_points"
        " FROM characters WHERE user_id = ? ORDER BY character_id",
        {userId});
    // These names pair with the SELECT's columns by position, and the loop below runs to 8; a new
    // column must be added in all three places.
    const char* const keys[] = {"character_id",    "stamina",    "breath", "speed",
                                "sporting_spirit", "experience", "lvl",    "skill_points"};
    for (const SqlRow& c : chars.rows) {
        w.StartObject();
        for (size_t i = 0; i < 8; ++i) {
            w.Key(keys[i]);
            w.Int64(c.integer(i));
        }
        w.EndObject();
    }
    w.EndArray();
    w.Key("tracks");
    w.StartArray();
    // Each track is nested one level deeper than a character: track 7 is written as
    // {"track":{"id":7}}.
    for (const SqlRow& t :
         tx.exec("SELECT track_id FROM user_tracks WHERE user_id = ? ORDER BY track_id", {userId}).rows) {
        w.StartObject();
        w.Key("track");
        w.StartObject();
        w.Key("id");
        w.Int64(t.integer(0));
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    if (!token.empty()) {
        w.Key("token");
        writeString(w, token);
    }
    w.EndObject();
}

// A new sign-in token for the account, stored hashed; the reply is the only place it appears.
std::string signIn(Tx& tx, int64_t userId, int64_t now) {
    const std::string token = newToken();
    tx.exec("INSERT INTO tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)",
            {tokenHash(token), userId, now});
    return token;
}

}  // namespace

// One row of the dispatch table: the method and path must both match exactly for the handler to
// run.
struct Api::Call {
    const char* method;
    const char* path;
    ApiReply (Api::*handler)(const ApiRequest&) const;
};

Api::Api(Database& db, const Courses& courses, ApiOptions options)
    : db_(db), courses_(courses), options_(std::move(options)) {}

// Seconds since the Unix epoch, unless the options supply a clock. Such a clock must use the same
// unit, as its values are stored and compared with stored times.
int64_t Api::now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The one place where exceptions become replies. Clauses are tried in order, so the general
// std::exception clause has to stay last or it would swallow the more specific ones it covers.
ApiReply Api::handle(const ApiRequest& request) const {
    try {
        return dispatch(request);
    } catch (const Refused& r) {
        return message(r.status, r.what());
    } catch (const DbError& e) {
        // The database's own words go to the log only; the client gets a general text. The log
        // line names the method and path but not the parameters, which may hold passwords and
        // tokens.
        engine::log("[EE] %s %s: database: %s", request.method.c_str(), request.path.c_str(), e.what());
        return message(503, "The server can't answer now; please try again later");
    } catch (const std::exception& e) {
        engine::log("[EE] %s %s: %s", request.method.c_str(), request.path.c_str(), e.what());
        return message(500, "The server met an error");
    }
}

// Tries the fixed table first, then the one path that carries an id. A known path with the wrong
// method also ends in the 404.
ApiReply Api::dispatch(const ApiRequest& r) const {
    static const Call calls[] = {
        {"GET", "users/login", &Api::login},
        {"GET", "users/login/fb", &Api::loginFacebook},
        {"POST", "users", &Api::signup},
        {"GET", "users/logout", &Api::logout},
        {"POST", "user_characters", &Api::characters},
        {"POST", "user_tracks", &Api::attachTrack},
        {"GET", "users/coins", &Api::coins},
        {"GET", "users/phone", &Api::phone},
        {"GET", "users/ratings", &Api::ratings},
        {"GET", "competitions", &Api::competitions},
        {"GET", "results", &Api::competitionResults},
        {"POST", "results", &Api::uploadResult},
        {"GET", "results/ghost", &Api::ghost},
    };
    for (const Call& call : calls)
        if (r.method == call.method && r.path == call.path) return (this->*call.handler)(r);
    const std::string check = "competitions/check/";
    // A path shorter than the prefix simply compares unequal, so no length check is needed first.
    if (r.method == "GET" && r.path.compare(0, check.size(), check) == 0) {
        const std::string id = r.path.substr(check.size());
        // At most 18 digits keep stoll from overflowing: the largest such value,
        // 999,999,999,999,999,999, is below the 64-bit limit of about 9.22e18. An id that fails
        // the test falls through to the 404.
        if (!id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string::npos)
            return checkCompetition(r, std::stoll(id));
    }
    return message(404, "No such call");
}

// The account of a confirmed social identity: the one it signed in before, else the account of
// its e-mail (linked to it from now on), else a new account without a password.
static int64_t socialAccount(Tx& tx, const std::string& fbId, const std::string& email,
                             const std::string& name, int64_t now) {
    // Looked up by social id first, so a player whose e-mail changed at the provider still reaches
    // the same account.
    if (const auto linked = tx.one("SELECT id FROM users WHERE fb_id = ?", {fbId})) return linked->integer(0);
    if (const auto byEmail = tx.one("SELECT id, fb_id FROM users WHERE email = ?", {email})) {
        // The lookup above found no account with this fbId, so a link present here must be to a
        // different identity and is not overwritten.
        if (!byEmail->isNull(1)) refuse("This e-mail belongs to another social account");
        tx.exec("UPDATE users SET fb_id = ? WHERE id = ?", {fbId, byEmail->integer(0)});
        return byEmail->integer(0);
    }
    // An empty hash matches no password: the account signs in only through its social identity.
    return tx
        .one(
            "INSERT INTO users (email, first_name, second_name, last_name, password_hash, created_at, fb_id)"
            " VALUES (?, ?, '', '', '', ?, ?) RETURNING id",
            {email, name, now, fbId})
        ->integer(0);
}

// Runs in three steps: a read that checks the failure counters and fetches the hash, the password
// comparison, then a write that records either the failure or the new sign-in.
ApiReply Api::login(const ApiRequest& r) const {
    const std::string email = lowered(text(r, "email", kMaxEmail));
    const std::string password = text(r, "password", kMaxPassword);
    const int64_t t = now();
    // Every attempt is counted twice, once for the account and once for the caller's address. The
    // limits below pair with these by index.
    const std::vector<std::string> subjects = {"account:" + email, "address:" + r.address};
    const std::vector<int> limits = {options_.failuresPerAccount, options_.failuresPerAddress};
    // Closed doors and the stored hash are read first; the slow hash runs outside any transaction.
    const auto account = db_.reading([&](Tx& tx) {
        for (size_t i = 0; i < subjects.size(); ++i) {
            const auto f =
                tx.one("SELECT failures FROM sign_in_failures WHERE subject = ? AND window_start > ?",
                       {subjects[i], t - kSignInWindow});
            // The counter holds earlier failures, so with a limit of 5 the sixth attempt in the
            // window is refused before its password is looked at, even if it is right.
            if (f && f->integer(0) >= limits[i])
                refuse("Too many failed sign-ins; please try again in 15 minutes");
        }
        return tx.one("SELECT id, password_hash FROM users WHERE email = ?", {email});
    });
    if (!account || !passwordMatches(account->text(1), password)) {
        // The failure is recorded in a transaction of its own, and the 401 is thrown after it has
        // ended, so the throw can't undo the count.
        db_.transaction([&](Tx& tx) {
            // The window is fixed from its first failure and does not slide. Were it 900 seconds,
            // a failure at 1000 would store count 1; one at 1500 would make it 2 and keep the
            // start at 1000; one at 1900 would find 1000 no longer greater than 1900 - 900 and
            // restart at count 1 from 1900.
            for (const std::string& subject : subjects)
                tx.exec(
                    "INSERT INTO sign_in_failures (subject, window_start, failures) VALUES (?, ?, 1)"
                    " ON CONFLICT (subject) DO UPDATE SET"
                    " failures = CASE WHEN sign_in_failures.window_start > ? THEN sign_in_failures.failures "
                    "+ 1 ELSE 1 END,"
                    " window_start = CASE WHEN sign_in_failures.window_start > ? THEN "
                    "sign_in_failures.window_start ELSE ? END",
                    {subject, t, t - kSignInWindow, t - kSignInWindow, t});
        });
        unauthorized(kBadSignIn);
    }
    const int64_t userId = account->integer(0);
    rapidjson::StringBuffer b;
    db_.transaction([&](Tx& tx) {
        b.Clear();
        Writer w(b);
        // Only the account's counter is cleared. The address keeps its count, so signing in to one
        // account does not win fresh attempts against others from the same address.
        tx.exec("DELETE FROM sign_in_failures WHERE subject = ?", {subjects[0]});
        const std::string token = signIn(tx, userId, t);
        w.StartObject();
        w.Key("user");
        writeUser(w, tx, userId, token);
        w.EndObject();
    });
    return json(b);
}

// A social identity is only as good as its check: without a verifier the server cannot tell a
// real token from a made-up one, and an unchecked identity would let anyone take any account.
ApiReply Api::loginFacebook(const ApiRequest& r) const {
    // Checked before the parameters are read, so a server without a verifier gives this answer
    // whatever was sent.
    if (!options_.socialVerifier) refuse("Facebook sign-in is not available on this server");
    const std::string fbId = text(r, "fb_id", kMaxSocialId);
    // The verifier runs before the transaction is opened, so the database is not held while it
    // works.
    const std::optional<SocialIdentity> identity =
        options_.socialVerifier(fbId, text(r, "fb_token", kMaxSocialToken));
    // The verified id must equal the claimed one; a valid token for another identity is not
    // enough.
    if (!identity || identity->id != fbId) unauthorized("The social sign-in could not be confirmed");
    const std::string email = lowered(identity->email);
    if (!plausibleEmail(email)) refuse("The social account gives no e-mail address");
    const std::string name = identity->name.substr(0, kMaxName);
    const int64_t t = now();
    rapidjson::StringBuffer b;
    db_.transaction([&](Tx& tx) {
        b.Clear();
        Writer w(b);
        // Without a name from the provider, the part of the e-mail before the @ stands in as first
        // name. It matters only when a new account is made; an existing one keeps its name.
        const int64_t userId =
            socialAccount(tx, fbId, email, name.empty() ? email.substr(0, email.find('@')) : name, t);
        w.StartObject();
        w.Key("user");
        writeUser(w, tx, userId, signIn(tx, userId, t));
        w.EndObject();
    });
    return json(b);
}

// Checks the input, hashes the password, then inserts the account and signs it in within one
// transaction, so the reply already carries a usable token.
ApiReply Api::signup(const ApiRequest& r) const {
    const std::string email = lowered(text(r, "email", kMaxEmail));
    const std::string name = text(r, "first_name", kMaxName);
    const std::string password = text(r, "password", kMaxPassword);
    if (!plausibleEmail(email)) refuse("Please enter a valid e-mail address");
    if (password.size() < kMinPassword) refuse("The password must have at least 6 characters");
    // Compared only if the client sent it; sent but empty, it counts as a mismatch.
    if (const std::string* repeat = find(r, "repeat_password"); repeat && *repeat != password)
        refuse("The passwords do not match");
    // Hashed before the transaction starts, since hashing is deliberately slow and would otherwise
    // prolong the write.
    const std::string hash = hashPassword(password, options_.passwordCost);
    const int64_t t = now();
    rapidjson::StringBuffer b;
    // There is no lookup for an existing e-mail beforehand: the insert itself reports the
    // duplicate, so two sign-ups racing for one address can't both slip past a check.
    try {
        db_.transaction([&](Tx& tx) {
            b.Clear();
            Writer w(b);
            const auto row = tx.one(
                "INSERT INTO users (email, first_name, second_name, last_name, password_hash, created_at)"
                " VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
                {email, name, text(r, "second_name", kMaxName, false), text(r, "last_name", kMaxName, false),
                 hash, t});
            const int64_t userId = row->integer(0);
            writeUser(w, tx, userId, signIn(tx, userId, t));
        });
    } catch (const DbDuplicate&) {
        refuse("This e-mail is already registered");
    }
    return json(b);
}

// Replies ok whether or not the token was sent, valid or still stored, so a repeated sign-out does
// no harm.
ApiReply Api::logout(const ApiRequest& r) const {
    const std::string* token = find(r, "token");
    if (token && !token->empty() && token->size() <= kMaxToken)
        db_.transaction(
            [&](Tx& tx) { tx.exec("DELETE FROM tokens WHERE token_hash = ?", {tokenHash(*token)}); });
    return okReply();
}

// Stores a character's full state, inserting it or replacing the stored values. All seven figures
// must be sent, as a missing one is refused rather than left unchanged.
ApiReply Api::characters(const ApiRequest& r) const {
    const int64_t character = integer(r, "character_id", 1, 64);
    // The order here must follow the INSERT's columns after user_id: character_id first, then the
    // values in the order of keys.
    std::vector<SqlValue> values = {character};
    const char* const keys[] = {"stamina",    "breath", "speed",       "sporting_spirit",
                                "experience", "lvl",    "skill_points"};
    const int64_t max[] = {10'000, 10'000, 10'000, 10'000, 1'000'000'000, 10'000, 1'000'000};
    // Index 5 is lvl, the only figure that starts at 1 instead of 0.
    for (size_t i = 0; i < 7; ++i) values.emplace_back(integer(r, keys[i], i == 5 ? 1 : 0, max[i]));
    const std::string token = text(r, "token", kMaxToken, false);
    db_.transaction([&](Tx& tx) {
        // The account id goes in front of a copy, so values stays as it was and another run of the
        // lambda would not add a second id.
        std::vector<SqlValue> params = values;
        params.insert(params.begin(), accountOf(tx, token, now()));
        tx.exec(
            "INSERT INTO characters (user_id, character_id, stamina, breath, speed, sporting_spirit, "
            "experience,"
            " lvl, skill_points) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, character_id) DO "
            "UPDATE SET"
            " stamina = excluded.stamina, breath = excluded.breath, speed = excluded.speed,"
            " sporting_spirit = excluded.sporting_spirit, experience = excluded.experience, lvl = "
            "excluded.lvl,"
            " skill_points = excluded.skill_points",
            params);
    });
    return okReply();
}

ApiReply Api::attachTrack(const ApiRequest& r) const {
    // The INT_MAX bound makes the cast to int below lossless.
    const int64_t track = integer(r, "track_id", 1, INT_MAX);
    if (!courses_.has(static_cast<int>(track))) refuse("No such track");
    const std::string token = text(r, "token", kMaxToken, false);
    // Attaching a track the account already has changes nothing and still replies ok.
    db_.transaction([&](Tx& tx) {
        tx.exec(
            "INSERT INTO user_tracks (user_id, track_id) VALUES (?, ?) ON CONFLICT (user_id, track_id) DO "
            "NOTHING",
            {accountOf(tx, token, now()), track});
    });
    return okReply();
}

// Applies a signed change and replies with the balance changeCoins returns. The amount is checked
// before the token, so a call lacking both is refused for the amount, not with a 401.
ApiReply Api::coins(const ApiRequest& r) const {
    const std::string token = text(r, "token", kMaxToken, false);
    const int64_t delta = integer(r, "coins", -kMaxCoinChange, kMaxCoinChange);
    const int64_t balance = db_.transaction([&](Tx& tx) {
        const int64_t userId = accountOf(tx, token, now());
        return changeCoins(tx, userId, delta, "game", now());
    });
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("coins");
    w.Int64(balance);
    w.EndObject();
    return json(b);
}

ApiReply Api::phone(const ApiRequest& r) const {
    const std::string token = text(r, "token", kMaxToken, false);
    const std::string number = text(r, "phone", 20);
    // With the limit of 20 above, this accepts 11 to 20 digits; a plus sign, spaces or dashes are
    // refused.
    if (number.size() <= 10 || number.find_first_not_of("0123456789") != std::string::npos)
        refuse("Entered an incorrect phone number!");
    db_.transaction([&](Tx& tx) {
        const int64_t userId = accountOf(tx, token, now());
        // Fills only awards that have no phone yet, so a number given earlier is not replaced, and
        // one call serves all of the player's waiting awards of this type.
        const SqlResult waiting = tx.exec(
            "UPDATE prize_awards SET phone = ? WHERE user_id = ? AND phone IS NULL AND prize_id IN"
            " (SELECT id FROM prizes WHERE type_id = 1)",
            {number, userId});
        // The count of changed rows tells whether anything was waiting; a second call with nothing
        // new to fill ends here.
        if (waiting.changes == 0) refuse("No prize of yours waits for a phone number");
    });
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("info");
    w.String("Thank you! We will call you to hand over your prize.");
    w.EndObject();
    return json(b);
}

// Needs no token. The rows are fetched first and written out after the read has ended, in the
// order topRatings gives them.
ApiReply Api::ratings(const ApiRequest&) const {
    const std::vector<RatingRow> rows = db_.reading([&](Tx& tx) { return topRatings(tx, 100); });
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("users");
    w.StartArray();
    for (const RatingRow& row : rows) {
        w.StartObject();
        w.Key("id");
        w.Int64(row.userId);
        w.Key("first_name");
        writeString(w, row.name);
        w.Key("rating");
        w.Int64(row.rating);
        w.Key("result_id");
        w.Int64(row.bestResultId);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json(b);
}

ApiReply Api::competitions(const ApiRequest&) const {
    const int64_t t = now();
    rapidjson::StringBuffer b;
    db_.reading([&](Tx& tx) {
        b.Clear();
        Writer w(b);
        w.StartObject();
        w.Key("competitions");
        w.StartArray();
        // Filters on the end only, so competitions that have not started yet are listed too.
        for (const SqlRow& c :
             tx.exec("SELECT id FROM competitions WHERE date_end > ? ORDER BY date_start, id", {t}).rows)
            writeCompetition(w, tx, c.integer(0));
        w.EndArray();
        w.EndObject();
    });
    return json(b);
}

ApiReply Api::competitionResults(const ApiRequest& r) const {
    const int64_t id = integer(r, "competition_id", 1, INT64_MAX);
    rapidjson::StringBuffer b;
    db_.transaction([&](Tx& tx) {
        // Comes before the board is read and in the same transaction, so the reply reflects
        // whatever closing did.
        closeIfEnded(tx, id, now());
        b.Clear();
        Writer w(b);
        w.StartObject();
        w.Key("results");
        writeBoard(w, tx, competitionBoard(id), kBoardRows);
        w.EndObject();
    });
    return json(b);
}

// Like competitionResults, but it refuses an unknown id and adds the competition itself and
// whether it is over.
ApiReply Api::checkCompetition(const ApiRequest&, int64_t id) const {
    const int64_t t = now();
    rapidjson::StringBuffer b;
    db_.transaction([&](Tx& tx) {
        const auto c = tx.one("SELECT date_end FROM competitions WHERE id = ?", {id});
        if (!c) refuse("No such competition");
        closeIfEnded(tx, id, t);
        b.Clear();
        Writer w(b);
        w.StartObject();
        w.Key("finished");
        // Uses the same boundary as uploadResult: at exactly date_end the competition is finished
        // and uploads are refused.
        w.Bool(c->integer(0) <= t);
        w.Key("competition");
        writeCompetition(w, tx, id);
        w.Key("results");
        writeBoard(w, tx, competitionBoard(id), kBoardRows);
        w.EndObject();
    });
    return json(b);
}

// Goes from cheap to costly: parameters, the competition's dates, the course, the run check, and
// only then the token and the write. The reply gives the player's place and the board the run went
// to.
ApiReply Api::uploadResult(const ApiRequest& r) const {
    const std::string token = text(r, "token", kMaxToken, false);
    UploadedRun run;
    // Minutes and seconds are each limited to 59, so 2 and 5 give 125 and the longest time is
    // 3599.
    run.raceSeconds = static_cast<int>(integer(r, "minutes", 0, 59) * 60 + integer(r, "seconds", 0, 59));
    run.golds = static_cast<int>(integer(r, "golds", 0, 100'000));
    for (int stage = 0; stage < 5; ++stage)
        run.misses[stage] = static_cast<int>(integer(r, "miss_circle_" + std::to_string(stage + 1), 0, 5));
    const auto trackId = optionalInteger(r, "track_id", 1, INT_MAX);
    const auto competitionId = optionalInteger(r, "competition_id", 1, INT64_MAX);
    // Equal flags mean both ids or neither were sent; exactly one must be present.
    if (trackId.has_value() == competitionId.has_value())
        refuse("A result needs a track_id or a competition_id");
    // Serves only as a cross-check, as the token decides whose run it is. Absent or -1 means the
    // client names no account; another value must match the token's.
    const auto userId = optionalInteger(r, "user_id", -1, INT64_MAX);
    if (const std::string* ghost = find(r, "ghost_trajectory")) run.ghost = *ghost;
    const int64_t t = now();

    if (competitionId) {
        run.competitionId = *competitionId;
        const auto c = db_.reading([&](Tx& tx) {
            return tx.one("SELECT track_id, date_start, date_end FROM competitions WHERE id = ?",
                          {*competitionId});
        });
        if (!c) refuse("No such competition");
        // Start is inclusive and end exclusive: a run at exactly date_start is accepted, one at
        // exactly date_end is not.
        if (t < c->integer(1)) refuse("The competition has not started yet");
        if (t >= c->integer(2)) refuse("The competition is over");
        // The track comes from the competition's row, so a client can't pair a competition with
        // another track.
        run.trackId = static_cast<int>(c->integer(0));
    } else {
        run.trackId = static_cast<int>(*trackId);
    }
    if (!courses_.has(run.trackId)) refuse("No such track");
    // The check reads only the upload and the course: it runs before the write transaction.
    run.verdict = checkRun(courses_, {run.trackId, run.raceSeconds, run.misses, run.ghost});

    int64_t account = 0;
    const std::string board = db_.transaction([&](Tx& tx) {
        // Uses the moment taken before the run check, so the dates, the token's age and the stored
        // run are all judged by one time. The id is kept outside the lambda because the read below
        // needs it for the place.
        account = accountOf(tx, token, t);
        if (userId && *userId != account && *userId != -1) refuse("This result belongs to another player");
        return storeRun(tx, account, run, t);
    });
    // The place and the table are read after the run is stored, outside the write lock.
    rapidjson::StringBuffer b;
    db_.reading([&](Tx& tx) {
        b.Clear();
        Writer w(b);
        w.StartObject();
        w.Key("user_position");
        w.Int64(placeOn(tx, board, account));
        w.Key("results");
        writeBoard(w, tx, board, kBoardRows);
        w.EndObject();
    });
    return json(b);
}

// Finds the best ghost for a track or a competition, or passes a call that names a result_id on to
// runGhost.
ApiReply Api::ghost(const ApiRequest& r) const {
    if (find(r, "result_id")) return runGhost(r);
    const auto trackId = optionalInteger(r, "track_id", 1, INT_MAX);
    const auto competitionId = optionalInteger(r, "competition_id", 1, INT64_MAX);
    if (trackId.has_value() == competitionId.has_value())
        refuse("A ghost needs a track_id or a competition_id");
    const std::string text = db_.reading([&](Tx& tx) {
        if (trackId) return bestGhost(tx, trackBoard(*trackId));
        const auto c = tx.one("SELECT track_id FROM competitions WHERE id = ?", {*competitionId});
        if (!c) refuse("No such competition");
        std::string own = bestGhost(tx, competitionBoard(*competitionId));
        // A competition without a ghost of its own falls back to the best one on its track.
        return own.empty() ? bestGhost(tx, trackBoard(c->integer(0))) : own;
    });
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    // Having no ghost is not an error: the reply is then an empty object without the key.
    if (!text.empty()) {
        w.Key("ghost_trajectory");
        writeString(w, text);
    }
    w.EndObject();
    return json(b);
}

// One run's ghost, for watching it: only a counted run's, and only while it keeps its ghost
// (while it is someone's best), so a forged or unchecked run is never handed out.
ApiReply Api::runGhost(const ApiRequest& r) const {
    // Extra ids are refused rather than ignored, as the run's own row already says which track and
    // competition it belongs to.
    if (find(r, "track_id") || find(r, "competition_id"))
        refuse("A run's ghost is asked for by its result_id alone");
    const int64_t resultId = integer(r, "result_id", 1, INT64_MAX);
    rapidjson::StringBuffer b;
    db_.reading([&](Tx& tx) {
        // The columns added here are read as 9 to 12, which relies on kRunRowColumns naming
        // exactly nine; changing that list shifts counted, ghost, track_id and competition_id.
        const auto run = tx.one(std::string(kRunRowColumns) +
                                    ", r.counted, r.ghost, r.track_id, r.competition_id"
                                    " FROM results r JOIN users u ON u.id = r.user_id WHERE r.id = ?",
                                {resultId});
        if (!run) refuse("No such run");
        if (run->integer(9) == 0) refuse("This run was not counted");
        if (run->isNull(10)) refuse("This run's ghost is no longer kept");
        b.Clear();
        Writer w(b);
        w.StartObject();
        w.Key("ghost_trajectory");
        writeString(w, run->text(10));
        w.Key("track_id");
        w.Int64(run->integer(11));
        // A run made outside a competition has a null here, and the key is then left out.
        if (!run->isNull(12)) {
            w.Key("competition_id");
            w.Int64(run->integer(12));
        }
        w.Key("result");
        writeRunRow(w, *run, std::nullopt);
        w.EndObject();
    });
    return json(b);
}

}  // namespace server
