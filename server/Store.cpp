/*
 * Keeps the boards, ratings, coins and competitions in SQL. The functions that touch the database
 * work in a transaction that the caller opens and ends, so the changes of one call stand or fall
 * together. A bests row ties a board and a player to one result; the lower score comes first, then
 * the lower result id, and placeOn, writeBoard, bestGhost and closeIfEnded share that order, so a
 * place shown and a prize agree. storeRun feeds the boards and, through movePoints and
 * shiftPoints, the points and ratings.
 */
#include "server/Store.h"

#include <climits>
#include <map>
#include <stdexcept>

namespace server {

namespace {

// Where a best stands against the run (score, result_id) given in the parameters.
const char* const kAhead = " AND (score < ? OR (score = ? AND result_id < ?))";
const char* const kBehind = " AND (score > ? OR (score = ? AND result_id > ?))";

// "?, ?, ..." for the ids, which go into params.
std::string placeholders(const std::vector<int64_t>& ids, SqlParams& params) {
    // Three ids give "?, ?, ?". The ids go in behind what params already holds, so these marks
    // must come after the earlier ones in the statement. No ids give an empty text, which is why
    // callers skip their query then.
    std::string in;
    for (const int64_t id : ids) {
        in += in.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    return in;
}

void writeString(JsonWriter& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// Adds delta to the points of the bests on the board that stand where `where` says, and to
// their players' ratings. Returns how many they are.
int64_t shiftPoints(Tx& tx, const std::string& board, const std::string& where, const SqlParams& stand,
                    int64_t delta) {
    // Both statements take delta, board and the stand in this order, so one list serves them. The
    // where text looks only at score and result_id, which neither statement changes, so both reach
    // the same bests.
    SqlParams params = {delta, board};
    params.insert(params.end(), stand.begin(), stand.end());
    tx.exec(
        "UPDATE ratings SET rating = rating + ? WHERE user_id IN (SELECT user_id FROM bests WHERE board = ?" +
            where + ")",
        params);
    return tx.exec("UPDATE bests SET points = points + ? WHERE board = ?" + where, params).changes;
}

// The track board's points after the player's best there became (score, resultId): a new
// best gives 10 to each player ahead; a better one takes 10 from each player it passed.
void movePoints(Tx& tx, const std::string& board, int64_t userId, const std::optional<SqlRow>& before,
                int64_t score, int64_t resultId) {
    // The player's own bests row already holds the new score here, and the strict comparisons
    // leave it out of both shifts.
    const SqlParams mine = {score, score, resultId};
    int64_t gained = 0;
    if (before) {
        // Passed players stand behind the new best and ahead of the old one. Moving from place 4
        // to place 2 passes two: each loses 10 and the player gains 20, so the board's total stays
        // the same.
        SqlParams passed = mine;
        for (const int64_t v : {before->integer(0), before->integer(0), before->integer(1)})
            passed.emplace_back(v);
        gained = 10 * shiftPoints(tx, board, std::string(kBehind) + kAhead, passed, -10);
    } else {
        const int64_t ahead = shiftPoints(tx, board, kAhead, mine, 10);
        // The count includes the player, so with 5 bests and 2 ahead the gain is 10 * (5 - 2) =
        // 30: 10 for each player behind and 10 for the own entry. The last on a board thus gets
        // 10.
        gained = 10 * (tx.one("SELECT COUNT(*) FROM bests WHERE board = ?", {board})->integer(0) - ahead);
    }
    tx.exec("UPDATE bests SET points = points + ? WHERE board = ? AND user_id = ?", {gained, board, userId});
    tx.exec(
        "INSERT INTO ratings (user_id, rating) VALUES (?, ?)"
        " ON CONFLICT (user_id) DO UPDATE SET rating = ratings.rating + excluded.rating",
        {userId, gained});
}

}  // namespace

std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The prefix keeps track 3 and competition 3 apart in the one bests table, and topRatings picks
// the track boards by it.
std::string trackBoard(int64_t trackId) {
    return "track:" + std::to_string(trackId);
}
std::string competitionBoard(int64_t competitionId) {
    return "competition:" + std::to_string(competitionId);
}

std::string storeRun(Tx& tx, int64_t userId, const UploadedRun& run, int64_t now) {
    const bool counted = run.verdict == "ok";
    SqlParams params = {userId, int64_t{run.trackId}};
    if (run.competitionId)
        params.emplace_back(run.competitionId);
    else
        params.emplace_back(std::monostate{});
    params.emplace_back(int64_t{run.raceSeconds});
    for (int m : run.misses) params.emplace_back(int64_t{m});
    params.emplace_back(int64_t{run.golds});
    params.emplace_back(run.verdict);
    params.emplace_back(int64_t{counted});
    params.emplace_back(now);
    const int64_t resultId =
        tx.one(
              "INSERT INTO results (user_id, track_id, competition_id, race_seconds, miss_1, miss_2,"
              " miss_3, miss_4, miss_5, golds, verdict, counted, created_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
              params)
            ->integer(0);
    // The track's board stays in front and the competition's, if any, at the back: movePoints is
    // tied to front() and the return value to back().
    std::vector<std::string> boards = {trackBoard(run.trackId)};
    if (run.competitionId) boards.push_back(competitionBoard(run.competitionId));
    // A run left out ends here: its row with the verdict stays in results, without a ghost, and no
    // board changes.
    if (!counted) return boards.back();
    // The race time already holds 12 s for each missed shot: it is the score as it stands.
    const int64_t score = run.raceSeconds;
    // This write changes no value but holds the row's lock until the transaction ends. Counted
    // uploads thus take turns from before the first read of bests; otherwise two of them could
    // work out points from counts that miss each other.
    tx.exec("UPDATE rating_lock SET id = id");
    bool best = false;
    std::vector<int64_t> replaced;
    for (const std::string& board : boards) {
        const auto before =
            tx.one("SELECT score, result_id FROM bests WHERE board = ? AND user_id = ?", {board, userId});
        // An equal time keeps the older best, in line with the order by result_id.
        if (before && before->integer(0) <= score) continue;
        tx.exec(
            "INSERT INTO bests (board, user_id, score, result_id) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (board, user_id) DO UPDATE SET score = excluded.score, result_id = "
            "excluded.result_id"
            " WHERE excluded.score < bests.score",
            {board, userId, score, resultId});
        // Only the track board carries points; competition bests leave the ratings alone.
        if (board == boards.front()) movePoints(tx, board, userId, before, score, resultId);
        best = true;
        if (before) replaced.push_back(before->integer(1));
    }
    // Ghosts are kept only for runs that are someone's best: the only ones a download hands out.
    if (best && !run.ghost.empty())
        tx.exec("UPDATE results SET ghost = ? WHERE id = ?", {run.ghost, resultId});
    // A replaced result may still be the best on the other board. If run 7 is a player's best on
    // both and a faster run 9 comes in outside the competition, the competition's row still points
    // to 7 and its ghost stays.
    for (const int64_t old : replaced)
        tx.exec(
            "UPDATE results SET ghost = NULL WHERE id = ? AND NOT EXISTS (SELECT 1 FROM bests WHERE "
            "result_id = ?)",
            {old, old});
    return boards.back();
}

int64_t placeOn(Tx& tx, const std::string& board, int64_t userId) {
    const auto mine =
        tx.one("SELECT score, result_id FROM bests WHERE board = ? AND user_id = ?", {board, userId});
    // Without a best the player comes after everybody: 8 bests give place 9.
    if (!mine) return tx.one("SELECT COUNT(*) FROM bests WHERE board = ?", {board})->integer(0) + 1;
    const int64_t score = mine->integer(0);
    return tx.one(
                 "SELECT COUNT(*) FROM bests WHERE board = ? AND (score < ? OR (score = ? AND result_id < "
                 "?))",
                 {board, score, score, mine->integer(1)})
               ->integer(0) +
           1;
}

void writeBoard(JsonWriter& w, Tx& tx, const std::string& board, int rows) {
    const SqlResult table =
        tx.exec(std::string(kRunRowColumns) +
                    " FROM bests b JOIN results r ON r.id = b.result_id JOIN users u ON u.id = b.user_id"
                    " WHERE b.board = ? ORDER BY b.score, b.result_id LIMIT ?",
                {board, int64_t{rows}});
    std::map<int64_t, int64_t> rating;
    // An empty board skips the lookup, as the list in IN would be empty.
    if (!table.rows.empty()) {
        std::vector<int64_t> users;
        for (const SqlRow& row : table.rows) users.push_back(row.integer(0));
        SqlParams params;
        const std::string in = placeholders(users, params);
        for (const SqlRow& r :
             tx.exec("SELECT user_id, rating FROM ratings WHERE user_id IN (" + in + ")", params).rows)
            rating[r.integer(0)] = r.integer(1);
    }
    w.StartArray();
    for (const SqlRow& row : table.rows) writeRunRow(w, row, rating[row.integer(0)]);
    w.EndArray();
}

void writeRunRow(JsonWriter& w, const SqlRow& row, std::optional<int64_t> rating) {
    w.StartObject();
    w.Key("result_id");
    w.Int64(row.integer(8));
    w.Key("user");
    w.StartObject();
    w.Key("id");
    w.Int64(row.integer(0));
    w.Key("first_name");
    writeString(w, row.text(1));
    if (rating) {
        w.Key("rating");
        w.Int64(*rating);
    }
    w.EndObject();
    w.Key("minutes");
    w.Int64(row.integer(2) / 60);
    w.Key("seconds");
    w.Int64(row.integer(2) % 60);
    for (size_t stage = 0; stage < 5; ++stage) {
        const std::string key = "miss_circle_" + std::to_string(stage + 1);
        w.Key(key.c_str());
        // Columns 3 to 7 hold the misses, so the order in kRunRowColumns can't change without the
        // numbers here.
        w.Int64(row.integer(3 + stage));
    }
    w.EndObject();
}

std::string bestGhost(Tx& tx, const std::string& board) {
    // A leader without a ghost is passed over, so the ghost may come from a lower place.
    const auto row = tx.one(
        "SELECT r.ghost FROM bests b JOIN results r ON r.id = b.result_id"
        " WHERE b.board = ? AND r.ghost IS NOT NULL ORDER BY b.score, b.result_id LIMIT 1",
        {board});
    return row ? row->text(0) : std::string();
}

std::vector<RatingRow> topRatings(Tx& tx, int rows) {
    std::vector<RatingRow> out;
    for (const SqlRow& r :
         tx.exec("SELECT u.id, u.first_name, r.rating FROM ratings r JOIN users u ON u.id = r.user_id"
                 " ORDER BY r.rating DESC, r.user_id LIMIT ?",
                 {int64_t{rows}})
             .rows)
        out.push_back({r.integer(0), r.text(1), r.integer(2), 0});
    if (out.empty()) return out;
    // Each player's best run: the one that earns the most points, the older first.
    std::vector<int64_t> users;
    for (const RatingRow& row : out) users.push_back(row.userId);
    SqlParams params;
    const std::string in = placeholders(users, params);
    std::map<int64_t, int64_t> bestRun;
    // Competition boards are left out because they get no points. Rows come grouped by player with
    // the most points first, and emplace ignores a key it already has.
    for (const SqlRow& r : tx.exec("SELECT user_id, result_id FROM bests WHERE user_id IN (" + in +
                                       ") AND board LIKE 'track:%' ORDER BY user_id, points DESC, result_id",
                                   params)
                               .rows)
        bestRun.emplace(r.integer(0), r.integer(1));  // the first of each player stays
    for (RatingRow& row : out) row.bestResultId = bestRun[row.userId];
    return out;
}

int64_t changeCoins(Tx& tx, int64_t userId, int64_t delta, const std::string& reason, int64_t now) {
    if (delta == 0) return tx.one("SELECT coins FROM users WHERE id = ?", {userId})->integer(0);
    // One statement reads and changes the balance under the row's lock, on either database.
    const auto row = tx.one(
        "UPDATE users SET coins = coins + ? WHERE id = ? AND coins + ? >= 0 AND coins + ? <= ? RETURNING "
        "coins",
        {delta, userId, delta, delta, int64_t{INT_MAX}});
    // With a balance of 30 and a delta of -50 the sum of -20 fails the lower bound, no row comes
    // back and nothing reaches the ledger.
    if (!row) throw Refused(200, delta < 0 ? "Insufficient funds" : "Too many coins");
    const int64_t balance = row->integer(0);
    tx.exec("INSERT INTO coin_ledger (user_id, delta, balance, reason, created_at) VALUES (?, ?, ?, ?, ?)",
            {userId, delta, balance, reason, now});
    return balance;
}

void writeCompetition(JsonWriter& w, Tx& tx, int64_t competitionId) {
    const auto c =
        tx.one("SELECT id, track_id, name, price, date_start, date_end FROM competitions WHERE id = ?",
               {competitionId});
    if (!c) throw DbError("no competition " + std::to_string(competitionId));
    w.StartObject();
    w.Key("id");
    w.Int64(c->integer(0));
    w.Key("track");
    w.StartObject();
    w.Key("id");
    w.Int64(c->integer(1));
    w.EndObject();
    w.Key("name");
    writeString(w, c->text(2));
    w.Key("price");
    w.Int64(c->integer(3));
    w.Key("date_start");
    w.Int64(c->integer(4));
    w.Key("date_end");
    w.Int64(c->integer(5));
    w.Key("prizes");
    w.StartArray();
    for (const SqlRow& p :
         tx.exec("SELECT id, position, name, description, type_id, type_name, value FROM prizes"
                 " WHERE competition_id = ? ORDER BY position, id",
                 {competitionId})
             .rows) {
        w.StartObject();
        w.Key("id");
        w.Int64(p.integer(0));
        w.Key("position");
        w.Int64(p.integer(1));
        w.Key("prize");
        w.StartObject();
        w.Key("name");
        writeString(w, p.text(2));
        w.Key("desc");
        writeString(w, p.text(3));
        w.Key("type");
        w.StartObject();
        w.Key("id");
        w.Int64(p.integer(4));
        w.Key("name");
        writeString(w, p.text(5));
        w.EndObject();
        w.Key("value");
        w.Int64(p.integer(6));
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// The closing and the awards share the caller's transaction, so a rollback reopens the competition
// and a later call can award the prizes.
bool closeIfEnded(Tx& tx, int64_t competitionId, int64_t now) {
    // Of two instances closing at once, the second waits for the first's row lock, then finds
    // the competition closed and changes nothing.
    if (tx.exec("UPDATE competitions SET closed = 1 WHERE id = ? AND closed = 0 AND date_end <= ?",
                {competitionId, now})
            .changes != 1)
        return false;
    const std::string board = competitionBoard(competitionId);
    for (const SqlRow& p :
         tx.exec("SELECT id, position FROM prizes WHERE competition_id = ? ORDER BY position, id",
                 {competitionId})
             .rows) {
        const int64_t place = p.integer(1);
        // Places count from 1; a lower one would make the OFFSET below negative.
        if (place < 1) continue;
        // Place 3 skips two rows. Two prizes for the same place go to the same player.
        const auto winner =
            tx.one("SELECT user_id FROM bests WHERE board = ? ORDER BY score, result_id LIMIT 1 OFFSET ?",
                   {board, place - 1});
        // Fewer players than prizes leave the lower prizes without a winner.
        if (!winner) continue;
        tx.exec(
            "INSERT INTO prize_awards (prize_id, competition_id, user_id, place, awarded_at) VALUES (?, ?, "
            "?, ?, ?)"
            " ON CONFLICT (prize_id) DO NOTHING",
            {p.integer(0), competitionId, winner->integer(0), place, now});
    }
    return true;
}

}  // namespace server
