#pragma once
// The headless driver: the whole game without a window, run by script lines, one command a
// line. The frostvale-sim program reads a script file or standard input; the flow tests use
// this class directly. Commands (docs/driver.md has the full list):
//
//   frames N            run N frames of 1/fps s (60 by default); the wall clock advances by the
//                       same step
//   tap PATH            touch down and up (a frame after each) at the centre of the node
//   down|move|up ID X Y a touch in design coordinates (delivered at the next frame)
//   type TEXT           typing into the attached text field
//   key Return|Backspace
//   clock SECONDS       move the wall clock on without running frames
//   background          the application's two lifecycle hooks
//   foreground
//   shot FILE           a PNG picture of the shown scene as the last frame left it
//   dump                the running scene's node tree
//   expect-log TEXT     a log line containing TEXT since the previous expect-log
//   boxes               the message boxes shown since the last call (then forgotten)
//   alert N             answer the oldest alert still shown with dialog constant N
//   seed N              restart the game's random source from seed N
//   shoot TARGET        the range's scripted player aims at a target and fires (RangePlayer.h)
//   series              it shoots targets 0 to 4 and waits for the series' overlay
//   keydown|keyup KEY   keys and the driver's gamepad (ControlCommands.h)
//   pad AXIS VALUE
//   padbutton BUTTON 0|1
//
// What a Driver sets up while it lives: a fresh director with an offscreen view of the frame
// size (960 × 640 by default) that runs frames through the null renderer and draws the scene
// with the software renderer only when `shot` asks for a picture (or every frame, as an
// option: the pictures are the same, as drawing changes no state);
// a ManualClock as the system clock; the writable folder (a fresh temporary folder unless one
// is given; the temporary one is removed at the end); the runtime folder as the game's assets;
// a recording message-box presenter and native-alert presenter; SDL's dummy audio driver. Log
// lines are captured and, optionally, written to the output stream as they come (from any
// thread, one whole line at a time). The servers answer between two frames: before each frame
// the driver waits until every server request sent so far has run its completion (each ends
// within its time-out), so a reply always arrives in the frame after its request, however
// fast the machine, and a script counts the same frames on every run. Its destructor waits for the profile's
// pending writes, drops the game's singletons (so the next Driver starts a fresh game) and undoes the above.
//
// Main thread only; one Driver at a time. Failures are values: each command returns false and
// error() says why.

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/System.h"
#include "game/app/NativeAlert.h"

namespace engine {
class Application;
class Node;
}  // namespace engine

namespace desktop {
class AssetFolder;
class OffscreenView;
}  // namespace desktop

namespace sim {

class PlayCommands;

/// A message box as the game showed it.
struct ShownBox {
    std::string title;
    std::string text;
    bool operator==(const ShownBox& other) const { return title == other.title && text == other.text; }
};

/// An alert the game showed and nobody has answered yet.
struct ShownAlert {
    std::string id;
    game::NativeAlert::Texts texts;
};

class Driver final : private game::NativeAlert::Presenter {
public:
    static constexpr int kDefaultFps = 60;
    static constexpr int kMinFps = 10;
    static constexpr int kMaxFps = 480;

    struct Options {
        std::string home;              ///< writable folder; empty = a fresh temporary folder
        std::string res;               ///< runtime folder; empty = the build's res/
        engine::Size frame{960, 640};  ///< the simulated screen in pixels
        std::ostream* out = nullptr;   ///< dump, boxes, alerts, echoed log lines; nullptr = none
        bool echoLog = true;           ///< write every log line to out as well
        bool drawEveryFrame = false;   ///< draw every frame with the software renderer (slow)
        uint32_t seed = 1;             ///< seed of the game's random source (see seedRandom)
        /// The game's servers for this run, "http://HOST:PORT" (game::RequestBase::setServerRoot);
        /// empty = the settings' base URLs. Another form fails the set-up.
        std::string server;
        int fps = kDefaultFps;  ///< frames a second of the manual clock (kMinFps..kMaxFps)
    };

    explicit Driver(Options options);
    Driver();
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    /// False when the set-up failed (no runtime folder, no writable folder, no offscreen
    /// surface); error() says why, and every command then fails.
    bool ready() const { return ready_; }

