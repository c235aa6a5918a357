// The layouts of the race, the range, their overlays and the menu's screens, as built into
// res/csd/: every child
// the code looks up is there, under the parent the code looks in, of the class the code
// expects; every animation the code plays is in the file's timeline; the timelines that run
// on a node of another layout (the force control, the wind flag) find their nodes there; and
// every file loads through the engine's loader with the game's own readers, without an error,
// into the game's widgets.
//
// The names are read from the files as written (class and name attributes), so that a missing
// name is reported by its path. A class a game widget brings its own reader for is written as
// the widget's class name ("TrackMap" for "TrackMapReader").

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/scene/Node.h"
#include "game/app/Joystick.h"
#include "game/race/Ghost.h"
#include "game/race/PausePane.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackBonus.h"
#include "game/race/TrackCoins.h"
#include "game/race/TrackEndur.h"
#include "game/race/TrackForceCtrl.h"
#include "game/race/TrackLoop.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackTimer.h"
#include "game/screens/character/CharacterIndic.h"
#include "game/screens/character/CharacterPage.h"
#include "game/screens/character/CharacterPane.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/character/SwitchNode.h"
#include "game/screens/compet/CompetPane.h"
#include "game/screens/prize/WinPane.h"
#include "game/screens/rating/RatingPane.h"
#include "game/screens/rating/RatingRows.h"
#include "game/screens/results/RestrainPane.h"
#include "game/screens/results/ResultPane.h"
#include "game/screens/settings/SettingsPane.h"
#include "game/screens/settings/TipPane.h"
#include "game/screens/store/StoreCharItem.h"
#include "game/screens/tracksel/TrackselItem.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootBullets.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/shoot/ShootFlag.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootMarks.h"
#include "game/shoot/ShootTargets.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"

