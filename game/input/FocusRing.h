#pragma once
// The visible highlight of the button that keys and pads have focused: a rounded-off frame in
// the game's Amber drawn around the button's content, slightly outside it. MenuFocus adds it as
// the focused button's child (so it moves, scales and fades with the button) on top of its
// looks, and takes it away when the focus moves on. Main thread only.

#include "engine/scene/Node.h"

namespace game {

class FocusRing : public engine::Node {
public:
    static constexpr const char* kName = "focusRing";
    /// How far the frame lies outside the button, and how thick it is, in the button's units.
    static constexpr float kMargin = 6;
    static constexpr float kThickness = 4;

    static FocusRing* create();
    bool init() override;
    const char* className() const override { return "FocusRing"; }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;
};

}  // namespace game
