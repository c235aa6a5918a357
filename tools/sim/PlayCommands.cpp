/*
 * Carries out named script commands that play a race: run() checks the arguments and hands them to
 * an operation, which returns true or leaves its reason through fail(). The touch operations queue
 * events in engine::TouchInput and remember the finger's last point for the later lift. The
 * autopilot starts from beforeFrame(): steer() asks autopilotTarget() for a point of the course
 * and turns it into a push. With touch steering it goes through stick(), so it shares stickHeld_
 * and the finger kStickTouch with the script's own stick commands.
 */
#include "tools/sim/PlayCommands.h"

#include <cinttypes>
#include <cstdio>

#include "engine/base/System.h"
#include "engine/event/TouchInput.h"
#include "engine/scene/NodePath.h"
#include "engine/scene/Sprite.h"
#include "game/app/Joystick.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/state/Game.h"
#include "tools/sim/Driver.h"
#include "tools/sim/ScriptText.h"

namespace sim {
namespace {

using engine::Vec2;

// Indexed by the enum's number, so the names must keep the order of game::Game::State. A state
// added there needs a name here and a higher bound, or it prints "?".
const char* stateName(game::Game::State state) {
    static const char* const kNames[] = {"Wait", "Play", "Pause", "Finish", "Abort"};
    const int i = static_cast<int>(state);
    return i >= 0 && i < 5 ? kNames[i] : "?";
}

// The race time as it stands: running in Play, frozen at the pause or the finish.
int64_t raceNanos(const game::Game& g) {
    switch (g.state) {
        case game::Game::Play:
            return engine::sys::nowNanos() - g.startTime;
        case game::Game::Pause:
        case game::Game::Abort:
            return g.pauseTime - g.startTime;
        case game::Game::Finish:
            return g.finishTime - g.startTime;
        default:
            return 0;
    }
}

Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

}  // namespace

bool PlayCommands::fail(std::string why) {
    error_ = std::move(why);
    return false;
}

std::string PlayCommands::takeOutput() {
    return std::exchange(output_, {});
}

std::optional<bool> PlayCommands::run(const std::string& name, const std::vector<std::string>& args) {
    // fail() returns false, so bad arguments give an optional that holds false; the empty optional
    // is kept for a name not handled here.
    auto usage = [this, &name](const char* form) {
        return fail("malformed " + name + ": expected \"" + form + "\"");
    };
    if (name == "wait") {
        const auto frames = args.size() == 2 ? parseInt(args[1]) : std::nullopt;
        if (!frames || *frames < 0 || *frames > 10'000'000) return usage("wait PATH MAXFRAMES");
        return wait(args[0], *frames);
    }
    if (name == "game") {
        if (!args.empty()) return usage("game");
        output_ = gameLine();
        return true;
    }
    if (name == "stick") {
        const auto x = args.size() == 2 ? parseNumber(args[0]) : std::nullopt;
        const auto y = args.size() == 2 ? parseNumber(args[1]) : std::nullopt;
        if (!x || !y) return usage("stick X Y");
        return stick(Vec2(*x, *y));
    }
    if (name == "stick-release") {
        if (!args.empty()) return usage("stick-release");
        return stickRelease();
    }
    if (name == "autopilot") {
        const std::string mode = args.size() == 1 ? args[0] : "";
        if (mode != "on" && mode != "off" && mode != "keys" && mode != "pad")
            return usage("autopilot on|off|keys|pad");
        setAutopilot(mode != "off", mode == "keys"  ? SteerBy::Keys
                                    : mode == "pad" ? SteerBy::Pad
                                                    : SteerBy::Touch);
        return true;
    }
    if (name == "hold" || name == "release") {
        if (args.size() != 1) return usage(name == "hold" ? "hold PATH" : "release PATH");
        return name == "hold" ? hold(args[0]) : release(args[0]);
    }
    return std::nullopt;
}

std::string PlayCommands::gameLine() {
    const game::Game& g = *game::Game::i();
    // Results 2, 0 and 1 read "2/0/1"; with none yet the field shows "-" instead of a blank.
    std::string shots;
    for (size_t i = 0; i < g.shootResults.size(); ++i) {
        if (i) shots += '/';
        shots += std::to_string(g.shootResults[i]);
    }
    char line[256];
    const int64_t nanos = raceNanos(g);
    // 83,456,789,000 ns prints as 83.456: the milliseconds are cut, not rounded. The fraction
    // comes from the absolute value, so -1.5 s reads -1.500 without a second minus sign.
    std::snprintf(line, sizeof line,
                  "game state=%s part=%s laps=%d/%d shots=%s coins=%d penalty=%" PRId64 " duration=%" PRId64
                  ".%03" PRId64,
                  stateName(g.state), g.part == game::Game::Shoot ? "Shoot" : "Track", g.cntLoops,
                  g.cntLoopsTotal, shots.empty() ? "-" : shots.c_str(), g.coins, g.penaltySeconds,
                  nanos / 1'000'000'000, (nanos < 0 ? -nanos : nanos) / 1'000'000 % 1000);
    return line;
}

// Looks before it runs a frame: a node already shown costs none, and maxFrames 3 means four looks
// and three frames. maxFrames must not be negative, as the loop gives up on equality alone.
bool PlayCommands::wait(const std::string& path, long maxFrames) {
    for (long frame = 0;; ++frame) {
        if (engine::findByNamePath(engine::shownScene(), path).node) return true;
        if (frame == maxFrames) break;
        driver_.runFrames(1);
    }
    return fail("\"" + path + "\" was not on the screen within " + std::to_string(maxFrames) + " frames");
}

game::Joystick* PlayCommands::shownJoystick() const {
    const engine::NodeSearch found = engine::findByNamePath(engine::shownScene(), "nodeJoystick");
    auto* joystick = dynamic_cast<game::Joystick*>(found.node);
    return joystick && joystick->knob() ? joystick : nullptr;
}

bool PlayCommands::stick(Vec2 offset) {
    game::Joystick* joystick = shownJoystick();
    if (!joystick) return fail("no joystick \"nodeJoystick\" on the screen");
    engine::TouchInput& touches = engine::TouchInput::i();
    // A knob that let go of our finger (the race resets it at a range) is grabbed afresh.
    if (stickHeld_ && !joystick->isActive()) {
        touches.touchEnded(kStickTouch, stickAt_);
        stickHeld_ = false;
    }
    if (!stickHeld_) {
        stickStart_ = centreOf(joystick->knob());
        touches.touchBegan(kStickTouch, stickStart_);
        stickHeld_ = true;
    }
    // The offset counts from where the finger went down, not from its last point: "stick 10 0"
    // given twice leaves it at 10, not 20. It is added in the joystick's own space, so it is in
    // the joystick's units, not the world's.
    const Vec2 startLocal = joystick->convertToNodeSpace(stickStart_);
    stickAt_ = joystick->convertToWorldSpace(startLocal + offset);
    touches.touchMoved(kStickTouch, stickAt_);
    return true;
}

// Looks up no joystick, so the finger can still be lifted after the screen has changed.
bool PlayCommands::stickRelease() {
    if (!stickHeld_) return fail("the stick is not held");
    engine::TouchInput::i().touchEnded(kStickTouch, stickAt_);
    stickHeld_ = false;
    return true;
}

bool PlayCommands::hold(const std::string& path) {
    if (holds_.count(path)) return fail("\"" + path + "\" is held already");
    const engine::NodeSearch found = engine::findByNamePath(engine::shownScene(), path);
    if (!found.node) return fail("\"" + path + "\" is not on the screen");
    // One above the highest id held: with 2002 and 2004 down the next is 2005, with none it is
    // 2002. Held touches thus never share an id.
    int id = kFirstHoldTouch;
    for (const auto& entry : holds_) id = std::max(id, entry.second.first + 1);
    const Vec2 point = centreOf(found.node);
    engine::TouchInput::i().touchBegan(id, point);
    // The point is kept because release() lifts the finger there without looking for the node,
    // which may have moved or gone by then.
    holds_[path] = {id, point};
    return true;
}

bool PlayCommands::release(const std::string& path) {
    auto held = holds_.find(path);
    if (held == holds_.end()) return fail("\"" + path + "\" is not held");
    engine::TouchInput::i().touchEnded(held->second.first, held->second.second);
    holds_.erase(held);
    return true;
}

// --- the autopilot ---------------------------------------------------------------------------

namespace {

// Route points ahead of the nearest one that the autopilot aims at: far enough to round the
// bends smoothly, near enough to stay between the borders.
constexpr size_t kLookAhead = 2;
// A due stage's range within this distance draws the skier straight to it (the race stops the
// skier within 50 units of the place).
constexpr float kRangePull = 260;

game::TrackScene* shownRace() {
    engine::Node* scene = engine::shownScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* race = dynamic_cast<game::TrackScene*>(child)) return race;
    }
    return nullptr;
}

}  // namespace