namespace {

// It carries no trailing slash: the helpers add "/" before a file's path, and the asset root in
// SetUp gets one appended. So the file names in the tests are relative to the built res/ and start
// with "csd/".
const std::string kRes = FROSTVALE_RES_DIR;

/// One name the code looks up: a chain of names from the root ("nodeEndur/sprInd") and the
/// class its node must have (empty: any class).
struct Child {
    // Names are separated by "/" and start below the root, whose own name is not part of the
    // chain. The last name is the node whose class is checked.
    const char* path;
    // It must be "" and not null when the class does not matter: the lookup test reads its first
    // character to decide whether to compare.
    const char* cls;
};

// What one layout file must offer. The pointers refer to string literals, so a contract can be
// copied and kept freely. The lookup test uses the whole of it, while the load test takes just the
// file name, so a new entry is covered by both.
struct LayoutContract {
    std::string file;
    std::vector<Child> children;
    // Names of animation elements in the file's own timeline, compared as exact text. An empty
    // list asks nothing of the timeline here.
    std::vector<const char*> animations;
};

// The table is built anew at each call. A path checks the class of its last node alone, so a
// parent whose class matters has a row of its own: "nodeEndur" must be a TrackEndur, and
// "nodeEndur/sprInd" a Sprite below it. Names in the middle without a row, such as "pageTemplate"
// in the character scene, must exist but may be of any class. The root's class is not covered by
// these rows; the skier test checks it for the layouts whose root is the widget. The skiers' own
// files are absent because their number comes from the catalogue.
std::vector<LayoutContract> contracts() {
    std::vector<LayoutContract> out = {
        {"csd/Track/TrackScene.csb",
         {{"butPause", "Button"},
          {"nodeCoins", "TrackCoins"},
          {"nodeCoins/txtVal", "Label"},
          {"nodeEndur", "TrackEndur"},
          {"nodeEndur/sprInd", "Sprite"},
          {"nodeEndur/butAdd", "Button"},
          {"nodeTimer", "TrackTimer"},
          {"nodeTimer/txtMin", "Label"},
          {"nodeTimer/txtSec", "Label"},
          {"nodeLoop", "TrackLoop"},
          {"nodeLoop/txtLoop", "Label"},
          {"nodeJoystick", "ShootJoystick"},
          {"nodeJoystick/sprCtrl", "Sprite"},
          {"nodeForceCtrl", "TrackForceCtrl"},
          {"map", "TrackMap"},
          {"map/nodeActor", ""},
          {"sprWrongWay", "Sprite"},
          {"txtSplit", "Label"},
          {"txtGameState", "Label"},
          {"txtGameLoops", "Label"},
          {"butFinish", "Button"}},
         {}},
        {"csd/Track/TrackStart.csb", {{"txtVal", "Label"}, {"txtGo", "Label"}, {"sprRing", "Sprite"}}, {}},
        {"csd/Track/TrackForceCtrl.csb", {}, {"animUp", "animDown"}},
        {"csd/Track/Ghost.csb", {}, {"animForw"}},
        {"csd/Track/Bonus/TrackBonus2.csb", {}, {"anim"}},
        {"csd/Track/PauseScene.csb",
         {{"nodePane", "PausePane"},
          {"nodePane/butClose", "Button"},
          {"nodePane/butRestart", "Button"},
          {"nodePane/butResume", "Button"},
          {"nodePane/butQuit", "Button"}},
         {}},
        {"csd/Shoot/ShootScene.csb",
         {{"butPause", "Button"},
          {"nodeCenterTop", ""},
          {"nodeCenterTop/nodeTimer", "TrackTimer"},
          {"nodeCenterTop/nodeTimer/txtMin", "Label"},
          {"nodeCenterTop/nodeTimer/txtSec", "Label"},
          {"nodeCenter", ""},
          {"nodeCenter/nodeTargets", "ShootTargets"},
          {"nodeCenter/nodeTargets/sprTarg0", "Sprite"},
          {"nodeCenter/nodeTargets/sprTarg1", "Sprite"},
          {"nodeCenter/nodeTargets/sprTarg2", "Sprite"},
          {"nodeCenter/nodeTargets/sprTarg3", "Sprite"},
          {"nodeCenter/nodeTargets/sprTarg4", "Sprite"},
          {"nodeCenter/nodeGun", "ShootGun"},
          {"nodeBullets", "ShootBullets"},
          {"nodeBullets/txtBullsCnt", "Label"},
          {"nodeJoystick", "ShootJoystick"},
          {"nodeJoystick/sprCtrl", "Sprite"},
          {"nodeFireCtrl", "ShootFireCtrl"},
          {"nodeFireCtrl/nodeBreath", "ShootBreath"},
          {"nodeFireCtrl/nodeBreath/sprBulb0", "Sprite"},
          {"nodeFireCtrl/sprBreathNorm", "Sprite"},
          {"nodeFireCtrl/sprBreathHigh", "Sprite"},
          {"nodeFireCtrl/sprFireNorm", "Sprite"},
          {"nodeFireCtrl/sprFireHigh", "Sprite"},
          {"nodeFlag", "ShootFlag"}},
         {}},
        {"csd/Shoot/ShootFlag.csb", {}, {"animL0", "animL1", "animR0", "animR1"}},
        {"csd/Result/RestrainScene.csb",
         {{"nodePane", "RestrainPane"},
          {"nodePane/butClose", "Button"},
          {"nodePane/butRestart", "Button"},
          {"nodePane/butResume", "Button"},
          {"nodePane/butQuit", "Button"},
          {"nodePane/sprTarg0", "Sprite"},
          {"nodePane/sprTarg1", "Sprite"},
          {"nodePane/sprTarg2", "Sprite"},
          {"nodePane/sprTarg3", "Sprite"},
          {"nodePane/sprTarg4", "Sprite"},
          {"nodePane/txtCoinsVal", "Label"},
          {"nodePane/txtTimeSec", "Label"},
          {"nodePane/txtTimeMin", "Label"}},
         {}},
        {"csd/Result/ResultScene.csb",
         {{"nodePane", "ResultPane"},
          {"nodePane/butClose", "Button"},
          {"nodePane/butRating", "Button"},
          {"nodePane/butRestart", "Button"},
          {"nodePane/butQuit", "Button"},
          {"nodePane/txtCoinsVal", "Label"},
          {"nodePane/txtTimeVal", "Label"},
          {"nodePane/txtShootVal", "Label"},
          {"nodePane/txtName", "Label"},
          {"nodePane/txtPlaceVal", "Label"}},
         {}},
        {"csd/Tip/TipScene.csb",
         {{"nodePane", "TipPane"},
          {"nodePane/txtValue", "Label"},
          {"nodePane/txtTitle", "Label"},
          {"nodePane/butClose", "Button"},
          {"nodePane/butGo", "Button"}},
         {}},
        {"csd/Rating/RatingScene.csb",
         {{"paneRating", "RatingPane"},
          {"paneRating/butClose", "Button"},
          {"paneRating/txtTitle", "Label"},
          {"paneRating/list", "ListView"},
          {"paneRating/nodeScroll/sprScrollbarPin", "Sprite"},
          {"paneRating/nodeHead1", ""},
          {"paneRating/nodeHead2", ""},
          {"paneRating/myPlace1", "MyPlaceNode"},
          {"paneRating/myPlace1/txtPlace", "Label"},
          {"paneRating/myPlace1/txtName", "Label"},
          {"paneRating/myPlace1/txtScore", "Label"},
          {"paneRating/myPlace2", "MyPlaceNode2"},
          {"paneRating/myPlace2/txtPlace", "Label"},
          {"paneRating/myPlace2/txtName", "Label"},
          {"paneRating/myPlace2/txtTime", "Label"},
          {"paneRating/myPlace2/txtShoot", "Label"}},
         {}},
        {"csd/Rating/RatingCell.csb",
         {{"sprPlaceBg", "Sprite"},
          {"txtPlace", "Label"},
          {"txtName", "Label"},
          {"txtScore", "Label"},
          {"butWatch", "Button"}},
         {}},
        {"csd/Rating/RatingCell2.csb",
         {{"sprPlaceBg", "Sprite"},
          {"txtPlace", "Label"},
          {"txtName", "Label"},
          {"txtTime", "Label"},
          {"txtShoot", "Label"},
          {"butWatch", "Button"}},
         {}},
        {"csd/Track/ReplayScene.csb",
         {{"map", "TrackMap"},
          {"map/nodeActor", ""},
          {"nodeTimer", "TrackTimer"},
          {"nodeTimer/txtMin", "Label"},
          {"nodeTimer/txtSec", "Label"},
          {"txtName", "Label"},
          {"txtSplits", "Label"},
          {"butClose", "Button"}},
         {}},
        {"csd/Compet/CompetScene.csb",
         {{"competNode", "CompetPane"},
          {"competNode/titleText", "Label"},
          {"competNode/closeButton", "Button"},
          {"competNode/txtNone", "Label"},
          {"competNode/PanelCompet", ""},
          {"competNode/PanelCompet/nodeScroll/sprScrollbarPin", "Sprite"},
          {"competNode/PanelCompet/resultsList", "ListView"},
          {"competNode/PanelCompet/txtTimeBegVal", "Label"},
          {"competNode/PanelCompet/txtTimeEndVal", "Label"},
          {"competNode/PanelCompet/txtCoinsVal", "Label"},
          {"competNode/PanelCompet/txtCoinsValButton", "Label"},
          {"competNode/PanelCompet/txtPrizeVal", "Label"},
          {"competNode/PanelCompet/beginButton", "Button"}},
         {}},
        {"csd/Compet/Win/WinScene.csb",
         {{"centerNode", ""},
          {"centerNode/winPane", "WinPane"},
          {"centerNode/winPane/placeImage", "Sprite"},
          {"centerNode/winPane/prizeDescText", "Label"},
          {"centerNode/winPane/phonePanel", ""},
          {"centerNode/winPane/phonePanel/phoneField", "TextField"},
          {"centerNode/winPane/okButton", "Button"}},
         {"animShow"}},
        {"csd/SettingsScene.csb",
         {{"paneSettings", "SettingsPane"},
          {"paneSettings/butClose", "Button"},
          {"paneSettings/logoutBtn", "Button"},
          {"paneSettings/butIndMusic", "Button"},
          {"paneSettings/butIndFx", "Button"},
          {"paneSettings/butIndQuest", "Button"},
          {"paneSettings/sprIndMusicOn", "Sprite"},
          {"paneSettings/sprIndMusicOff", "Sprite"},
          {"paneSettings/sprIndFxOn", "Sprite"},
          {"paneSettings/sprIndFxOff", "Sprite"},
          {"paneSettings/sprIndQuestOn", "Sprite"},
          {"paneSettings/sprIndQuestOff", "Sprite"}},
         {}},
        {"csd/Track/Tracksel/TrackselScene.csb",
         {{"butBack", "Button"}, {"pv", "ItemsPageView"}, {"txtCoins", "Label"}},
         {}},
        {"csd/Track/Tracksel/TrackselOpened.csb",
         {{"sprLight", "Sprite"},
          {"sprIcon", "Sprite"},
          {"butGo", "Button"},
          {"txtCoins", "Label"},
          {"txtBest", "Label"},
          {"nodeOwnGhost", "SwitchNode"},
          {"nodeOwnGhost/but", "Button"},
          {"nodeOwnGhost/nodeOff", ""},
          {"nodeOwnGhost/nodeOn", ""}},
         {}},
        {"csd/Track/Tracksel/TrackselClosed.csb",
         {{"sprLight", "Sprite"}, {"sprIcon", "Sprite"}, {"butGo", "Button"}, {"txtCost", "Label"}},
         {}},
        {"csd/Track/Tracksel/TrackselUnav.csb",
         {{"sprLight", "Sprite"}, {"sprIcon", "Sprite"}, {"txtLevel", "Label"}},
         {}},
        {"csd/Character/CharacterScene.csb",
         {{"nodePane", "CharacterPane"},
          {"nodePane/butClose", "Button"},
          {"nodePane/butStore", "Button"},
          {"nodePane/butFb", "Button"},
          {"nodePane/txtName", "Label"},
          {"nodePane/sprLevelInd", "Sprite"},
          {"nodePane/txtLevelVal", "Label"},
          {"nodePane/lvlValue", "Label"},
          {"nodePane/txtSp", "Label"},
          {"nodePane/pvCharacter", "ItemsPageView"},
          {"nodePane/pvCharacter/pageTemplate/nodeTemplate", ""},
          {"nodePane/butPrev", "Button"},
          {"nodePane/butNext", "Button"},
          {"nodePane/indicEndur", "CharacterIndic"},
          {"nodePane/indicEndur/sprInd", "Sprite"},
          {"nodePane/indicEndur/txtVal", "Label"},
          {"nodePane/indicEndur/butAdd", "Button"},
          {"nodePane/indicBreath", "CharacterIndic"},
          {"nodePane/indicBreath/sprInd", "Sprite"},
          {"nodePane/indicBreath/txtVal", "Label"},
          {"nodePane/indicBreath/butAdd", "Button"},
          {"nodePane/indicSpeed", "CharacterIndic"},
          {"nodePane/indicSpeed/sprInd", "Sprite"},
          {"nodePane/indicSpeed/txtVal", "Label"},
          {"nodePane/indicSpeed/butAdd", "Button"},
          {"nodePane/indicMoral", "CharacterIndic"},
          {"nodePane/indicMoral/sprInd", "Sprite"},
          {"nodePane/indicMoral/txtVal", "Label"}},
         {}},
        {"csd/Character/CharacterPage.csb",
         {{"sprCharacter", "Sprite"},
          {"sprLockOvl", "Sprite"},
          {"sprLockOvl/txtCost", "Label"},
          {"sprLockOvl/butBuy", "Button"},
          {"nodeSelbut", "SwitchNode"},
          {"nodeSelbut/but", "Button"},
          {"nodeSelbut/nodeOff", ""},
          {"nodeSelbut/nodeOn", ""}},
         {}},
        {"csd/Store/StoreItemScene.csb",
         {{"butBack", "Button"}, {"pv", "ItemsPageView"}, {"txtCoins", "Label"}},
         {}},
        {"csd/Store/StoreCharItem.csb",
         {{"sprLotIco", "Sprite"},
          {"sprLock", "Sprite"},
          {"txtLock", "Label"},
          {"sprPriceBg", "Sprite"},
          {"sprPriceBg/txtPriceVal", "Label"},
          {"endurNode", "CharacterIndic"},
          {"endurNode/sprInd", "Sprite"},
          {"endurNode/txtVal", "Label"},
          {"breathNode", "CharacterIndic"},
          {"breathNode/sprInd", "Sprite"},
          {"breathNode/txtVal", "Label"},
          {"speedNode", "CharacterIndic"},
          {"speedNode/sprInd", "Sprite"},
          {"speedNode/txtVal", "Label"},
          {"butBuy", "Button"},
          {"butSel", "Button"}},
         {}},
    };
    return out;
}

/// The number of characters of the shipped catalogue (each needs its skier's layout).
size_t characterCount() {
    // Each way to fail ends in 0: no file, text that does not parse (an empty map takes its
    // place), no "list" key, or a "list" that is not an array. The skier test asserts at least 4
    // characters, so such a 0 shows up there as a failure.
    auto text = engine::FileUtils::readFile(kRes + "/data/characters.plist");
    if (!text) return 0;
    engine::ValueMap root = engine::plist::parseMap(*text, "characters.plist").value_or(engine::ValueMap());
    // The type is tested before asValueVector() is called, so a "list" of another kind counts as
    // no characters instead of being read as an array.
    auto it = root.find("list");
    return it != root.end() && it->second.getType() == engine::Value::Type::Vector
               ? it->second.asValueVector().size()
               : 0;
}

// The tests see a layout in two ways. The helpers here parse the file with pugixml and look at the
// names as written, without the engine; other tests build real nodes through LayoutLoader and need
// the asset root that SetUp puts in place. GoogleTest makes a new fixture object for each test, so
// run_ and assets_ are not shared between them.
class RaceLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // The scope is an optional so that it can begin here and end at a chosen point in
        // TearDown, rather than with the fixture's construction and destruction.
        assets_.emplace(kRes + "/");
        // The cache is emptied after the root is set, so that the test's layouts are read from
        // this root and not taken from what an earlier test loaded.
        engine::LayoutLoader::i().purgeCache();
    }
    // The order matters: several tests leave the nodes they create unretained, and the frame lets
    // those go while the asset root is still in place. Only then is the root given up.
    void TearDown() override {
        run_.runFrames(1);  // drains the pool while the director lives
        assets_.reset();
    }

    /// The root <node> of a layout file, or an empty node (with a failure) when it is not one.
    pugi::xml_node rootOf(pugi::xml_document& doc, const std::string& file) {
        // The layouts are XML text in spite of their .csb ending, so pugixml reads them directly.
        // The returned node is a handle into `doc`, which is why the caller owns the document and
        // must keep it alive as long as it uses the node. The failure added here is not fatal, so
        // a caller can go on to the next file.
        if (!doc.load_file((kRes + "/" + file).c_str())) {
            ADD_FAILURE() << file << " is missing or not well-formed";
            return {};
        }
        return doc.child("layout").child("node");
    }

    // Looks at direct children that are <node> elements, not at deeper ones. Of several with the
    // same name the first in the file wins. An empty parent has no children, so the result is then
    // empty too.
    static pugi::xml_node childNamed(pugi::xml_node parent, const std::string& name) {
        for (pugi::xml_node n : parent.children("node")) {
            if (name == n.attribute("name").value()) return n;
        }
        return {};
    }

    /// The node at a chain of names below `from`, or an empty node.
    static pugi::xml_node at(pugi::xml_node from, const std::string& path) {
        // For "nodeEndur/sprInd" the first pass takes characters 0 to 8, "nodeEndur", and sets
        // begin to 10; the second finds no further slash, takes "sprInd" up to the size of 16 and
        // sets begin to 17, which ends the loop. A name that is not found makes `from` empty and
        // stops the walk at once. An empty path does not give back `from`: it looks for a child
        // with an empty name.
        size_t begin = 0;
        while (from && begin <= path.size()) {
            size_t end = path.find('/', begin);
            if (end == std::string::npos) end = path.size();
            from = childNamed(from, path.substr(begin, end - begin));
            begin = end + 1;
        }
        return from;
    }

    // The names are copied into strings in file order, so the list does not depend on the document
    // afterwards. A file without a timeline gives an empty list, since pugixml lets child() be
    // called on a missing element.
    static std::vector<std::string> animationsOf(pugi::xml_document& doc) {
        std::vector<std::string> out;
        for (pugi::xml_node a : doc.child("layout").child("timeline").children("animation")) {
            out.emplace_back(a.attribute("name").value());
        }
        return out;
    }

    /// Every track of the file's timeline finds its node below `target` (by path from it, or
    /// by a single name anywhere below it, as the timeline looks nodes up).
    void expectTracksResolveIn(const std::string& timelineFile, pugi::xml_node target,
                               const std::string& where) {
        // The timeline's file gets its own document here, because `target` belongs to another one
        // that the caller holds open.
        pugi::xml_document doc;
        if (!doc.load_file((kRes + "/" + timelineFile).c_str())) {
            ADD_FAILURE() << timelineFile;
            return;
        }
        // Counted so that a file with no tracks at all fails below, instead of passing because the
        // loop had nothing to check.
        int tracks = 0;
        for (pugi::xml_node t : doc.child("layout").child("timeline").children("track")) {
            ++tracks;
            std::string path = t.attribute("node").value();
            // The path from `target` is tried first. Failing that, a name without a slash is
            // searched for at any depth: a track for "sprInd" is found even when that node sits
            // inside a child of the target. A path with a slash gets no such second try. With an
            // empty target neither search finds anything, so a missing target node shows up as a
            // failure for every track.
            bool found = at(target, path) ||
                         (path.find('/') == std::string::npos && target.find_node([&](pugi::xml_node n) {
                             // The element name is compared as well, because other kinds of
                             // element may also carry a name attribute.
                             return std::string(n.name()) == "node" && path == n.attribute("name").value();
                         }));
            EXPECT_TRUE(found) << timelineFile << " animates \"" << path << "\", which " << where << " lacks";
        }
        EXPECT_GT(tracks, 0) << timelineFile;
    }

    // Declared before assets_, so it is constructed first and destroyed last. The load test also
    // reads the lines it has logged.
    testsupport::Headless run_;