    /// Creates the game's application and launches it, as the platform does (GL attributes,
    /// then the launch hook). No frame is run. False when it fails or was done already.
    [[nodiscard]] bool launch();
    /// The same with another application (tests of the driver itself); the driver owns it.
    [[nodiscard]] bool launch(std::unique_ptr<engine::Application> app);

    /// Runs one script line (blank lines and lines starting with '#' succeed doing nothing).
    [[nodiscard]] bool execute(const std::string& line);
    /// Runs every line until the first that fails. Returns 0 when all succeed, else that
    /// line's number (from 1), with error() starting "line N: ".
    int runScript(std::istream& in);
    /// Why the last command (or the set-up) failed.
    const std::string& error() const { return error_; }

    // --- the same operations, for tests -------------------------------------------------------
    void runFrames(int n);
    /// Touches the centre of the node found by path (engine::findByNamePath, the finder the
    /// test harness uses too): down, a frame, up, a frame. False (error()) when no match is on
    /// the screen.
    [[nodiscard]] bool tap(const std::string& path);
    /// The node at path in the shown scene (the incoming one during a transition): the match
    /// tap would touch, else the first match even if hidden (NodeSearch::best), or nullptr.
    engine::Node* findNode(const std::string& path) const;
    /// The scene being shown: the incoming scene while a transition runs.
    engine::Node* shownScene() const;
    std::string dump() const;
    [[nodiscard]] bool shot(const std::string& file);
    /// The boxes shown since the last call, oldest first; forgets them.
    std::vector<ShownBox> takeBoxes();
    const std::deque<ShownAlert>& alerts() const { return alerts_; }
    /// Answers the oldest shown alert with the dialog constant; false when none is shown.
    [[nodiscard]] bool answerAlert(int button);

    engine::LogCapture& log() { return log_; }
    engine::sys::ManualClock& clock() { return clock_; }
    /// Restarts the game's random source (engine::sys::random32, which the Driver replaces
    /// with a Mersenne twister while it lives) from the seed: the same seed, the same draws.
    void seedRandom(uint32_t seed);
    int frames() const { return frames_; }
    /// Frames a second the driver runs (Options::fps, clamped to kMinFps..kMaxFps).
    int fps() const { return options_.fps; }
    /// Told, after every frame the driver runs, the CPU time of this thread that the frame took
    /// (the clock's step with the turns of the workers that follow it, and the director's
    /// frame), in seconds. For benchmarks; empty (the default) measures nothing.
    void setFrameMeter(std::function<void(double cpuSeconds)> meter) { frameMeter_ = std::move(meter); }
    /// The commands for playing a race (wait, game, stick, hold, autopilot: PlayCommands.h).
    PlayCommands& play() { return *play_; }
    /// The writable folder in use (ends with '/').
    const std::string& home() const { return home_; }

private:
    std::optional<std::string> present(const game::NativeAlert::Texts& texts) override;
    bool fail(std::string message);
    bool command(const std::string& name, const std::string& rest);
    // A command of PlayCommands: true when it was one (its result in failed_).
    bool playCommand(const std::string& name, const std::vector<std::string>& args);
    bool rangeCommand(const std::string& name, const std::vector<std::string>& args);
    void print(const std::string& text);
    static void resetGame();
    static void awaitServerReplies();

    Options options_;
    bool ready_ = false;
    std::string error_;
    engine::LogCapture log_;
    engine::sys::ManualClock clock_;
    std::mt19937 random_;  // the game's random source; main thread only (workers draw none)
    int echoSink_ = 0;
    std::mutex outMutex_;  // guards writes to options_.out: log lines may come from workers
    std::unique_ptr<desktop::AssetFolder> assets_;
    std::string home_;
    std::string tempHome_;  // the temporary writable folder to remove, or empty
    std::unique_ptr<engine::Application> app_;
    int frames_ = 0;
    size_t logMark_ = 0;  // expect-log looks at the lines from here on
    std::vector<ShownBox> boxes_;
    std::deque<ShownAlert> alerts_;
    unsigned nextAlert_ = 1;
    std::unique_ptr<PlayCommands> play_;
    bool failed_ = false;  // the result of the last play command
    std::function<void(double)> frameMeter_;
};

}  // namespace sim
