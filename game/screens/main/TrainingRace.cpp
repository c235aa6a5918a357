/*
 * Opens a training race on a randomly drawn track, with a tip shown first where tips apply. The
 * click checks the tip data, then hands the push to the tip screen as its continuation, so the
 * track is drawn from the level and purchases of that later moment. The draw itself gets the list,
 * level, purchase test and random number as arguments and reads no game state of its own.
 */
#include "game/screens/main/TrainingRace.h"

#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/System.h"
#include "game/app/Navigator.h"
#include "game/race/TrackScene.h"
#include "game/screens/settings/TipScene.h"
#include "game/state/Database.h"
#include "game/state/Settings.h"
#include "game/state/User.h"

namespace game {

namespace {

// A missing key reads as 0, so a track without "cost" counts as free and one without "level_min"
// is open from level 0.
int intIn(const engine::ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asInt();
}

void pushTrainingRace() {
    const engine::ValueVector* list = Database::i()->trackList();
    if (!list) return;  // logged by the catalogue
    User& user = *User::i();
    const int level = user.getLevel();
    const std::optional<size_t> chosen = pickTrainingTrack(
        *list, level, [&user](int i) { return user.isTrackBought(i); }, engine::sys::random32());
    if (!chosen) {
        engine::log("[EE] No track is open for a training race at level %d", level);
        return;
    }
    // `chosen` is an index into the whole catalogue list, not into the eligible tracks, so it can
    // be used on `list` directly.
    TrackScene* race = TrackScene::create(true, (*list)[*chosen].asValueMap(), -1);
    if (!race) {
        engine::log("[II] No training race on track %zu: the race said why", *chosen);
        return;
    }
    Navigator::i()->push(race, Navigator::Animation::CrossFade);
}

}  // namespace

std::optional<size_t> pickTrainingTrack(const engine::ValueVector& list, int level,
                                        const std::function<bool(int)>& bought, uint32_t r) {
    std::vector<size_t> eligible;
    for (size_t i = 0; i < list.size(); ++i) {
        const engine::ValueMap& track = list[i].asValueMap();
        if (level < intIn(track, "level_min")) continue;
        // The index handed to `bought` is the catalogue position, and it is asked only about
        // tracks that cost something.
        if (intIn(track, "cost") != 0 && !bought(static_cast<int>(i))) continue;
        eligible.push_back(i);
    }
    // This return also keeps the modulus below from being taken by zero.
    if (eligible.empty()) return std::nullopt;
    // With eligible tracks {0, 2, 5} and r = 7, 7 % 3 = 1 picks catalogue index 2.
    return eligible[r % eligible.size()];
}

bool tipsHaveKind(const std::string& kind) {
    // With the setting off the file is not even looked up, so faulty tip data cannot hold back the
    // race.
    if (!Settings::i()->isQuestEnabled()) return true;
    const std::string path = engine::FileUtils::i().fullPathForFilename(TipScene::kTipsFile);
    if (path.empty()) return true;  // the overlay reports the missing file and shows its own texts
    const engine::ValueMap tips = engine::plist::readMapFile(path);
    if (tips.empty() || tips.count(kind)) return true;
    engine::log("[EE] Internal data format error: tips.plist don't contains key at path \"/%s\".",
                kind.c_str());
    return false;
}

void startTrainingFrom(engine::Node* menu) {
    if (!tipsHaveKind("track")) return;
    // The continuation captures nothing, so it does not depend on `menu` still being there when
    // the tip is closed.
    TipScene::showThen(menu, "track", [] { pushTrainingRace(); });
}

}  // namespace game