private:
    std::optional<testsupport::AssetRootScope> assets_;  // the built res/ as the asset root
};

TEST_F(RaceLayout, EveryNameTheCodeLooksUpIsThereWithItsClass) {
    for (const LayoutContract& c : contracts()) {
        pugi::xml_document doc;
        pugi::xml_node root = rootOf(doc, c.file);
        // rootOf() has already reported a file that could not be read, so the test moves on to the
        // remaining layouts.
        if (!root) continue;
        for (const Child& child : c.children) {
            pugi::xml_node n = at(root, child.path);
            // The test goes on after a missing name, to list all the gaps in one run. A missing
            // parent is therefore reported again for its children: without "nodeEndur" the race
            // scene gives three failures, for the node itself, its sprInd and its butAdd.
            if (!n) {
                ADD_FAILURE() << c.file << " has no \"" << child.path << "\"";
                continue;
            }
            if (*child.cls) {
                // A node without a class attribute reads as "" and so fails against any class
                // asked for.
                EXPECT_STREQ(n.attribute("class").value(), child.cls) << c.file << " " << child.path;
            }
        }
        std::vector<std::string> animations = animationsOf(doc);
        for (const char* a : c.animations) {
            EXPECT_NE(std::find(animations.begin(), animations.end(), a), animations.end())
                << c.file << " has no animation \"" << a << "\"";
        }
    }
}

