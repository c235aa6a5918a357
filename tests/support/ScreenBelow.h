#pragma once
// The screen a test lays an overlay over: a running scene whose whole surface (960 x 640 from
// the bottom-left) is one button that counts its clicks, so that a click counted is a touch
// the overlay let through.
//
//   testsupport::ScreenBelow below_;
//   void SetUp() override { below_.run(); }     // after the test's Headless exists
//   (or below_.addTo(scene) in a scene the test runs already)
//   ... below_.scene->addChild(overlay); ...  EXPECT_EQ(below_.clicks, 0);

#include "engine/base/Geometry.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace testsupport {

struct ScreenBelow {
    engine::Scene* scene = nullptr;        // the running scene; the director holds it
    engine::ui::Button* button = nullptr;  // its child
    int clicks = 0;

    ScreenBelow() = default;
    ScreenBelow(const ScreenBelow&) = delete;  // the button's callback counts into this one
    ScreenBelow& operator=(const ScreenBelow&) = delete;

    /// Makes the scene and its button and runs the scene with the director.
    void run() {
        addTo(engine::Scene::create());
        engine::Director::i().runWithScene(scene);
    }
    /// Makes the button only, in a scene the test already has.
    void addTo(engine::Scene* into) {
        scene = into;
        button = engine::ui::Button::create();
        button->setContentSize(engine::Size(960, 640));
        button->setAnchorPoint(engine::Vec2(0, 0));
        button->addClickEventListener([this](engine::Ref*) { ++clicks; });
        scene->addChild(button);
    }
};

}  // namespace testsupport
