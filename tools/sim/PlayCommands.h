#pragma once
// The driver's commands for playing a race (docs/driver.md, "Playing"):
//
//   wait PATH MAXFRAMES   run frames until a node matching PATH is on the screen
//   game                  one line "game state=... part=... laps=... shots=... coins=...
//                         penalty=... duration=..." about the race being run
//   stick X Y             hold the shown screen's joystick knob at offset (X, Y)
//   stick-release         let the knob go
//   hold PATH             keep a touch down at the centre of a node
//   release PATH          lift that touch
//   autopilot on|off      every frame, steer the skier along the course's route at full push
//   autopilot keys|pad    the same with the arrow keys or the driver's pad (ControlCommands.h)
//
// Everything goes through real touches (engine::TouchInput), delivered at the start of the
// next frame as a finger's would be. Main thread only; owned by the Driver.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "tools/sim/ControlCommands.h"

namespace game {
class Joystick;
class TrackScene;
}  // namespace game

namespace sim {

class Driver;

class PlayCommands {
public:
    /// Touch ids the commands use, apart from the script's own (0 to 1000 with down/move/up).
    static constexpr int kStickTouch = 2001;
    static constexpr int kFirstHoldTouch = 2002;

    explicit PlayCommands(Driver& driver) : driver_(driver) {}

    /// Runs the command if it is one of these: true/false for success, nothing when the name
    /// is not one of them. On failure error() says why; out() collects what it prints.
    std::optional<bool> run(const std::string& name, const std::vector<std::string>& args);
    const std::string& error() const { return error_; }
    /// The text the last command printed ("" when none), then forgotten.
    std::string takeOutput();

    /// The `game` line for the race as it stands.
    static std::string gameLine();

    /// Called by the driver before each frame: the autopilot steers here.
    void beforeFrame();

    // The operations, for tests.
    [[nodiscard]] bool wait(const std::string& path, long maxFrames);
    [[nodiscard]] bool stick(engine::Vec2 offset);
    [[nodiscard]] bool stickRelease();
    [[nodiscard]] bool hold(const std::string& path);
    [[nodiscard]] bool release(const std::string& path);
    void setAutopilot(bool on, SteerBy by = SteerBy::Touch);
    bool autopilot() const { return autopilot_; }
    /// Where the autopilot steers the skier of this race to now (course coordinates), or nothing
    /// when it lets go (no race on the screen, not in Play, at a range).
    std::optional<engine::Vec2> autopilotTarget(game::TrackScene* race);

private:
    bool fail(std::string why);
    game::Joystick* shownJoystick() const;
    void steer();

    Driver& driver_;
    std::string error_;
    std::string output_;
    // The stick: held while stickHeld_, the touch went down at stickStart_ (world space).
    bool stickHeld_ = false;
    engine::Vec2 stickStart_;
    engine::Vec2 stickAt_;
    // Held touches by path: (touch id, point in world space).
    std::map<std::string, std::pair<int, engine::Vec2>> holds_;
    // The autopilot: on or off, the race whose route it read (compared only) and the route.
    bool autopilot_ = false;
    SteerBy steerBy_ = SteerBy::Touch;
    const game::TrackScene* routeOf_ = nullptr;
    std::vector<engine::Vec2> route_;
};

}  // namespace sim
