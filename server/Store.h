#pragma once
// The rules the calls share, each inside the caller's transaction: the result boards and the
// places on them, the overall rating, coins with their ledger, competitions and their prizes.
// docs/server.md states the rules; these functions are their one implementation.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

/// A call refused with a message the player reads: HTTP status 200 (the game shows messages
/// only from successful replies) or 401 for a sign-in that is wrong, missing or revoked.
struct Refused : std::runtime_error {
    Refused(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

/// s with ASCII capitals made small (e-mail addresses are kept and found so).
std::string lowered(std::string s);

/// Rows of a result table in a reply.
constexpr int kBoardRows = 50;

/// A board holds each player's best counted run of one track or one competition.
std::string trackBoard(int64_t trackId);
std::string competitionBoard(int64_t competitionId);

/// An upload after its check.
struct UploadedRun {
    int trackId = 0;
    int64_t competitionId = 0;  ///< 0: outside any competition
    int raceSeconds = 0;        ///< as sent, the misses' penalty included
    std::array<int, 5> misses{};
    int golds = 0;
    std::string ghost;
    std::string verdict;  ///< "ok" or why the run is left out
};

/// Stores the run; a counted run may become the player's best on its boards. Only a best
/// keeps its ghost (a run that stops being a best anywhere loses it; a run left out never
/// keeps one), so the database grows by a few numbers per upload, not by a ghost. Returns the
/// board the upload's place is read on (the competition's, else the track's).
std::string storeRun(Tx& tx, int64_t userId, const UploadedRun& run, int64_t now);

/// The player's place on the board (1 = best); one past the last place without a best there.
int64_t placeOn(Tx& tx, const std::string& board, int64_t userId);

/// Writes the board's first rows as the reply's "results" array.
void writeBoard(JsonWriter& w, Tx& tx, const std::string& board, int rows);

/// The columns a run's row is written from, for `SELECT ... FROM results r JOIN users u`.
inline constexpr const char* kRunRowColumns =
    "SELECT u.id, u.first_name, r.race_seconds, r.miss_1, r.miss_2, r.miss_3, r.miss_4, r.miss_5, r.id";
/// One run as the result tables show it: "result_id", "user" (its "id", "first_name" and,
/// when given, "rating"), "minutes", "seconds", "miss_circle_1".."miss_circle_5"; row holds
/// kRunRowColumns.
void writeRunRow(JsonWriter& w, const SqlRow& row, std::optional<int64_t> rating);

/// The ghost of the board's best run that has one; empty when none.
std::string bestGhost(Tx& tx, const std::string& board);

struct RatingRow {
    int64_t userId;
    std::string name;
    int64_t rating;
    int64_t bestResultId;  ///< the run that earns the player the most points (older first)
};
/// The overall rating's first rows, best first.
std::vector<RatingRow> topRatings(Tx& tx, int rows);

/// Adds delta to the balance, never below zero (then refused with a message) nor above what
/// the game can hold, and writes the change in the ledger. Returns the new balance.
int64_t changeCoins(Tx& tx, int64_t userId, int64_t delta, const std::string& reason, int64_t now);

/// The competition as the game reads it, prizes included.
void writeCompetition(JsonWriter& w, Tx& tx, int64_t competitionId);

/// Closes an ended competition and awards its prizes, once whatever the number of callers or
/// instances: only the caller whose UPDATE closes it awards. True when this call closed it.
bool closeIfEnded(Tx& tx, int64_t competitionId, int64_t now);

}  // namespace server
