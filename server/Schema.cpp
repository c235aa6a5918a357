#include "server/Schema.h"

namespace server {

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {
             "CREATE TABLE users (id {id}, email TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL,"
             " second_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '',"
             " password_hash TEXT NOT NULL, fb_id TEXT UNIQUE,"
             " coins BIGINT NOT NULL DEFAULT 0 CHECK (coins >= 0), created_at BIGINT NOT NULL)",
             // Only a hash of each sign-in token is kept: a copy of the database signs no one in.
             "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES users "
             "(id),"
             " created_at BIGINT NOT NULL)",
             "CREATE INDEX tokens_user ON tokens (user_id)",
             // Every change of a balance, with the balance it left; they add up to users.coins.
             "CREATE TABLE coin_ledger (id {id}, user_id BIGINT NOT NULL REFERENCES users (id),"
             " delta BIGINT NOT NULL, balance BIGINT NOT NULL, reason TEXT NOT NULL, created_at BIGINT NOT "
             "NULL)",
             "CREATE INDEX coin_ledger_user ON coin_ledger (user_id)",
             "CREATE TABLE characters (user_id BIGINT NOT NULL REFERENCES users (id), character_id INTEGER "
             "NOT NULL,"
             " stamina INTEGER NOT NULL, breath INTEGER NOT NULL, speed INTEGER NOT NULL,"
             " sporting_spirit INTEGER NOT NULL, experience INTEGER NOT NULL, lvl INTEGER NOT NULL,"
             " skill_points INTEGER NOT NULL, PRIMARY KEY (user_id, character_id))",
             "CREATE TABLE user_tracks (user_id BIGINT NOT NULL REFERENCES users (id), track_id INTEGER NOT "
             "NULL,"
             " PRIMARY KEY (user_id, track_id))",
             "CREATE TABLE competitions (id {id}, track_id INTEGER NOT NULL, name TEXT NOT NULL,"
             " price BIGINT NOT NULL, date_start BIGINT NOT NULL, date_end BIGINT NOT NULL,"
             " closed INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE prizes (id {id}, competition_id BIGINT NOT NULL REFERENCES competitions (id),"
             " position INTEGER NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL,"
             " type_id INTEGER NOT NULL, type_name TEXT NOT NULL, value INTEGER NOT NULL)",
             // One row per prize, written once when its competition closes.
             "CREATE TABLE prize_awards (prize_id BIGINT PRIMARY KEY REFERENCES prizes (id),"
             " competition_id BIGINT NOT NULL, user_id BIGINT NOT NULL REFERENCES users (id),"
             " place INTEGER NOT NULL, phone TEXT, awarded_at BIGINT NOT NULL)",
             // Every uploaded run, counted or not; verdict is "ok" or why the run was left out.
             "CREATE TABLE results (id {id}, user_id BIGINT NOT NULL REFERENCES users (id),"
             " track_id INTEGER NOT NULL, competition_id BIGINT, race_seconds INTEGER NOT NULL,"
             " miss_1 INTEGER NOT NULL, miss_2 INTEGER NOT NULL, miss_3 INTEGER NOT NULL,"
             " miss_4 INTEGER NOT NULL, miss_5 INTEGER NOT NULL, golds INTEGER NOT NULL, ghost TEXT,"
             " verdict TEXT NOT NULL, counted INTEGER NOT NULL, created_at BIGINT NOT NULL)",
             "CREATE INDEX results_user ON results (user_id)",
             // Each player's best counted run per board ("track:N" or "competition:N").
             "CREATE TABLE bests (board TEXT NOT NULL, user_id BIGINT NOT NULL REFERENCES users (id),"
             " score BIGINT NOT NULL, result_id BIGINT NOT NULL, PRIMARY KEY (board, user_id))",
             "CREATE INDEX bests_rank ON bests (board, score, result_id)",
             // Failed sign-ins per subject ("account:EMAIL", "address:IP") in the current window.
             "CREATE TABLE sign_in_failures (subject TEXT PRIMARY KEY, window_start BIGINT NOT NULL,"
             " failures INTEGER NOT NULL)",
         }},
        {2,
         {
             // The overall rating kept up to date: each track best holds the points it earns on its
             // board, and ratings their sum per player, both changed with the best that moves them.
             "ALTER TABLE bests ADD COLUMN points BIGINT NOT NULL DEFAULT 0",
             "UPDATE bests SET points = 10 * (SELECT COUNT(*) FROM bests b WHERE b.board = bests.board"
             " AND (b.score > bests.score OR (b.score = bests.score AND b.result_id >= bests.result_id)))"
             " WHERE board LIKE 'track:%'",
             "CREATE INDEX bests_user ON bests (user_id)",
             "CREATE TABLE ratings (user_id BIGINT PRIMARY KEY REFERENCES users (id), rating BIGINT NOT "
             "NULL)",
             "INSERT INTO ratings (user_id, rating) SELECT user_id, SUM(points) FROM bests"
             " WHERE board LIKE 'track:%' GROUP BY user_id",
             "CREATE INDEX ratings_rank ON ratings (rating DESC, user_id)",
             // One row whose lock lets one writer at a time move points (PostgreSQL reads committed
             // rows only, so two best changes on one board must not interleave).
             "CREATE TABLE rating_lock (id INTEGER PRIMARY KEY)",
             "INSERT INTO rating_lock (id) VALUES (1)",
         }},
    };
    return steps;
}

std::string withDialect(const std::string& statement, const char* idColumn) {
    std::string out = statement;
    const std::string token = "{id}";
    for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at))
        out.replace(at, token.size(), idColumn);
    return out;
}

}  // namespace server
