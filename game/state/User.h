#pragma once
// The player's profile: everything the game remembers between runs (sign-in token, server id,
// display name, coins, the selected character and every character's progress, bought tracks
// and their ghost paths, the last competition entered), kept as string-keyed value maps and
// saved to "user.plist" in the writable folder. Also the read-only character catalogue
// ("res/data/characters.plist") and physics defaults ("res/data/user.plist"), and the rules by
// which the current character grows (levels, experience, skills, morale).
//
// Contents
//   1. Typed access to any map        getIntValue ... setValue
//   2. Account                        token, server id, name, coins, sync, clear()
//   3. Characters                     entries, catalogue, read-or-seed, styles, server merge
//   4. Progression                    levels, experience, skill points, skills, morale
//   5. Physics defaults, tracks, ghosts, competition
//   6. Persistence                    save()
//
// Threads: every call on the main thread. The only other thread involved is the engine's I/O
// worker (engine/platform/IoQueue.h), which writes copies taken by save(); it never sees the
// live maps.
//
// Read-or-seed: a per-character read marked "seeded" that finds its key missing in the entry
// copies the catalogue's value (or the fallback) into the entry in memory, without saving, and
// returns it; the value reaches the file with the next save. So a character's starting values
// come from the catalogue once and are then frozen in the profile.
//
// Checked reads: the profile's own keys are read through the getters below, which check each
// value against the kind the profile keeps under that key and against the range the game can
// reach (section 4). A value of another kind ("coins" as a string) reads as if the key were
// absent: its default, or the catalogue's seed for a seeded key, which is not stored over it.
// A value out of range (a level of -3, character -5) reads as the nearest value inside the
// range, except the selected character, which reads as 0 outside the catalogue. Either way
// one "[EE] Profile key "<path>" is ..." line names the key (for example
// "characters/0/level"), once per load, and the stored value stays as it is until a setter
// replaces it, so reading loses nothing. The plain typed access of section 1 converts instead.
// Values received from the server are brought into range when they are stored (setCharParams).
//
// Guests: a player with an empty "token" is a guest. The race-result experience rule and the
// three skill increments do nothing for a guest, and no server push (game/state/ProfileSync.h)
// is ever made for one.
//
// References: getChars(), getChar(), getTrack() and getProfile() return references into the
// profile map. They stay valid until the entry or its parent is removed (clear() removes
// "characters" and "tracks"); do not keep them across such calls.
//
// The file side (reading "user.plist" at start, deferred ghosts, the writes on the I/O worker,
// what happens when another program changes the file) is game/state/ProfileFile.h; this class
// keeps the typed access and the rules. Ghost paths live beside the track entries, not in
// them: read and write them with getGhostPath()/setGhostPath() only (the map returned by
// getTrack() has no "ghost" key).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Singleton.h"
#include "engine/base/Value.h"
#include "game/race/GhostPath.h"
#include "game/server/Records.h"
#include "game/state/ProfileFile.h"

namespace game {

class User {
public:
    /// The profile, loaded on first use and never destroyed: "user.plist" from the writable
    /// folder as game/state/ProfileFile.h describes (absent: an empty profile; unreadable:
    /// kept aside, an empty profile), then the defaults and the catalogue through the file
    /// utilities' search paths (absent: empty maps, one "[EE]" line each, every read takes its
    /// fallback). Nothing reloads them.
    static User* i();
    /// For tests only: waits until the I/O worker has written every save, then drops the
    /// profile so that the next i() loads afresh from the current writable folder and assets.
    static void resetForTests();

    User(const User&) = delete;
    User& operator=(const User&) = delete;
    ~User();

    // ---- 1. Typed access to any map ---------------------------------------------------------
    // The value under key converted by the value's own rules, or fallback when the key is
    // absent. They never write and check nothing: for the profile's own keys use the getters.
    static int getIntValue(const engine::ValueMap& map, const std::string& key, int fallback);
    static float getFloatValue(const engine::ValueMap& map, const std::string& key, float fallback);
    static bool getBoolValue(const engine::ValueMap& map, const std::string& key, bool fallback);
    static std::string getStringValue(const engine::ValueMap& map, const std::string& key,
                                      const std::string& fallback);
    /// Store value under key (replacing a value of any kind), then save(). map is normally the
    /// profile map or an entry inside it.
    void setValue(engine::ValueMap& map, const std::string& key, int value);
    void setValue(engine::ValueMap& map, const std::string& key, bool value);
    void setValue(engine::ValueMap& map, const std::string& key, const std::string& value);
    void setValue(engine::ValueMap& map, const std::string& key, const char* value);

