#pragma once
// A running scene over the headless runner, and listeners that write what they hear into one
// journal: "A began 0" (listener A, touch 0), "A moved 0", "A ended 0", "A cancelled 0"; all-at-once
// listeners write "All began 0,1".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Headless.h"

namespace touchtest {

class TouchFixture : public ::testing::Test {
protected:
    testsupport::Headless run;
    engine::Scene* scene = nullptr;
    std::vector<std::string> heard;

    void SetUp() override {
        scene = engine::Scene::create();
        engine::Director::i().runWithScene(scene);
    }

    engine::EventDispatcher& dispatcher() { return engine::Director::i().getEventDispatcher(); }

    /// The journal joined with ", "; clears it.
    std::string take() {
        std::string out;
        for (const std::string& line : heard) out += (out.empty() ? "" : ", ") + line;
        heard.clear();
        return out;
    }

    /// A one-by-one listener named `name` that claims when `claims` says so (always by default).
    engine::EventListenerTouchOneByOne* recorder(const std::string& name, bool swallow = false,
                                                 std::function<bool(engine::Touch*)> claims = nullptr) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        auto line = [this, name](const char* what, engine::Touch* t) {
            heard.push_back(name + " " + what + " " + std::to_string(t->getId()));
        };
        l->onTouchBegan = [line, claims](engine::Touch* t, engine::TouchEvent*) {
            line("began", t);
            return claims ? claims(t) : true;
        };
        l->onTouchMoved = [line](engine::Touch* t, engine::TouchEvent*) { line("moved", t); };
        l->onTouchEnded = [line](engine::Touch* t, engine::TouchEvent*) { line("ended", t); };
        l->onTouchCancelled = [line](engine::Touch* t, engine::TouchEvent*) { line("cancelled", t); };
        return l;
    }

    engine::EventListenerTouchAllAtOnce* allRecorder(const std::string& name) {
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        auto handler = [this, name](const char* what) {
            return [this, name, what](const std::vector<engine::Touch*>& touches, engine::TouchEvent*) {
                std::string ids;
                for (engine::Touch* t : touches) ids += (ids.empty() ? "" : ",") + std::to_string(t->getId());
                heard.push_back(name + " " + what + " " + ids);
            };
        };
        l->onTouchesBegan = handler("began");
        l->onTouchesMoved = handler("moved");
        l->onTouchesEnded = handler("ended");
        l->onTouchesCancelled = handler("cancelled");
        return l;
    }

    /// A plain node added to `parent` (the scene by default) with a listener named after it.
    engine::Node* nodeWithRecorder(const std::string& name, engine::Node* parent = nullptr, int z = 0,
                                   bool swallow = false) {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        (parent ? parent : scene)->addChild(node, z);
        dispatcher().addEventListenerWithSceneGraphPriority(recorder(name, swallow), node);
        return node;
    }

    void down(engine::Vec2 p, int id = 0) {
        run.touchDown(p, id);
        run.runFrames(1);
    }
    void move(engine::Vec2 p, int id = 0) {
        run.touchMove(p, id);
        run.runFrames(1);
    }
    void up(engine::Vec2 p, int id = 0) {
        run.touchUp(p, id);
        run.runFrames(1);
    }
    /// Down, move, up of finger 0 at one point, one frame each.
    void stroke(engine::Vec2 p = {100, 100}) {
        down(p);
        move(p + engine::Vec2(5, 0));
        up(p + engine::Vec2(5, 0));
    }
};

}  // namespace touchtest
