#pragma once
// The race's pieces over the layout tests' fixture: its temporary asset root (here with small
// layouts of the skier, ghost and bonuses, a start marker, tiles made on demand) is also the
// writable folder of a fresh profile; a real Box2D world without gravity. Every test starts
// with fresh texture, sprite-frame, layout, profile and ghost-manager state.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/SpriteFrameCache.h"
#include "game/race/GhostManager.h"
#include "game/state/User.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace racetest {

// A widget of the stride's kind (the skier, the ghost) with a stride of 20 frames (40 at the
// timeline speed of 0.5).
inline std::string strideLayout(const std::string& widgetClass, const std::string& name) {
    return R"(<layout>
  <node class=")" +
           widgetClass + R"(" name=")" + name + R"("><node class="Node" name="nodeLegs"/></node>
  <timeline duration="20">
    <animation name="animForw" start="0" end="20"/>
    <track node="nodeLegs" property="scale"><key frame="0" value="1"/><key frame="20" value="2"/></track>
  </timeline>
</layout>)";
}
// A pick-up of 10 frames.
inline const char* const kBonusLayout = R"(<layout>
  <node class="TrackBonus" name="bonus"><node class="Node" name="nodeCoin"/></node>
  <timeline duration="10">
    <animation name="anim" start="0" end="10"/>
    <track node="nodeCoin" property="opacity"><key frame="0" value="255"/><key frame="10" value="0"/></track>
  </timeline>
</layout>)";
// A bonus layout whose root is of another kind: the map skips it.
inline const char* const kPlainLayout = R"(<layout><node class="Node" name="notABonus"/></layout>)";

class RaceFixture : public layouttest::LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        engine::SpriteFrameCache::resetForTests();
        game::User::resetForTests();
        game::GhostManager::resetForTests();
        write("csd/Track/TrackActor0.csb", strideLayout("TrackActor", "actor"));
        write("csd/Track/Ghost.csb", strideLayout("Ghost", "ghost"));
        write("csd/Track/Bonus/TrackBonus2.csb", kBonusLayout);
        write("csd/Track/Bonus/TrackBonus5.csb", kPlainLayout);
        writePng("img/Track/start.png", 8, 8);
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    }

    void TearDown() override {
        game::GhostManager::resetForTests();
        LayoutFixture::TearDown();  // the nodes go before the world that holds their bodies
        world_.reset();
        game::User::resetForTests();
    }

    b2World* world() { return world_.get(); }

    /// One fixed physics step, as the race scene makes it.
    void step() { world_->Step(1.0f / 60.0f, 10, 10); }

    std::unique_ptr<b2World> world_;
};

}  // namespace racetest
