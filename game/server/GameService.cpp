/*
 * Fetches ratings, competitions and runs from the server and uploads finished races. A request
 * method builds string parameters and passes a lambda that owns the caller's callback; once the
 * reply arrives, the lambda fills local records, through the adapters where rows or competitions
 * are read, and hands them over. Records are filled only on success, so a failure delivers their
 * defaults. The profile supplies the token and user id for an upload and receives the path from
 * updateGhostTrajectory; runGhost only hands its path to the callback.
 */
#include "game/server/GameService.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "game/server/Adapters.h"
#include "game/state/User.h"
#include "rapidjson/document.h"

namespace game {

namespace {

// The servers' list calls want one parameter with an empty name and value: the query "=".
const RequestBase::Params kEmptyParam{{"", ""}};

// 64-bit, so that dividing a nanosecond duration by it stays in 64 bits.
constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kStages = 5;
constexpr int kShotsPerStage = 5;

std::string decimal(int value) {
    return std::to_string(value);
}

// The member of an object reply, or nullptr.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    // FindMember may only be called on an object, and a reply can be an array or a plain value.
    // The returned pointer refers into the document, so it is good only while the completion runs.
    // A member holding JSON null still gives a non-null pointer, which is why callers check the
    // type as well.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// "user_position" when it is a number (truncated; one outside the int range counts as none).
int positionOf(const rapidjson::Value* place) {
    if (!place || !place->IsNumber()) return -1;
    if (place->IsInt()) return place->GetInt();
    const double value = place->GetDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined: 3.9 gives 3, while 3000000000 gives -1.
    return value > -2147483648.0 && value < 2147483648.0 ? static_cast<int>(value) : -1;
}

}  // namespace

void GameService::ratings(RatingsCallback callback) {
    GETRequest(kURLBaseV1, "users/ratings", kEmptyParam,
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   std::vector<RatingsItem> rows;
                   // The rows live only for the duration of the callback, which gets them by
                   // reference and must copy what it keeps.
                   if (error.ok()) rows = RatingsAdapter::adaptArray(document);
                   if (callback) callback(error, rows);
               });
}

void GameService::competitions(CompetitionsCallback callback) {
    GETRequest(kURLBaseV1, "competitions", kEmptyParam,
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   std::vector<Competition> list;
                   if (error.ok()) list = CompetitionAdapter::adaptArray(document);
                   if (callback) callback(error, list);
               });
}

void GameService::results(int competitionId, RatingsCallback callback) {
    GETRequest(kURLBaseV1, "results", {{"competition_id", decimal(competitionId)}},
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   std::vector<RatingsItem> rows;
                   if (error.ok()) rows = ResultsAdapter::adaptArray(document);
                   if (callback) callback(error, rows);
               });
}

void GameService::checkCompet(int competitionId, CheckCallback callback) {
    GETRequest(kURLBaseV1, "competitions/check/" + decimal(competitionId), {},
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   bool finished = false;
                   Competition competition;
                   std::vector<RatingsItem> rows;
                   if (error.ok()) {
                       const rapidjson::Value* flag = member(document, "finished");
                       // Only the JSON literal true counts; 1, "true" or an absent member leaves
                       // the competition unfinished.
                       finished = flag && flag->IsTrue();
                       if (const rapidjson::Value* found = member(document, "competition")) {
                           competition = CompetitionAdapter::adapt(*found);
                       } else {
                           competition = CompetitionAdapter::adapt(rapidjson::Value());  // logs it
                       }
                       // Read even when "competition" was missing, so the rows can be filled while
                       // the competition has its defaults.
                       rows = ResultsAdapter::adaptArray(document);
                   }
                   if (callback) callback(error, finished, competition, rows);
               });
}

