/*
 * Runs the whole game without a window and turns script lines into touches, keys, frames and
 * checks. The constructor swaps process-wide services (random source, view factory, message
 * presenters, asset and writable folders) for ones tied to this object, and the destructor swaps
 * them back, so two drivers must not overlap. Callers construct, check ready(), launch, then send
 * commands. A script line goes from runScript through execute to command, which offers it to the
 * control commands, then the play commands, then its own branches. Game time moves in runFrames or
 * by the clock command, and failures travel as false with the reason in error_.
 */
#include "tools/sim/Driver.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>
#include <utility>

#include "desktop/AssetFolder.h"
#include "desktop/OffscreenView.h"
#include "desktop/TempFolder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/MainQueue.h"
#include "engine/event/ControlInput.h"
#include "engine/event/TouchInput.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodePath.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/Keyboard.h"
#include "game/app/GameApp.h"
#include "game/app/Navigator.h"
#include "game/app/ResetForTests.h"
#include "game/input/Controls.h"
#include "game/race/GhostManager.h"
#include "game/screens/main/ScreenWarmup.h"
#include "game/server/RequestClient.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "game/state/Music.h"
#include "game/state/OwnRuns.h"
#include "game/state/ProfileSync.h"
#include "game/state/SaveFailures.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tools/sim/ControlCommands.h"
#include "tools/sim/PlayCommands.h"
#include "tools/sim/RangePlayer.h"
#include "tools/sim/SceneQuery.h"
#include "tools/sim/ScriptText.h"

#ifndef FROSTVALE_DEFAULT_RES_DIR
#error "FROSTVALE_DEFAULT_RES_DIR names the build's runtime folder"
#endif

namespace sim {
namespace {

using engine::Director;
using engine::Vec2;

constexpr int64_t kSecond = 1'000'000'000;

// CPU time of the calling thread alone in nanoseconds, so sleeping and the work of other threads
// do not count. A reading of 2 s and 5 ns gives 2000000005.
int64_t threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}
// Upper limit of a single frames command, which also keeps the parsed number within int. The usage
// text of that command spells the number out, so the two must change together. At 60 frames a
// second it is about 46 hours of play.
constexpr int kMaxFrames = 10'000'000;

}  // namespace

Driver::Driver() : Driver(Options{}) {}

// Each failing step returns early with ready_ still false and the reason in error_. The
// constructor itself still completes then, so the destructor runs and undoes whatever was
// installed up to that point.
Driver::Driver(Options options) : options_(std::move(options)), play_(std::make_unique<PlayCommands>(*this)) {
    options_.fps = std::clamp(options_.fps, kMinFps, kMaxFps);
    engine::setLogToStderr(false);
    if (options_.out && options_.echoLog) {
        // The sink may be called from a worker thread, hence the lock it shares with print(). It
        // uses options_.out and outMutex_ of this object, so it has to be removed before they go.
        echoSink_ = engine::addLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(outMutex_);
            *options_.out << line << '\n';
            options_.out->flush();
        });
    }
    // No sound card and no display: the game's sounds play into SDL's dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The final 0 keeps a video driver that the environment already names, while the 1 in the call
    // above forces the dummy audio driver whatever the environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 0);

    // Anything an earlier game in this process left behind goes first, before the services below
    // are installed.
    resetGame();
    if (!game::RequestBase::setServerRoot(options_.server)) {
        fail("the server must be http://HOST:PORT or https://HOST:PORT, not " + options_.server);
        return;
    }
    seedRandom(options_.seed);
    // The callback holds this object, so the destructor has to clear it. The generator's result
    // type may be wider than 32 bits on some platforms, but its values are not, so the cast loses
    // nothing.
    engine::sys::setRandom([this] { return static_cast<uint32_t>(random_()); });
    Director::i().setFrameSize(options_.frame);
    // Has to be in place before launch(), which refuses a game whose view is not an OffscreenView.
    engine::View::setFactory(desktop::OffscreenView::factory(
        options_.frame, options_.drawEveryFrame ? desktop::OffscreenView::Drawing::EveryFrame
                                                : desktop::OffscreenView::Drawing::OnRequest));
    engine::MessageBox::setPresenter([this](const std::string& title, const std::string& text) {
        boxes_.push_back(ShownBox{title, text});
    });
    game::NativeAlert::setPresenter(this);

    engine::FileUtils& files = engine::FileUtils::i();
    files.setSearchPaths({});
    assets_ = std::make_unique<desktop::AssetFolder>();
    std::string why;
    if (!assets_->use(options_.res.empty() ? std::string(FROSTVALE_DEFAULT_RES_DIR) : options_.res, &why,
                      game::GameApp::startFiles())) {
        fail(why);
        return;
    }
    if (options_.home.empty()) {
        const std::optional<std::string> temp = desktop::makeTempFolder("frostvale-sim");
        if (!temp) {
            fail("can't make a temporary writable folder");
            return;
        }
        // Set only for a folder made here. The destructor deletes the folder named by tempHome_,
        // so a home given by the caller is left in place.
        tempHome_ = *temp;
        options_.home = *temp;
    } else if (!engine::FileUtils::createDirectories(options_.home)) {
        fail("can't make the writable folder " + options_.home);
        return;
    }
    files.setWritablePath(options_.home);
    // Read back instead of copied from the options, because home() promises the form with a
    // trailing slash.
    home_ = files.writablePath();
    // Comes last, so that true means every step above succeeded.
    ready_ = true;
}