    /// The profile map itself, for typed access with literal keys ("coins", "sync", ...).
    engine::ValueMap& getProfile() { return profile_; }

    // ---- 2. Account -------------------------------------------------------------------------
    /// True when "token" is empty: the player has not signed in.
    bool isGuest() const;
    std::string getToken() const;  ///< "token", fallback ""
    /// Where the unreadable profile found at load was kept ("user.plist.bad-..."), or empty.
    const std::string& keptProfile() const { return file_.keptAs(); }
    /// True when an unreadable profile could not be kept aside: nothing is saved in this run.
    bool profileSavesBlocked() const { return file_.savesBlocked(); }
    void setToken(const std::string& token);
    int getServerId() const;  ///< "id_server", fallback -1
    void setServerId(int id);
    std::string getNameFull() const;  ///< "name_full", fallback ""
    void setNameFull(const std::string& name);
    int getCoins() const;  ///< "coins", fallback 0
    void setCoins(int coins);
    /// coins + delta (delta may be negative; the sum saturates at the int range), saved; then
    /// the coin push with delta for a signed-in player.
    void addCoins(int delta);
    void setSync(bool sync);  ///< "sync": the guest's coins were merged into the account
    /// Sign-out, in this order: token "", coins 0, sync false, display name "Игрок", server id
    /// -1 (each saved), then "characters", "tracks" and every ghost removed, then character 0
    /// selected (saved). "stored_compet" stays.
    void clear();

    // ---- 3. Characters ----------------------------------------------------------------------
    int getCharId() const;  ///< "character", fallback 0: the current character
    void selectChar(int id);
    /// The "characters" map, created empty in memory when absent.
    engine::ValueMap& getChars();
    /// The entry of character id (key: id in decimal), created empty in memory when absent.
    engine::ValueMap& getChar(int id);
    /// The catalogue's entry id, or an empty map when the catalogue's "list" is not a vector,
    /// id is outside it or the element is not a map.
    const engine::ValueMap& getCharConf(int id) const;

    std::string getCharName();  ///< seeded: catalogue "name", else "Player"
    void setCharName(const std::string& name);
    int getStyle();  ///< "style", 0 when absent (not seeded)
    void setStyle(int style);
    bool isCharBought(int id);  ///< "bought" of character id, false when absent
    void setCharBought(int id, bool bought);
    /// The current character's "styles"[i]["bought"]; false when "styles" is absent, i is
    /// outside it or the key is absent.
    bool isCharStyleBought(int i);
    /// Marks style i of the current character: "styles" is created empty when absent and
    /// padded with empty maps until it has element i; then saved. A negative i is ignored.
    void setCharStyleBought(int i, bool bought);

    // Plain reads of the current character (seeded from the catalogue, fallback 0 / 0.0).
    int getEndurMax();
    int getBreathMax();
    int getSpeedMax();
    int getEndurCount();
    int getBreathCount();
    int getSpeedCount();
    float getMoral();
    // Plain writes of the training counters (saved; no push).
    void setEndurCount(int count);
    void setBreathCount(int count);
    void setSpeedCount(int count);

    /// Stores the server's values into character id's entry ("level" zero-based), then saves
    /// once. No push. Each value is brought into the range of section 4 (a skill may stay above
    /// its cap, up to kMaxSkill; morale into 0 to 1); one "[EE] Server value ..." line names
    /// each value that was outside.
    void setCharParams(int id, int endur, int breath, int speed, float moral, int xp, int level, int sp);
    /// setCharParams for every record, in order: charId, stamina as endurance, breath, speed,
    /// sportingSpirit / 100 as morale (the server keeps hundredths), experience, level, skill
    /// points.
    void syncChars(const std::vector<CharData>& list);

    // ---- 4. Progression (current character) -------------------------------------------------
    // The ranges the game can reach. Every value the rules read or store is kept inside them,
    // and every computation on them is done in 64 bits, so no stored or received value can
    // overflow a rule, and no rule loops more often than the levels it can grant.
    //   level     1 to kMaxLevel (stored zero-based: 0 to kMaxLevel - 1)
    //   "xp"      0 to 2^31 - 1, the experience total of the profile's 32-bit integers
    //   "sp"      0 to kMaxSp
    //   skills    0 to kMaxSkill, and so are their caps; with the morale bonus (at most 6) a
    //             skill in play is at most kMaxSkill + 6
    //   counters  0 to kMaxCount
    //   "moral"   0 to 1
    /// The highest level: the last whose threshold (20n^2 + 80n - 180) fits the experience
    /// total, 2,147,420,620 for level 10360; level 10361 would need 2,147,835,120.
    static constexpr int kMaxLevel = 10360;
    /// Skill points come only with levels, 2 each, so no more than all levels give.
    static constexpr int kMaxSp = 2 * (kMaxLevel - 1);
    /// Skills never pass their caps through the rules, but the server may hold a character
    /// trained under other caps; this bounds every skill and cap instead, far above the
    /// catalogue's caps (8 to 16), so a breath of 100 holds 4 + 106 x 0.2 s at most.
    static constexpr int kMaxSkill = 100;
    /// A training count completes at (skill + morale bonus) x 15, so it never needs to be
    /// more; a count past its threshold completes on the next step.
    static constexpr int kMaxCount = 15 * (kMaxSkill + 6);

