#pragma once
// The avatar block of the main menu ("nodeAvatar"): the level label and the experience bar.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace game {

class MainAvatar : public engine::Node {
public:
    static constexpr float kXpBarWidth = 112;

    static MainAvatar* create();
    bool init() override;
    const char* className() const override { return "MainAvatar"; }

    /// Finds "sprInd" and "txtLevel" among the children and gives the label its shadow.
    void configure();
    /// "LEVEL %d"
    void setLevel(int level);
    /// The bar's width = fraction × 112 (its origin and height unchanged).
    void setXp(float fraction);

private:
    engine::Sprite* indicator_ = nullptr;  // children from the layout; the tree owns them
    engine::Label* level_ = nullptr;
};

/// Registered as "MainAvatarReader".
class MainAvatarReader : public WidgetReader<MainAvatar, MainAvatarReader> {
public:
    static constexpr const char* kName = "MainAvatarReader";
};

}  // namespace game