Driver::~Driver() {
    resetGame();  // waits for the profile's writes before the folder may go
    (void)game::RequestBase::setServerRoot("");
    // Goes after resetGame(), so the screens, the director and the game state are dropped while
    // the application object still exists.
    app_.reset();
    engine::sys::setRandom({});
    game::NativeAlert::setPresenter(nullptr);
    engine::MessageBox::setPresenter(nullptr);
    engine::View::setFactory(nullptr);
    engine::FileUtils& files = engine::FileUtils::i();
    // The writable path stays on the run's home (removed below when it was a temporary one):
    // forgetting it would send a later write of the process to the user's own folder.
    files.setSearchPaths({});
    files.setAssetRoot("");
    assets_.reset();
    if (!tempHome_.empty()) desktop::removeFolder(tempHome_);
    // The echo stays on through the teardown above, so log lines written by those steps still
    // reach the output stream. An id of 0 means that no sink was added.
    if (echoSink_) engine::removeLogSink(echoSink_);
    engine::setLogToStderr(true);
}

// Works on process-wide state only, which is why it is static and serves both the constructor and
// the destructor. The order matters: screens, then director, then game state.
void Driver::resetGame() {
    game::releaseScreensForTests();  // while the director that shows them still exists
    Director::resetForTests();
    game::resetGameStateForTests();
}

void Driver::seedRandom(uint32_t seed) {
    random_.seed(seed);
}

// Always returns false, so a command can record its reason and fail in one return statement. A
// later success does not clear error_, so the text means something only right after a failure.
bool Driver::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Writes the text as one piece under the lock, so echoed log lines from other threads cannot land
// inside it. A missing final newline is added; an empty text writes nothing.
void Driver::print(const std::string& text) {
    if (!options_.out) return;
    std::lock_guard<std::mutex> lock(outMutex_);
    *options_.out << text;
    if (!text.empty() && text.back() != '\n') *options_.out << '\n';
    options_.out->flush();
}

// --- launching --------------------------------------------------------------------------------

bool Driver::launch() {
    return launch(std::make_unique<game::GameApp>());
}

bool Driver::launch(std::unique_ptr<engine::Application> app) {
    if (!ready_) return false;
    if (app_) return fail("the game was launched already");
    // Stored before the launch hook runs and kept if that hook fails, so a second launch() on the
    // same driver is refused even after a failed first one.
    app_ = std::move(app);
    (void)app_->getGLContextAttrs();
    if (!app_->applicationDidFinishLaunching()) return fail("the launch failed");
    if (!dynamic_cast<desktop::OffscreenView*>(Director::i().getView())) {
        return fail("the launch made no offscreen view");
    }
    return true;
}

// --- the operations ---------------------------------------------------------------------------

