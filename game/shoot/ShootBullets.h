#pragma once
// The range's magazine ("nodeBullets"): the number of cartridges left, shown by its label
// "txtBullsCnt". Refilled only by setAllBulletsCnt (5 at the start of every series).
// Made by ShootBulletsReader; configure() after loading. Main thread only.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class ShootBullets : public engine::Node {
public:
    static constexpr int kMaxBullets = 5;

    static ShootBullets* create();
    const char* className() const override { return "ShootBullets"; }

    /// Finds the label "txtBullsCnt" (without it the count is kept but not shown).
    void configure();
    /// Loads n cartridges, at most 5 and at least 0, and shows the count ("%d").
    void setAllBulletsCnt(int n);
    /// One cartridge less, shown; nothing at 0.
    void decBulletsCnt();
    /// True while a cartridge is left.
    bool haveBullets() const { return bulletsCnt_ > 0; }
    int bulletsCnt() const { return bulletsCnt_; }

private:
    void show();

    engine::Node* txtCount_ = nullptr;  // a child from the layout; the tree owns it
    int bulletsCnt_ = 0;
};

class ShootBulletsReader : public WidgetReader<ShootBullets, ShootBulletsReader> {
public:
    static constexpr const char* kName = "ShootBulletsReader";
};

}  // namespace game