RequestBase::Params GameService::resultsParams(const ResultsItem& item) {
    const User& user = *User::i();
    // Fractions of a second are dropped. For 3725.9 s this is 3725, sent as minutes 62 % 60 = 2
    // and seconds 5.
    const int64_t seconds = item.duration / kNanosPerSecond;
    Params params{
        {"token", user.getToken()},
        {"user_id", decimal(user.getServerId())},
        {"minutes", decimal(static_cast<int>((seconds / 60) % 60))},
        {"seconds", decimal(static_cast<int>(seconds % 60))},
        {"golds", decimal(item.golds)},
    };
    // All five members are sent whatever the length of hits. Hits of {5, 3} give misses 0, 2, 5,
    // 5, 5, which ResultsAdapter would read back as hits 5, 3, 0, 0, 0. The max keeps a count
    // above five from going negative.
    for (int stage = 0; stage < kStages; ++stage) {
        const int misses = stage < static_cast<int>(item.hits.size())
                               ? std::max(0, kShotsPerStage - item.hits[static_cast<size_t>(stage)])
                               : kShotsPerStage;
        params["miss_circle_" + decimal(stage + 1)] = decimal(misses);
    }
    if (item.trackId != -1) params["track_id"] = decimal(item.trackId);
    if (item.competitionId != -1) params["competition_id"] = decimal(item.competitionId);
    // The ghost may be null, so the pointer is tested before the path is asked whether it is
    // empty.
    if (item.ghost && !item.ghost->empty()) params["ghost_trajectory"] = item.ghost->asJsonString();
    return params;
}

void GameService::sendResults(const ResultsItem& item, ResultsCallback callback) {
    // The parameters are built from item before the request starts, and the lambda does not refer
    // to it, so item need not outlive this call.
    POSTRequest(kURLBaseV1, "results", resultsParams(item),
                [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                    int position = -1;
                    std::vector<RatingsItem> rows;
                    if (error.ok()) {
                        position = positionOf(member(document, "user_position"));
                        rows = ResultsAdapter::adaptArray(document);
                    }
                    if (callback) callback(error, position, rows);
                });
}

void GameService::updateGhostTrajectory(int id, GhostCallback callback, bool competition) {
    const Params params{{competition ? "competition_id" : "track_id", decimal(id)}};
    GETRequest(
        kURLBaseV1, "results/ghost", params,
        [id, competition, callback = std::move(callback)](const Error& error,
                                                          const rapidjson::Document& document) {
            const rapidjson::Value* text = error.ok() ? member(document, "ghost_trajectory") : nullptr;
            if (text && text->IsString()) {
                // Built with the explicit length so that a NUL inside the string does not cut the
                // text short.
                const std::string json(text->GetString(), text->GetStringLength());
                std::optional<GhostPath> path = GhostPath::fromJsonString(json);
                // Tracks and competitions share one set of keys, told apart by sign: track 7 is
                // stored under 7, competition 7 under -7. The smallest int is excluded because
                // negating it overflows.
                if (path && id != std::numeric_limits<int>::min()) {
                    User::i()->setGhostPath(competition ? -id : id, *path);
                }
            }
            // Runs after the path is stored, so the callback can already read it from the profile.
            // A success code does not mean a path was stored, since the reply may have held no
            // usable one.
            if (callback) callback(error, std::string());
        },
        Options{true, false});
}

void GameService::runGhost(int64_t resultId, RunCallback callback) {
    GETRequest(kURLBaseV1, "results/ghost", {{"result_id", std::to_string(resultId)}},
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   WatchedRun run;
                   // The three parts are read independently: without a usable path, the track id
                   // and the row are still filled.
                   if (error.ok()) {
                       const rapidjson::Value* text = member(document, "ghost_trajectory");
                       if (text && text->IsString()) {
                           std::optional<GhostPath> path = GhostPath::fromJsonString(
                               std::string(text->GetString(), text->GetStringLength()));
                           if (path) run.ghost = std::move(*path);
                       }
                       const rapidjson::Value* track = member(document, "track_id");
                       // A track id sent as a string or a fraction is ignored and leaves -1.
                       if (track && track->IsInt()) run.trackId = track->GetInt();
                       if (const rapidjson::Value* row = member(document, "result"))
                           run.row = ResultsAdapter::adapt(*row);
                   }
                   if (callback) callback(error, run);
               });
}

}  // namespace game