void Driver::runFrames(int n) {
    for (int i = 0; i < n; ++i) {
        // Whole nanoseconds that add up to exactly one second every fps frames.
        const int64_t fps = options_.fps;
        // Taking the difference of two rounded-down totals keeps rounding errors from piling up.
        // At 60 fps the first three steps are 16666666, 16666667 and 16666667 ns, together exactly
        // 50000000, where a fixed 16666666 would lose 2 ns every three frames.
        const int64_t step = (frames_ + 1) * kSecond / fps - frames_ * kSecond / fps;
        // Raised after the step is worked out, which needs the old count, and before the frame's
        // work, so code that reads frames() during the frame sees the current one included.
        ++frames_;
        play_->beforeFrame();
        awaitServerReplies();
        // Read after the wait for the servers, so polling for replies does not count as frame
        // cost. Without a meter the clock is not read at all.
        const int64_t cpuBefore = frameMeter_ ? threadCpuNanos() : 0;
        clock_.advance(step);
        // A stopped application (in the background) draws nothing, but its time still passes.
        Director& director = Director::i();
        if (director.isAnimating()) director.mainLoop(1.0f / static_cast<float>(fps));
        if (frameMeter_) frameMeter_(static_cast<double>(threadCpuNanos() - cpuBefore) * 1e-9);
    }
}

