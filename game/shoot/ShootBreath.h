#pragma once
// The breath gauge ("nodeBreath", inside the fire control): a row of bulbs ("sprBulb0",
// "sprBulb1", ...) that light one by one while the breath is held and go out one by one while
// it recovers, each step after duration / N seconds (N bulbs; the time left over when a step
// fires is dropped). When the last bulb lights the owner hears onBreath(false) (the breath is
// used up) and the gauge starts to recover by itself; when the first goes out again it hears
// onBreath(true) (the breath is available) and the gauge rests.
//
// A gauge without bulbs still keeps time: its hold and its recovery each end after duration.
// Made by ShootBreathReader; configure() after loading. Its time is the range's game time: the
// shooting scene's update calls update() for every fixed step, after the sight's motion (the
// gauge schedules nothing of its own). Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class ShootBreath : public engine::Node {
public:
    static constexpr float kMinDuration = 0.05f;

    static ShootBreath* create();
    const char* className() const override { return "ShootBreath"; }

    /// Collects "sprBulb%d" for 0, 1, 2, ... up to the first missing number and hides each.
    void configure();
    /// The time to light (or put out) the whole row; a negative value gives 0.05 s.
    void setDuration(float seconds);
    /// Starts lighting (on) or putting out (off) bulbs from where the gauge stands.
    void switchToOn(bool on);

    /// Told false when the gauge is full, true when it is empty again. Empty: dropped.
    std::function<void(ShootBreath* sender, bool ready)> onBreath;

    int direction() const { return direction_; }
    float duration() const { return duration_; }
    size_t bulbsCount() const { return bulbs_.size(); }
    /// Bulbs lit now.
    int litCount() const;

    /// dt seconds of the hold or the recovery pass.
    void update(float dt) override;

private:
    void stepOn();
    void stepOff();

    std::vector<engine::RefPtr<engine::Node>> bulbs_;
    int direction_ = 0;  // 1 lighting (held), -1 putting out (recovering), 0 at rest
    int bulbIdx_ = 0;
    float elapsed_ = 0;
    float duration_ = kMinDuration;
};

class ShootBreathReader : public WidgetReader<ShootBreath, ShootBreathReader> {
public:
    static constexpr const char* kName = "ShootBreathReader";
};

}  // namespace game