TEST_F(RaceLayout, EveryCharacterHasASkierThatSkates) {
    size_t characters = characterCount();
    // Guards the loop below: a catalogue that could not be read counts as 0 characters, and the
    // loop would then check nothing and pass.
    ASSERT_GE(characters, 4u);
    for (size_t i = 0; i < characters; ++i) {
        // The character's index in the catalogue is the number in the file name: 4 characters need
        // TrackActor0.csb to TrackActor3.csb. A new character without its file fails here.
        std::string file = "csd/Track/TrackActor" + std::to_string(i) + ".csb";
        pugi::xml_document doc;
        pugi::xml_node root = rootOf(doc, file);
        ASSERT_TRUE(root) << file;
        EXPECT_STREQ(root.attribute("class").value(), "TrackActor") << file;
        std::vector<std::string> animations = animationsOf(doc);
        EXPECT_NE(std::find(animations.begin(), animations.end(), "animForw"), animations.end()) << file;
    }
    // In these layouts the root itself is the game's widget, so its class is checked on the root
    // and not on a child, as it is for the skiers above.
    for (const char* file :
         {"csd/Track/Ghost.csb", "csd/Track/Bonus/TrackBonus2.csb", "csd/Track/TrackStart.csb"}) {
        pugi::xml_document doc;
        pugi::xml_node root = rootOf(doc, file);
        ASSERT_TRUE(root) << file;
        // The class is derived from the file's path: "csd/Track/Bonus/TrackBonus2.csb" has no
        // "Ghost" but has "Bonus", so TrackBonus is expected. What matches neither falls to
        // TrackStart, so a file added to the list needs its own case here.
        std::string expected = std::string(file).find("Ghost") != std::string::npos   ? "Ghost"
                               : std::string(file).find("Bonus") != std::string::npos ? "TrackBonus"
                                                                                      : "TrackStart";
        EXPECT_EQ(root.attribute("class").value(), expected)
            << file << ": the code takes the root as its widget";
    }
}

