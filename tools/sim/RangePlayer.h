#pragma once
// A scripted player for the shooting range, playing through real touches on the range's real
// widgets: the joystick's knob (finger 1) steers the sight onto a target's centre, the breath
// button (finger 0) holds the breath as soon as the gauge is empty again, and the fire button
// (finger 0) fires at the steadiest moment of the hold: the first frame, after the hold has
// settled, in which the sight is within kFireRadius of the centre and slower than kFireSpeed, or
// at the hold's last bulb if that moment never comes and the sight is within kLastChanceRadius
// (otherwise it waits for the next hold). It aims at the centre: the wind is not corrected for. It sees what
// a player sees: the sight, the targets, the gauge's bulbs.
//
// Used by the driver's "shoot" and "series" commands and by the range's feel measurement.
// Main thread only; it runs the driver's frames.

#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace game {
class ShootScene;
}

namespace sim {

class Driver;

struct ShotReport {
    int target = 0;
    bool hit = false;
    bool held = false;  ///< fired while the breath was held
    float error = 0;    ///< distance of the sight from the target's centre at the press, points
    int frames = 0;     ///< frames from the start of the shot to the press
};

struct SeriesReport {
    int wind = 0;
    int hits = 0;
    int hitsMask = 0;
    std::string coins;  ///< as the range's overlay shows them
    std::string time;   ///< "M:SS" as the overlay shows it
    int frames = 0;     ///< frames from the first shot's start to the overlay
};

class RangePlayer {
public:
    static constexpr float kFireRadius = 3;         ///< points from the target's centre
    static constexpr float kFireSpeed = 30;         ///< points per second
    static constexpr float kLastChanceRadius = 10;  ///< points, on the hold's last bulb
    static constexpr float kSettle = 0.25f;         ///< seconds into a hold before firing
    static constexpr float kGain = 4;               ///< knob points per point of aiming error
    static constexpr int kShotFrames = 60 * 30;     ///< a shot that takes longer fails

    explicit RangePlayer(Driver& driver) : driver_(driver) {}

    /// The shooting scene being shown, or nullptr.
    static game::ShootScene* shownRange(const Driver& driver);

    /// Plays one shot at target (0 ...); the report, or nothing with *why set (no range shown,
    /// no such target, no cartridge, or no press within kShotFrames).
    std::optional<ShotReport> shoot(int target, std::string* why);
    /// Shoots targets 0 ... 4 in turn and waits for the series' overlay; its report, or nothing
    /// with *why set.
    std::optional<SeriesReport> series(std::string* why);

private:
    void steer(game::ShootScene& range, engine::Vec2 error);
    void letGo();
    void press(engine::Vec2 world);

    Driver& driver_;
    bool steering_ = false;
    engine::Vec2 grab_;  // where finger 1 went down on the knob
};

}  // namespace sim