// Waits in real time while the manual clock stands still, so a slow server changes neither the
// game's time nor the frame count.
void Driver::awaitServerReplies() {
    engine::HttpClient& http = engine::HttpClient::i();
    while (http.pendingCount() > 0) {
        // A completion run here may send another request, so the count is read again afterwards
        // and the loop goes on until none is left.
        engine::MainQueue::i().drain();  // what the frame's own drain would run first
        if (http.pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

engine::Node* Driver::shownScene() const {
    return engine::shownScene();
}

engine::Node* Driver::findNode(const std::string& path) const {
    return engine::findByNamePath(shownScene(), path).best();
}

bool Driver::tap(const std::string& path) {
    engine::Node* scene = shownScene();
    if (!scene) return fail("no scene is running");
    const engine::NodeSearch found = engine::findByNamePath(scene, path);
    // Two different failures are told apart here: a path that matches nothing, and one whose
    // matches cannot be touched at present.
    if (!found.node) {
        if (found.matches == 0) return fail("no node \"" + path + "\" in the shown scene");
        return fail("\"" + path + "\" is not on the screen (" + std::to_string(found.matches) +
                    " match(es), all hidden or not running)");
    }
    const engine::Size size = found.node->getContentSize();
    // The middle is taken in the node's own coordinates and then converted to the world. It is
    // worked out once, so the finger lifts where it went down even if the node moves during the
    // frame between.
    const Vec2 centre = found.node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    engine::TouchInput::i().touchBegan(0, centre);
    runFrames(1);
    engine::TouchInput::i().touchEnded(0, centre);
    runFrames(1);
    return true;
}

std::string Driver::dump() const {
    // Starts from the running scene, not from shownScene(), so during a transition the output
    // shows the transition itself.
    return dumpTree(Director::i().getRunningScene());
}

bool Driver::shot(const std::string& file) {
    auto* view = dynamic_cast<desktop::OffscreenView*>(Director::i().getView());
    if (!view) return fail("no offscreen view to take a picture of");
    if (Director::i().getTotalFrames() == 0) return fail("no frame has run yet (run frames first)");
    if (!view->saveScreenshot(file)) return fail("can't write the picture " + file);
    return true;
}

std::vector<ShownBox> Driver::takeBoxes() {
    // Hands the list over and leaves an empty one behind in a single step.
    return std::exchange(boxes_, {});
}

// Called by the game when it shows an alert. The alert is printed with the constant for each
// button that has a title, so a script's author can see what to pass to the alert command, and is
// then queued until answerAlert().
std::optional<std::string> Driver::present(const game::NativeAlert::Texts& texts) {
    ShownAlert alert{"sim-alert-" + std::to_string(nextAlert_++), texts};
    std::string line =
        "alert " + alert.id + " " + quoted(texts.title) + " " + quoted(texts.message) + " buttons:";
    const std::string* titles[] = {&texts.first, &texts.second, &texts.third};
    for (int index = 0; index < 3; ++index) {
        if (!titles[index]->empty())
            line +=
                " " + std::to_string(game::NativeAlert::buttonForTitle(index)) + "=" + quoted(*titles[index]);
    }
    print(line);
    alerts_.push_back(std::move(alert));
    // Read from the queue because the local alert has been moved from by now.
    return alerts_.back().id;
}

bool Driver::answerAlert(int button) {
    if (alerts_.empty()) return fail("no alert is shown");
    const std::string id = alerts_.front().id;
    // Removed before the game is told, since the game's reaction may show a new alert, which
    // present() adds to this same queue. The id is copied first for that reason.
    alerts_.pop_front();
    game::NativeAlert::alertDidDismiss(id, button);
    return true;
}

// --- script lines -----------------------------------------------------------------------------

bool Driver::execute(const std::string& raw) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    // The reason is already in error_ from the set-up, so nothing new is recorded. Blank lines and
    // remarks have succeeded before this point.
    if (!ready_) return false;
    const size_t space = line.find_first_of(" \t");
    const std::string name = line.substr(0, space);
    // Keeps everything after the name as one text, for commands whose argument may contain spaces.
    // For "type Ann Lee" the name is "type" and rest is "Ann Lee".
    const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
    return command(name, rest);
}

bool Driver::command(const std::string& name, const std::string& rest) {
    bool handled = false;
    std::string why;
    if (runControlCommand(name, rest, handled, why)) return true;
    // A control command with wrong arguments stops here; without this check it would fall through
    // and be reported as unknown.
    if (handled) return fail(why);
    const std::vector<std::string> args = words(rest);
    if (playCommand(name, args)) return !failed_;
    // Returns fail()'s false, so each branch below can check its arguments and leave in one
    // statement.
    auto usage = [this, &name](const char* form) {
        return fail("malformed " + name + ": expected \"" + form + "\"");
    };

    if (name == "frames") {
        const auto n = args.size() == 1 ? parseInt(args[0]) : std::nullopt;
        if (!n || *n < 0 || *n > kMaxFrames) return usage("frames N (0 to 10000000)");
        runFrames(static_cast<int>(*n));
        return true;
    }
    if (name == "tap") {
        if (args.size() != 1) return usage("tap PATH");
        return tap(args[0]);
    }
    if (name == "down" || name == "move" || name == "up") {
        // The count is checked before each index, so a short line gives empty values and the usage
        // message instead of a read past the end.
        const auto id = args.size() == 3 ? parseInt(args[0]) : std::nullopt;
        const auto x = args.size() == 3 ? parseNumber(args[1]) : std::nullopt;
        const auto y = args.size() == 3 ? parseNumber(args[2]) : std::nullopt;
        if (!id || !x || !y || *id < 0 || *id > 1000) return usage((name + " ID X Y").c_str());
        engine::TouchInput& touches = engine::TouchInput::i();
        const int touch = static_cast<int>(*id);
        const Vec2 point(x.value_or(0), y.value_or(0));  // both set here; value_or keeps GCC's
                                                         // uninitialised-use analysis quiet
        if (name == "down") touches.touchBegan(touch, point);
        if (name == "move") touches.touchMoved(touch, point);
        if (name == "up") touches.touchEnded(touch, point);
        return true;
    }
    if (name == "type") {
        if (rest.empty()) return usage("type TEXT");
        if (!engine::ui::Keyboard::i().isOpen()) return fail("no text field is attached to the keyboard");
        engine::ui::Keyboard::i().insertText(rest);
        return true;
    }
    if (name == "key") {
        if (args.size() != 1 || (args[0] != "Return" && args[0] != "Backspace"))
            return usage("key Return|Backspace");
        engine::ui::Keyboard& keyboard = engine::ui::Keyboard::i();
        if (!keyboard.isOpen()) return fail("no text field is attached to the keyboard");
        if (args[0] == "Return") {
            keyboard.pressReturn();
        } else {
            keyboard.deleteBackward();
        }
        return true;
    }
    if (name == "shoot" || name == "series") return rangeCommand(name, args);
    if (name == "seed") {
        const auto seed = args.size() == 1 ? parseInt(args[0]) : std::nullopt;
        if (!seed || *seed < 0 || *seed > 4294967295L) return usage("seed N (0 to 4294967295)");
        seedRandom(static_cast<uint32_t>(*seed));
        return true;
    }
    if (name == "clock") {
        const auto seconds = args.size() == 1 ? parseNumber(args[0]) : std::nullopt;
        if (!seconds || *seconds < 0) return usage("clock SECONDS (0 or more)");
        // Goes from seconds to whole nanoseconds, so 1.5 moves the clock by 1500000000. No frame
        // runs, so the game sees the jump at its next frame.
        clock_.advance(std::llround(static_cast<double>(*seconds) * kSecond));
        return true;
    }
    if (name == "background" || name == "foreground") {
        if (!args.empty()) return usage(name.c_str());
        if (!app_) return fail("the game is not launched");
        if (name == "background") {
            engine::ControlInput::i().releaseAll();  // as the window does when it loses the focus
            app_->applicationDidEnterBackground();
        } else {
            app_->applicationWillEnterForeground();
        }
        return true;
    }
    if (name == "shot") {
        if (rest.empty()) return usage("shot FILE");
        return shot(rest);
    }
    if (name == "dump") {
        if (!args.empty()) return usage("dump");
        print(dump());
        return true;
    }
    if (name == "expect-log") {
        if (rest.empty()) return usage("expect-log TEXT");
        const std::vector<std::string> lines = log_.lines();
        // The limit keeps the start within the list should the capture hold fewer lines than the
        // mark.
        const size_t from = std::min(logMark_, lines.size());
        logMark_ = lines.size();
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(rest) != std::string::npos) return true;
        }
        return fail("no log line containing " + quoted(rest) + " since the previous expect-log (" +
                    std::to_string(lines.size() - from) + " new line(s))");
    }
    if (name == "boxes") {
        if (!args.empty()) return usage("boxes");
        const std::vector<ShownBox> shown = takeBoxes();
        if (shown.empty()) print("boxes: none");
        for (const ShownBox& box : shown) print("box " + quoted(box.title) + " " + quoted(box.text));
        return true;
    }
    if (name == "alert") {
        const auto button = args.size() == 1 ? parseInt(args[0]) : std::nullopt;
        if (!button || *button < -1000 || *button > 1000)
            return usage("alert N (-1 positive, -2 negative, -3 neutral)");
        return answerAlert(static_cast<int>(*button));
    }
    return fail("unknown command \"" + name + "\"");
}

