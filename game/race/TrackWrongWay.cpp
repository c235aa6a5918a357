/*
 * Decides whether recent movement runs along or against a looped route. The main thread feeds
 * positions in through updatePosition(), and work() samples them with runCheck() on its own
 * thread, which counts streaks and hands a verdict to queueReport() for the main queue. The streak
 * counters have no lock, so nothing else may call runCheck() while the worker runs.
 */
#include "game/race/TrackWrongWay.h"

#include <cmath>
#include <limits>

#include "engine/base/MainQueue.h"
#include "engine/base/System.h"

namespace game {

namespace {

constexpr int64_t kWaitStep = 100'000'000;  // ns
constexpr int kWaitsPerCheck = 10;
constexpr int kStreak = 3;
constexpr float kGoodBelow = 80;  // degrees
constexpr float kBadAbove = 100;

uint32_t packCoordinate(float v) {
    // Converting a negative, NaN or too large float to an unsigned integer is undefined.
    if (!(v > 0)) return 0;
    // The literal rounds to 4294967296 as a float, so this catches exactly the values that do not
    // fit; the next float below, 4294967040, still converts.
    if (v >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

}  // namespace

TrackWrongWay::TrackWrongWay(std::vector<engine::Vec2> route)
    : route_(std::move(route)), channel_(std::make_shared<Channel>(this)) {}

TrackWrongWay::~TrackWrongWay() {
    stop();
}

uint64_t TrackWrongWay::pack(engine::Vec2 p) {
    return (static_cast<uint64_t>(packCoordinate(p.x)) << 32) | packCoordinate(p.y);
}

engine::Vec2 TrackWrongWay::unpack(uint64_t word) {
    return {static_cast<float>(word >> 32), static_cast<float>(word & 0xFFFF'FFFFu)};
}

// The order matters to a check that reads between the two stores: it finds two equal words and
// skips.
void TrackWrongWay::updatePosition(engine::Vec2 p) {
    previous_.store(current_.load());
    current_.store(pack(p));
}

void TrackWrongWay::start() {
    if (worker_.joinable()) return;
    stopRequested_.store(false);
    good_ = 0;
    bad_ = 0;
    sleeper_ = std::make_unique<engine::sys::Sleeper>();  // on this thread, before the worker
    worker_ = std::thread([this] { work(); });
}

void TrackWrongWay::stop() {
    if (!worker_.joinable()) return;
    // The flag goes up before the wait is broken, and the sleeper is released only after join(),
    // because the worker uses it until it returns.
    stopRequested_.store(true);
    sleeper_->interrupt();
    worker_.join();
    sleeper_.reset();
}

void TrackWrongWay::work() {
    // The first check comes at once on the real clock, at the next advance under a manual one.
    while (sleeper_->sleepFor(0)) {
        runCheck();
        for (int wait = 0; wait < kWaitsPerCheck; ++wait) {
            if (stopRequested_.load() || !sleeper_->sleepFor(kWaitStep)) return;
        }
    }
}

void TrackWrongWay::runCheck() {
    const uint64_t previousWord = previous_.load();
    const uint64_t currentWord = current_.load();
    if (previousWord == 0 || previousWord == currentWord || route_.empty()) return;
    const engine::Vec2 p = unpack(previousWord);
    const engine::Vec2 c = unpack(currentWord);

    size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < route_.size(); ++i) {
        const engine::Vec2 d = route_[i] - p;
        const float distance = d.x * d.x + d.y * d.y;
        if (distance <= best) {  // a tie goes to the later point
            best = distance;
            nearest = i;
        }
    }
    const engine::Vec2 next = route_[nearest + 1 < route_.size() ? nearest + 1 : 0];
    const engine::Vec2 course = next - route_[nearest];
    const engine::Vec2 move = c - p;
    // For course (0, 10) and move (10, 10), cross is -100 and dot is 100, which gives 45 degrees;
    // dropping the sign makes deviations to the left and right count alike.
    const float cross = course.x * move.y - course.y * move.x;
    const float dot = course.x * move.x + course.y * move.y;
    const float angle = std::atan2(std::fabs(cross), dot) * 57.29578f;

    if (angle < kGoodBelow) {
        bad_ = 0;
        // Equality makes a streak report once, at its third check and not at the fourth. An angle
        // of 90 touches neither counter, so good, good, 90, good still completes a streak.
        if (++good_ == kStreak) {
            channel_->wrong.store(false);
            queueReport();
        }
    } else if (angle > kBadAbove) {
        good_ = 0;
        if (++bad_ == kStreak) {
            channel_->wrong.store(true);
            queueReport();
        }
    }
}

void TrackWrongWay::queueReport() {
    engine::MainQueue::i().post([weak = std::weak_ptr<Channel>(channel_)] {
        std::shared_ptr<Channel> channel = weak.lock();
        if (!channel || !channel->owner->onReport) return;
        // Copied so that the callable outlives its own call even if it replaces onReport or
        // destroys the checker.
        ReportCallback callback = channel->owner->onReport;
        callback(channel->wrong.load());
    });
}

}  // namespace game
