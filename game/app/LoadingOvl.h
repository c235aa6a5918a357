#pragma once
// The loading overlay: a full-screen dimmed layer with a looping animation that a screen lays
// over itself while it waits for the server. It swallows every touch, so nothing below it can
// be used until it is hidden. A fresh overlay is made for every wait. Main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class ActionTimeline;
}  // namespace engine

namespace game {

class LoadingOvl : public engine::Layer {
public:
    static LoadingOvl* create();
    bool init() override;
    const char* className() const override { return "LoadingOvl"; }

    /// Adds the overlay over `node` and starts its animation (from frame 0, looping).
    /// Nothing happens when node is null.
    void show(engine::Node* node);
    /// Takes the overlay away.
    void hide();

private:
    engine::Node* layout_ = nullptr;  // the loaded layout, a child; the tree owns it
    engine::RefPtr<engine::ActionTimeline> timeline_;
};

}  // namespace game
