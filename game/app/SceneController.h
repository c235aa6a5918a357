#pragma once
// The base of every screen and overlay. A screen is a full-screen layer shown inside a scene
// of its own (createScene), stacked and dismissed only through the Navigator, which calls its
// four appear/disappear hooks. An overlay (game/app/Overlay.h) is the same kind of layer laid
// over a screen as its child, not stacked. Main thread only.

#include "engine/scene/Layer.h"
#include "game/app/ScreenControls.h"
#include "game/state/Music.h"

namespace engine {
class Scene;
}

namespace game {

class SceneController : public engine::Layer {
public:
    bool init() override { return engine::Layer::init(); }
    const char* className() const override { return "SceneController"; }

    /// `animated`: any animation but None.
    virtual void sceneWillAppear(bool animated) { (void)animated; }
    /// `complete`: the change is already complete on screen (not a cross-fade).
    virtual void sceneDidAppear(bool complete) { (void)complete; }
    virtual void sceneWillDisappear(bool animated) { (void)animated; }
    virtual void sceneDidDisappear(bool complete) { (void)complete; }

    /// The music this screen plays while it is on top of the stack: the menu loop unless the
    /// screen says otherwise (the race and the range play the race loop).
    virtual Music::Loop musicLoop() const { return Music::Loop::Menu; }
    /// What the keys and the gamepad drive on this screen: the menu focus unless the screen
    /// says otherwise (the race and the range give their context and their widgets).
    virtual ScreenControls controls() const { return {}; }

    /// A new, empty scene holding this controller as its only child. A controller that is in a
    /// scene already (the screen shown again after one above it was popped) leaves that scene
    /// first, keeping its actions and schedules: a fresh scene is made for every transition.
    engine::Scene* createScene();
};

}  // namespace game