    /// Total experience at which level n begins: 0 for n <= 1, else 20n^2 + 80n - 180
    /// (60, 240, 460, ...). Saturates at the int range.
    static int getXpForLevel(int n);
    /// Skill points for reaching level n: 2 for every level.
    static int getSpForLevel(int n);
    /// Experience for a finishing place, by the competition and ordinary tables.
    static int calcBonusXp(int place, bool competition);
    /// The skill bonus of a morale value: 0, 1, 2, 4 or 6 from the steps 0.25, 0.5, 0.75, 1.
    static int moralBonusFor(float moral);

    int getLevel();  ///< seeded "level" + 1, 1 to kMaxLevel
    /// Seeded "xp" (seed: the threshold of the current level), shown as one less than the next
    /// threshold when it is above it (the stored value is kept); at kMaxLevel as it is.
    int getXp();
    /// getXp() / (next threshold + current threshold), the experience bars' fill (the sum is
    /// at least 60, as the level is at least 1).
    float getXpPart();
    int getSp();  ///< "sp", 0 when absent (not seeded)
    /// The seeded skill, plus calcMoralBonus() unless raw. Pass raw = true to compare with the
    /// cap or to upload; raw = false wherever the skill takes effect in play.
    int getEndur(bool raw);
    int getBreath(bool raw);
    int getSpeed(bool raw);
    int calcMoralBonus();  ///< moralBonusFor(getMoral())
    /// Breath-hold time at the range, seconds: getBreath(false) * 0.2 + 4 + getLevel() * 0.05.
    float calcBreathDur();

    /// Sets the experience total (not an increment; a negative one stores 0), raises the level
    /// while the total reaches the next threshold, up to kMaxLevel, with 2 more skill points
    /// per level gained (up to kMaxSp), saves once and pushes the current character. True when
    /// at least one level was gained.
    bool addXp(int total);
    /// The race-result rule: nothing (false) for a guest; otherwise the place's bonus
    /// (competition table, or ordinary table times factor + 1) plus 5 per level above 1 is
    /// added to getXp() through addXp(total). False without change when the bonus is negative.
    bool addXp(int place, int factor, bool competition);
    void incLevel();  ///< stored "level" + 1 (not past kMaxLevel), saved
    void decSp();     ///< "sp" - 1, not below 0, saved; no push
    /// One more point of the skill, capped at its maximum, saved, then the current character
    /// pushed (also when already at the cap). Nothing for a guest.
    void incEndur();
    void incBreath();
    void incSpeed();
    /// Stores morale clamped to [0, 1] (a value that is not a number stores 0), saved, then
    /// pushes the current character.
    void setMoral(float moral);

    // Training counters: one step of each skill's trainer. True when the step completed the
    // training and the skill's increment ran (the caller shows the new value; after breath the
    // range's indicator takes calcBreathDur()).
    /// End of every race: count + 1 >= getEndur(false) * 15 runs incEndur() and restarts the
    /// count at 0; otherwise count + 1 is stored.
    bool advanceEndurCount();
    /// Each engagement of the breath hold: count + 1 >= getBreath(false) * 15 runs incBreath()
    /// and restarts the count at 0; otherwise count + 1 is stored.
    bool advanceBreathCount();
    /// Each counted push release: count + 1 >= getSpeed(false) * 15 runs incSpeed() and
    /// restarts the count at 0; otherwise count + 1 is stored. "At least", like the other two:
    /// the threshold falls with the morale bonus, and a count left past it by equality would
    /// never train speed again.
    bool advanceSpeedCount();

    // ---- 5. Physics defaults, tracks, ghosts, competition -----------------------------------
    /// The defaults file's "simulator" map (empty when absent).
    const engine::ValueMap& getSimulator() const;
    float getSpeedForwMax() const;  ///< "speed_forw_max", fallback 600
    float getSpeedBackMax() const;  ///< "speed_back_max", fallback -60
    float getForceMax() const;      ///< "force_max", fallback 200