// The stride moves the skis in turn: a frame of the stride differs from the rest pose, and the
// stride ends where it began, so a skier who stops pushing stands still in the rest pose.
TEST_F(RaceLayout, TheStrideLeavesTheRestPoseAndComesBackToIt) {
    for (const char* file : {"csd/Track/TrackActor0.csb", "csd/Track/Ghost.csb"}) {
        engine::Node* actor = engine::LayoutLoader::i().createNode(file);
        ASSERT_NE(actor, nullptr) << file;
        // Held for the length of the loop body, because the timeline and the `ski` pointer both
        // depend on this node; the release() at the end of the body pairs with it.
        actor->retain();
        engine::Node* ski = actor->findDescendant("sprSkiL");
        ASSERT_NE(ski, nullptr) << file;
        engine::ActionTimeline* timeline = engine::LayoutLoader::i().createTimeline(file);
        ASSERT_NE(timeline, nullptr) << file;
        // The timeline is bound to the actor before it plays, and is then moved on by hand with
        // step(). No frames of the headless run are needed, so the result does not depend on real
        // time.
        timeline->startWithTarget(actor);
        timeline->play("animForw", false);
        // Taken after play() and before the first step, so it is the pose the stride sets out
        // from.
        const float restRotation = ski->getRotation();
        bool moved = false;
        // The number of steps is capped at twice the duration. An animation that never ended would
        // otherwise hang the test; with the cap the loop ends and the isPlaying() check below
        // fails instead.
        for (int frame = 0; frame < 2 * timeline->getDuration() && timeline->isPlaying(); ++frame) {
            timeline->step(1.0f / 60);
            // Remembers a difference seen in any frame, since the last frame is expected to be
            // back at rest and would show none.
            moved = moved || ski->getRotation() != restRotation;
        }
        EXPECT_TRUE(moved) << file;
        EXPECT_FALSE(timeline->isPlaying()) << file << ": animForw is played once at a time";
        // Compared exactly, without a tolerance: the last frame must set the very rotation the
        // stride began with, not one close to it.
        EXPECT_EQ(ski->getRotation(), restRotation) << file;
        actor->release();
    }
}