void PlayCommands::setAutopilot(bool on, SteerBy by) {
    // Must come before steerBy_ changes, since the new value no longer tells which device to let
    // go.
    if (steerBy_ != SteerBy::Touch) steerWith(steerBy_, {});  // lets go of what it held
    autopilot_ = on;
    steerBy_ = by;
    routeOf_ = nullptr;
    if (!on && stickHeld_) (void)stickRelease();
}

std::optional<Vec2> PlayCommands::autopilotTarget(game::TrackScene* race) {
    const game::Game& g = *game::Game::i();
    if (!race || g.state != game::Game::Play || g.part != game::Game::Track) return std::nullopt;
    if (routeOf_ != race) {
        routeOf_ = race;
        route_ = race->getCourse().route;
    }
    if (route_.empty()) return std::nullopt;
    const Vec2 at = race->getMap()->getActor()->getPosition();
    // A range is due while there are fewer results than laps done plus one: at cntLoops 0 with no
    // result, 0 < 1 holds; after the first result 1 < 1 fails until cntLoops becomes 1. The first
    // place within reach is taken, not the nearest.
    if (static_cast<long>(g.shootResults.size()) < static_cast<long>(g.cntLoops) + 1) {
        for (const Vec2& place : race->getShootPlaces()) {
            if ((place - at).length() <= kRangePull) return place;
        }
    }
    size_t nearest = 0;
    // -1 marks that nothing is measured yet. Squared distances order points as real ones do, and
    // <= lets the later of two equally near points win.
    float best = -1;
    for (size_t i = 0; i < route_.size(); ++i) {
        const Vec2 d = route_[i] - at;
        const float distance = d.x * d.x + d.y * d.y;
        if (best < 0 || distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    // Wraps past the end: with 10 points and the nearest at 9, it aims at (9 + 2) % 10 = 1.
    return route_[(nearest + kLookAhead) % route_.size()];
}

void PlayCommands::beforeFrame() {
    if (autopilot_) steer();
}

void PlayCommands::steer() {
    game::TrackScene* race = shownRace();
    // A race that went may leave its address to the next one: the route is read afresh after
    // any frame without a race on the screen.
    if (!race) routeOf_ = nullptr;
    const std::optional<Vec2> target = autopilotTarget(race);
    if (!target) {
        if (stickHeld_) (void)stickRelease();  // at a range, paused, finished: the script plays
        steerWith(steerBy_, {});
        return;
    }
    // race is not null here, since autopilotTarget() gives no target without one. Touch steering
    // scales d to full push: (30, 40) has length 50, so the knob goes 0.6 and 0.8 of _kCtrlMagn
    // along x and y. Keys and pad get d unscaled.
    const Vec2 d = *target - race->getMap()->getActor()->getPosition();
    const float length = d.length();
    // Exactly on the target there is no direction, and the scaling below would divide by zero; the
    // last push stays as it was.
    if (length <= 0) return;
    if (steerBy_ != SteerBy::Touch) {
        steerWith(steerBy_, d);
        return;
    }
    (void)stick(d * (game::Joystick::_kCtrlMagn / length));
}

}  // namespace sim