    /// The track entry under id in decimal (a track index, a track's server id or a negated
    /// competition id), created empty in memory with "tracks" when absent. Has no "ghost".
    engine::ValueMap& getTrack(int id);
    bool isTrackBought(int id);  ///< "bought" of the track index, false when absent
    /// Stores "bought" (saved); when true, then the track push for a signed-in player.
    void setTrackBought(int id, bool bought);
    /// "bought" = true for each track index, in order, each saved; no push.
    void syncTraks(const std::vector<int>& trackIndices);
    /// The ghost stored under id; an empty path when there is none. A ghost still deferred at
    /// load is read now, once; one whose text is unreadable gives an empty path and is kept
    /// aside as ProfileFile::ghost() describes.
    GhostPath getGhostPath(int id);
    /// Replaces the ghost stored under id (an empty path is stored as an empty list), saved.
    void setGhostPath(int id, const GhostPath& path);

    /// Replaces "stored_compet" with the competition's id, start and end (whole seconds,
    /// truncated), saved.
    void setCompet(const Competition& competition);
    /// The stored competition (id, start and end; every other field its default), or nothing.
    std::optional<Competition> getCompet() const;
    /// True for a signed-in player whose stored competition has ended (now >= end).
    bool checkStoredCompet() const;
    /// Removes "stored_compet" without saving; the next save writes the removal.
    /// The capital C is the name the profile's callers know it by; kept against the naming rule.
    void ClearCompet();  // NOLINT(readability-identifier-naming)

    // ---- 6. Persistence ---------------------------------------------------------------------
    /// Queues a write of the whole profile and returns at once (ProfileFile::save(): a compact
    /// copy now, written on the I/O worker behind every earlier save, the file replaced
    /// atomically, the last save of a burst always the one on disk). A failed write is logged
    /// and otherwise ignored: the profile in memory stays authoritative.
    void save();

    /// For tests only: how many ghosts still wait unread in the loaded file's text.
    size_t deferredGhostCountForTests() const;

    /// What the profile keeps under a key, for the checked reads.
    enum class Kind { Integer, Number, Boolean, String, Array, Dict };

private:
    friend class engine::Singleton<User>;
    // A key's place in the profile, as log lines name it: "coins", "characters/0/level".
    struct KeyName {
        KeyName(std::string_view topLevel) : key(topLevel) {}  // implicit: a top-level key reads as its name
        KeyName(std::string_view group, std::optional<std::string> id, std::string_view key)
            : group(group), id(std::move(id)), key(key) {}
        std::string str() const;
        std::string_view group;         // "" for a top-level key, else "characters", "tracks", ...
        std::optional<std::string> id;  // the entry within group, if any
        std::string_view key;           // the key itself, as in the map
    };

    User();

    // Checked reads (see the top of this file). known(): the value under key when present and
    // of kind; nullptr when absent or of another kind (reported). inRange(): v clamped into
    // [lo, hi] (reported when it was outside). reportOnce(): one "[EE]" line per key and load.
    const engine::Value* known(const engine::ValueMap& map, const std::string& key, const KeyName& name,
                               Kind kind) const;
    int64_t inRange(const engine::Value& v, const KeyName& name, int64_t lo, int64_t hi) const;
    void reportOnce(const KeyName& name, const std::string& what) const;
    int knownInt(const engine::ValueMap& map, const KeyName& name, int fallback, int lo, int hi) const;
    bool knownBool(const engine::ValueMap& map, const KeyName& name, bool fallback) const;
    std::string knownString(const engine::ValueMap& map, const KeyName& name,
                            const std::string& fallback) const;
    KeyName charKey(std::string_view key) const;  // key of the current character
    size_t catalogueSize() const;

    engine::ValueMap& currentChar() { return getChar(getCharId()); }
    int seededInt(const std::string& key, int lo, int hi);
    float seededMoral();
    void setCharValue(const std::string& key, engine::Value value);
    bool advanceCount(const std::string& countKey, int threshold, void (User::*increment)());
    void incSkill(const std::string& key, int max);
    void pushCurrentChar();

    // The four maps, all main thread only.
    ProfileFile file_;                        // "user.plist" and its ghosts; the only file ever written
    engine::ValueMap& profile_;               // file_.map()
    engine::ValueMap defaults_;               // "res/data/user.plist", read-only
    engine::ValueMap catalogue_;              // "res/data/characters.plist", read-only
    const engine::ValueMap emptyConf_{};      // stands in for a missing catalogue entry
    mutable std::set<std::string> reported_;  // keys named by a checked read in this load; main thread
};

}  // namespace game