// Timelines that run on a node of another layout find their nodes there.
TEST_F(RaceLayout, ForeignTimelinesFindTheirNodes) {
    pugi::xml_document race;
    pugi::xml_node raceRoot = rootOf(race, "csd/Track/TrackScene.csb");
    ASSERT_TRUE(raceRoot);
    // The tracks are in one file and the nodes they move in another, so renaming a node under
    // nodeForceCtrl in the scene breaks the animation unless the timeline's file is changed with
    // it. `race` has to stay alive during the call, as the node passed in points into it.
    expectTracksResolveIn("csd/Track/TrackForceCtrl.csb", at(raceRoot, "nodeForceCtrl"),
                          "TrackScene.csb's nodeForceCtrl");
    pugi::xml_document range;
    pugi::xml_node rangeRoot = rootOf(range, "csd/Shoot/ShootScene.csb");
    ASSERT_TRUE(rangeRoot);
    expectTracksResolveIn("csd/Shoot/ShootFlag.csb", at(rangeRoot, "nodeFlag"), "ShootScene.csb's nodeFlag");
}

// The controls of the race and the range stay on the screen and apart, from a 4:3 tablet to a
// 19.5:9 phone. A widget without a size of its own counts with the area it is touched in (the
// force control's circle of 100) or drawn over (the thumb stick's ring).
TEST_F(RaceLayout, ControlsFitAndKeepApartFromTabletToLongPhone) {
    struct Control {
        const char* path;
        // halfWidth above 0 is what switches to the fixed area; halfHeight is not looked at
        // otherwise, so the two are set together. They are added to a world position as they are,
        // without the node's scale.
        float halfWidth, halfHeight;  // 0: the node's own bounding box
    };
    const std::vector<std::pair<std::string, std::vector<Control>>> screens = {
        {"csd/Track/TrackScene.csb",
         {{"butPause", 0, 0},
          {"nodeTimer", 0, 0},
          {"nodeCoins", 0, 0},
          {"nodeLoop", 0, 0},
          {"nodeEndur", 0, 0},
          {"nodeJoystick", 90, 90},
          {"nodeForceCtrl", 100, 100}}},
        {"csd/Shoot/ShootScene.csb",
         {{"butPause", 0, 0},
          {"nodeCenterTop", 0, 0},
          {"nodeBullets", 0, 0},
          {"nodeJoystick", 90, 90},
          {"nodeFireCtrl/sprFireNorm", 0, 0},
          {"nodeFireCtrl/sprBreathNorm", 0, 0}}},
    };
    for (const auto& [file, controls] : screens) {
        // With the height fixed at 640 these are the proportions 4:3 (853 / 640 = 1.33), 3:2 (960
        // / 640 = 1.5) and 19.5:9 (1387 / 640 = 2.17). The scene is created again for each width,
        // so no width starts from positions left by the one before.
        for (float width : {853.0f, 960.0f, 1387.0f}) {
            engine::Node* root = engine::LayoutLoader::i().createNode(file);
            ASSERT_NE(root, nullptr) << file;
            // The size comes before doLayout(), because the pass places the children by the size
            // of the root.
            root->setContentSize(engine::Size(width, 640));
            engine::doLayout(root);
            std::vector<std::pair<std::string, engine::Rect>> boxes;
            for (const Control& c : controls) {
                engine::Node* n = root;
                std::string path = c.path;
                // Walks the chain of names over real nodes, as at() does over the file. find()
                // gives npos at the last name, the largest size_t, so min() turns it into the
                // path's size. For "nodeFireCtrl/sprFireNorm" the names span 0 to 12 and 13 to 24,
                // then b becomes 25 and the loop ends. A missing name leaves n null, which the
                // assertion below reports.
                for (size_t b = 0, e = 0; n && b <= path.size(); b = e + 1) {
                    e = std::min(path.find('/', b), path.size());
                    n = n->getChildByName(path.substr(b, e - b));
                }
                ASSERT_NE(n, nullptr) << file << " " << c.path;
                // The bounding box is in the parent's coordinates, so the parent converts its two
                // opposite corners to world space. Controls with different parents can then be
                // compared with each other and with the screen.
                engine::Rect box = n->getBoundingBox();
                engine::Vec2 a = n->getParent()->convertToWorldSpace(box.origin);
                engine::Vec2 z = n->getParent()->convertToWorldSpace(
                    engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
                // Replaces the box by an area centred on the node's position: with a half width of
                // 90, a stick at x = 120 covers 30 to 210. The local `at` hides the fixture's at()
                // inside this block.
                if (c.halfWidth > 0) {
                    engine::Vec2 at = n->getParent()->convertToWorldSpace(n->getPosition());
                    a = engine::Vec2(at.x - c.halfWidth, at.y - c.halfHeight);
                    z = engine::Vec2(at.x + c.halfWidth, at.y + c.halfHeight);
                }
                // The corners are put in order first, since a mirrored parent would swap them: a.x
                // = 50 and z.x = 10 give a box from 10 with a width of 40, not one of -40.
                boxes.emplace_back(c.path, engine::Rect(std::min(a.x, z.x), std::min(a.y, z.y),
                                                        std::fabs(z.x - a.x), std::fabs(z.y - a.y)));
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                const engine::Rect& r = boxes[i].second;
                // A control may touch the edge of the screen but not cross it.
                EXPECT_TRUE(r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= width && r.maxY() <= 640)
                    << file << " " << boxes[i].first << " leaves a screen " << width << " wide";
                // Starting at i + 1 compares each pair once and no control with itself: the race's
                // 7 controls make 21 pairs.
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const engine::Rect& o = boxes[j].second;
                    // The comparisons are strict, so two boxes that share just an edge count as
                    // apart.
                    bool overlap = r.minX() < o.maxX() && o.minX() < r.maxX() && r.minY() < o.maxY() &&
                                   o.minY() < r.maxY();
                    EXPECT_FALSE(overlap) << file << " " << boxes[i].first << " and " << boxes[j].first
                                          << " overlap at width " << width;
                }
            }
        }
    }
}