// The return value says only whether the name was a play command, so the outcome goes into
// failed_. Output is printed before the outcome is looked at, so a failing command still shows
// what it had to say.
bool Driver::playCommand(const std::string& name, const std::vector<std::string>& args) {
    const std::optional<bool> played = play_->run(name, args);
    if (!played) return false;
    if (const std::string text = play_->takeOutput(); !text.empty()) print(text);
    failed_ = !*played;
    if (failed_) fail(play_->error());
    return true;
}

// The range's commands: a scripted player aims, holds the breath and fires (RangePlayer.h).
bool Driver::rangeCommand(const std::string& name, const std::vector<std::string>& args) {
    RangePlayer player(*this);
    std::string why;
    if (name == "shoot") {
        const auto target = args.size() == 1 ? parseInt(args[0]) : std::nullopt;
        if (!target || *target < 0 || *target > 100)
            return fail("malformed shoot: expected \"shoot TARGET\"");
        const std::optional<ShotReport> shot = player.shoot(static_cast<int>(*target), &why);
        if (!shot) return fail(why);
        char line[96];
        std::snprintf(line, sizeof line, "shot %d: %s, %.1f points off, %s, after %d frames", shot->target,
                      shot->hit ? "hit" : "miss", static_cast<double>(shot->error),
                      shot->held ? "breath held" : "breathing", shot->frames);
        print(line);
        return true;
    }
    if (!args.empty()) return fail("malformed series: expected \"series\"");
    const std::optional<SeriesReport> series = player.series(&why);
    if (!series) return fail(why);
    char line[128];
    // The mask is printed lowest bit first, so 5 appears as 10100. A line longer than the buffer
    // is cut short, not written past its end.
    std::snprintf(line, sizeof line, "series: wind %d, hits %d, mask %d%d%d%d%d, coins %s, time %s",
                  series->wind, series->hits, series->hitsMask & 1, (series->hitsMask >> 1) & 1,
                  (series->hitsMask >> 2) & 1, (series->hitsMask >> 3) & 1, (series->hitsMask >> 4) & 1,
                  series->coins.c_str(), series->time.c_str());
    print(line);
    return true;
}

int Driver::runScript(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!execute(line)) {
            // The line number and trimmed line are put in front of the command's own reason, so
            // the message can be traced to the script. Lines after the failing one are not run.
            error_ = "line " + std::to_string(number) + ": " + trim(line) + ": " + error_;
            return number;
        }
    }
    return 0;
}

}  // namespace sim
