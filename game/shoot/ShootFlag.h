#pragma once
// The wind flag of the range ("nodeFlag"), animated by wind level with the timeline of
// "csd/Shoot/ShootFlag.csb": -2 "animL1", -1 "animL0", 1 "animR0", 2 "animR1" (looping); 0 the
// timeline's frame 0, paused (calm). Any other level shows calm and is stored as 0. A fresh flag
// is at level 0 and keeps the pose its layout gives it until the level changes.
// Made by ShootFlagReader; configure() after loading. Main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class ActionTimeline;
}

namespace game {

class ShootFlag : public engine::Node {
public:
    static const char* const kLayout;  ///< "csd/Shoot/ShootFlag.csb"

    static ShootFlag* create();
    ShootFlag();
    ~ShootFlag() override;
    const char* className() const override { return "ShootFlag"; }

    /// Makes and keeps the timeline of kLayout (none when the file does not load: the flag then
    /// only stores its level).
    void configure();
    /// Shows the wind level (nothing when it is the level shown already).
    void setWind(int wind);
    int wind() const { return wind_; }
    engine::ActionTimeline* timeline() const { return timeline_.get(); }

private:
    engine::RefPtr<engine::ActionTimeline> timeline_;
    int wind_ = 0;
};

class ShootFlagReader : public WidgetReader<ShootFlag, ShootFlagReader> {
public:
    static constexpr const char* kName = "ShootFlagReader";
};

}  // namespace game