// The joysticks report the knob's position as its offset: the knob rests at the origin.
TEST_F(RaceLayout, JoystickKnobsRestAtTheOrigin) {
    for (const char* file : {"csd/Track/TrackScene.csb", "csd/Shoot/ShootScene.csb"}) {
        pugi::xml_document doc;
        // A file that cannot be read gives an empty root, at() passes the emptiness on, and the
        // assertion below ends the test.
        pugi::xml_node knob = at(rootOf(doc, file), "nodeJoystick/sprCtrl");
        ASSERT_TRUE(knob) << file;
        std::string pos = knob.attribute("pos").value();
        // A missing pos attribute reads as "" and counts as the origin. Otherwise the text is
        // compared, not the numbers, so the origin has to be written exactly "0,0".
        EXPECT_TRUE(pos.empty() || pos == "0,0") << file << ": sprCtrl at " << pos;
    }
}

// Every layout through the game's own readers: no reader missing, no bad attribute, and the
// widgets the code casts to are the game's classes.
TEST_F(RaceLayout, EveryFileLoadsIntoTheGameWidgetsWithoutAnError) {
    // The readers are registered before the first createNode() below, since the loader needs them
    // while it builds the nodes. A layout that uses a new widget class needs its reader added to
    // this list.
    game::TrackMapReader::registerReader();
    game::TrackCoinsReader::registerReader();
    game::TrackEndurReader::registerReader();
    game::TrackTimerReader::registerReader();
    game::TrackLoopReader::registerReader();
    game::TrackForceCtrlReader::registerReader();
    game::TrackStartReader::registerReader();
    game::TrackActorReader::registerReader();
    game::GhostReader::registerReader();
    game::TrackBonusReader::registerReader();
    game::PausePaneReader::registerReader();
    game::ShootJoystickReader::registerReader();
    game::ShootTargetsReader::registerReader();
    game::ShootGunReader::registerReader();
    game::ShootMarksReader::registerReader();
    game::ShootBulletsReader::registerReader();
    game::ShootFireCtrlReader::registerReader();
    game::ShootFlagReader::registerReader();
    game::ShootBreathReader::registerReader();
    game::RestrainPaneReader::registerReader();
    game::ResultPaneReader::registerReader();
    game::TipPaneReader::registerReader();
    game::SettingsPaneReader::registerReader();
    game::TrackselOpenedReader::registerReader();
    game::TrackselClosedReader::registerReader();
    game::TrackselUnavReader::registerReader();
    game::ItemsPageViewReader::registerReader();
    game::SwitchNodeReader::registerReader();
    game::CharacterPaneReader::registerReader();
    game::CharacterPageReader::registerReader();
    game::CharacterIndicReader::registerReader();
    game::StoreCharItemReader::registerReader();
    game::RatingPaneReader::registerReader();
    game::registerRatingRowReaders();
    game::CompetPaneReader::registerReader();
    game::WinPaneReader::registerReader();
    std::vector<std::string> files;
    for (const LayoutContract& c : contracts()) files.push_back(c.file);
    // The skiers' layouts are added by the same naming as in the skier test, because contracts()
    // does not list them.
    for (size_t i = 0; i < characterCount(); ++i)
        files.push_back("csd/Track/TrackActor" + std::to_string(i) + ".csb");
    for (const std::string& file : files) {
        // Both calls are expected to give an object for every file, including those for which the
        // contract names no animation.
        EXPECT_NE(engine::LayoutLoader::i().createNode(file), nullptr) << file;
        EXPECT_NE(engine::LayoutLoader::i().createTimeline(file), nullptr) << file;
    }
    // Runs after the whole list has been loaded, so that it sees the errors of all the files. The
    // layouts created again below are already among them.
    for (const std::string& line : run_.log().lines())
        EXPECT_EQ(line.find("[EE]"), std::string::npos) << line;
    engine::Node* race = engine::LayoutLoader::i().createNode("csd/Track/TrackScene.csb");
    ASSERT_NE(race, nullptr);
    // A node that is not null may still be of a plain class, so the cast is what shows that the
    // game's reader made it. A missing child gives null, and the cast of null is null, so that
    // fails as well.
    EXPECT_NE(dynamic_cast<game::TrackMap*>(race->getChildByName("map")), nullptr);
    EXPECT_NE(dynamic_cast<game::TrackForceCtrl*>(race->getChildByName("nodeForceCtrl")), nullptr);
    // The file calls this class "ShootJoystick", while the C++ type the code works with is
    // Joystick; the race and the range use the same class name for it.
    EXPECT_NE(dynamic_cast<game::Joystick*>(race->getChildByName("nodeJoystick")), nullptr);
    // For this and the layouts below, the cast is made on what createNode() returns, as the root
    // itself is the widget.
    EXPECT_NE(
        dynamic_cast<game::TrackActor*>(engine::LayoutLoader::i().createNode("csd/Track/TrackActor0.csb")),
        nullptr);
    EXPECT_NE(dynamic_cast<game::TrackBonus*>(
                  engine::LayoutLoader::i().createNode("csd/Track/Bonus/TrackBonus2.csb")),
              nullptr);
    EXPECT_NE(
        dynamic_cast<game::RatingCell*>(engine::LayoutLoader::i().createNode("csd/Rating/RatingCell.csb")),
        nullptr);
    EXPECT_NE(
        dynamic_cast<game::RatingCell2*>(engine::LayoutLoader::i().createNode("csd/Rating/RatingCell2.csb")),
        nullptr);
}

}  // namespace
