/*
 * Spreads the first loading of several screens over the frames of a running menu. A scheduled step
 * walks kLayouts by a shared index, one layout a call, and queues the images that layout names.
 * When the table is used up, one more call queues the catalogue pictures and removes the step. The
 * flag `started` belongs to the process, not to a menu, so a second menu does not begin again.
 */
#include "game/screens/main/ScreenWarmup.h"

#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "engine/layout/LayoutLoader.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "game/screens/character/CharacterPage.h"
#include "game/screens/character/CharacterScene.h"
#include "game/screens/store/StoreCharItem.h"
#include "game/screens/store/StoreCharScene.h"
#include "game/screens/tracksel/TrackselItem.h"
#include "game/screens/tracksel/TrackselScene.h"
#include "game/state/Database.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr const char* kStepKey = "ScreenWarmup.step";

const char* const kLayouts[] = {
    TrackselScene::kLayout,  TrackselOpened::kLayout, TrackselClosed::kLayout, TrackselUnav::kLayout,
    CharacterScene::kLayout, CharacterPage::kLayout,  StoreCharScene::kLayout, StoreCharItem::kLayout,
};

// Set at the start of the warm-up, not at its end: if the menu goes midway, a later menu does not
// take up the rest.
bool started = false;

/// Every string of the catalogue entries under one of the keys.
void addPictures(const engine::Value& entry, std::set<std::string>& out) {
    // Lists are opened element by element, maps only through the keys tested below. An entry with
    // icon "a.png" and styles [{icon "b.png"}] adds both names, the second through the recursion;
    // the set drops repeats.
    if (entry.getType() == engine::Value::Type::Vector) {
        for (const engine::Value& e : entry.asValueVector()) addPictures(e, out);
        return;
    }
    if (entry.getType() != engine::Value::Type::Map) return;
    for (const auto& [key, value] : entry.asValueMap()) {
        if ((key == "icon" || key == "icon_unav") && value.getType() == engine::Value::Type::String) {
            out.insert(value.asString());
        } else if (key == "styles") {
            addPictures(value, out);
        }
    }
}

/// The pictures of the catalogues: the tracks' cards, the characters and their styles.
std::set<std::string> cataloguePictures() {
    std::set<std::string> pictures;
    if (const engine::ValueVector* tracks = Database::i()->trackList())
        addPictures(engine::Value(*tracks), pictures);
    User& user = *User::i();
    // Character ids are taken to run from 0 without gaps. The first empty entry ends the loop, so
    // characters after a gap would be left out.
    for (int id = 0;; ++id) {
        const engine::ValueMap& entry = user.getCharConf(id);
        if (entry.empty()) break;
        addPictures(engine::Value(entry), pictures);
    }
    return pictures;
}

void decodeAhead(const std::string& file) {
    // The callback is empty because the load is asked for its effect on the cache; the texture
    // itself is not needed here.
    engine::TextureCache::i().addImageAsync(file, [](engine::Texture*) {});
}

}  // namespace

const char* const* warmedLayouts(int& count) {
    count = static_cast<int>(std::size(kLayouts));
    return kLayouts;
}

void warmUpScreens(engine::Node* menu) {
    if (started || !menu) return;
    started = true;
    // Shared so that the count outlives this function and stays one count even if the scheduler
    // copies the lambda.
    auto next = std::make_shared<size_t>(0);
    menu->schedule(
        [menu, next](float) {
            if (*next < std::size(kLayouts)) {
                // The index moves on before the result is known, so a layout that yields no images
                // is passed over and not tried again every frame.
                if (auto images = engine::LayoutLoader::i().preload(kLayouts[(*next)++])) {
                    for (const std::string& image : *images) decodeAhead(image);
                }
                return;
            }
            // Reached one call after the last layout: the 8 layouts take calls 1 to 8, and call 9
            // does this.
            for (const std::string& picture : cataloguePictures()) decodeAhead(picture);
            // Kept last, since removing the step may release the very lambda that is running,
            // together with its captures.
            menu->unschedule(kStepKey);
        },
        0, kStepKey);
}

void resetScreenWarmupForTests() {
    started = false;
}

}  // namespace game
