#include "engine/base/System.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>

namespace engine::sys {
namespace {

int64_t realClock() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

uint32_t realRandom() {
    static std::mutex mutex;  // guards engine
    static std::mt19937 engine(std::random_device{}());
    std::lock_guard<std::mutex> lock(mutex);
    return engine();
}

std::string realFormat(const std::string& format, int64_t seconds) {
    if (format.empty()) return {};
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // strftime gives 0 both for "did not fit" and for an empty result: grow a few times, then
    // settle for the empty string.
    std::string buf(64 + format.size() * 4, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        size_t n = std::strftime(buf.data(), buf.size(), format.c_str(), &local);
        if (n > 0) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 4);
    }
    return {};
}

// The hooks in function-local statics, so that a static object elsewhere may read the clock
// while the program is still starting. Replaced only by tests, before workers start (header).
struct Hooks {
    std::function<int64_t()> clock = realClock;
    std::function<uint32_t()> random = realRandom;
    std::function<std::string(const std::string&, int64_t)> format = realFormat;
};

Hooks& hooks() {
    static Hooks* h = new Hooks;  // never destroyed: workers may read the clock during exit
    return *h;
}

}  // namespace

int64_t nowNanos() {
    return hooks().clock();
}
int64_t nowSeconds() {
    return nowNanos() / 1'000'000'000;
}
uint32_t random32() {
    return hooks().random();
}
std::string formatLocalTime(const std::string& format, int64_t seconds) {
    return hooks().format(format, seconds);
}

void setClock(std::function<int64_t()> nanos) {
    hooks().clock = nanos ? std::move(nanos) : realClock;
}
void setRandom(std::function<uint32_t()> random) {
    hooks().random = random ? std::move(random) : realRandom;
}
void setTimeFormatter(std::function<std::string(const std::string&, int64_t)> formatter) {
    hooks().format = formatter ? std::move(formatter) : realFormat;
}

void resetSystem() {
    hooks() = Hooks();
}

// --- the manual clock and the workers that follow it -----------------------------------------

namespace {

// One lock and two signals for every Sleeper and ManualClock. Never destroyed: a worker may
// still wait while the program exits.
struct Hub {
    std::mutex mutex;
    std::condition_variable wake;      // a wait may end: time moved on, an interrupt, a clock went
    std::condition_variable idle;      // a worker of the manual clock began to wait or went
    ManualClock* installed = nullptr;  // the ManualClock in use, or null
};

Hub& hub() {
    static Hub* h = new Hub;
    return *h;
}

int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ManualClock::ManualClock(int64_t startNanos) : now_(startNanos) {
    setClock([this] { return now_.load(std::memory_order_relaxed); });
    std::lock_guard<std::mutex> lock(hub().mutex);
    hub().installed = this;
}

ManualClock::~ManualClock() {
    setClock(nullptr);
    std::lock_guard<std::mutex> lock(hub().mutex);
    // Owners stop their workers before the clock goes; one that did not gets its waits ended.
    assert(sleepers_.empty() && "a worker still sleeps on a ManualClock that goes");
    for (Sleeper* sleeper : sleepers_) {
        sleeper->clock_ = nullptr;
        sleeper->interrupted_ = true;
    }
    sleepers_.clear();
    if (hub().installed == this) hub().installed = nullptr;
    hub().wake.notify_all();
}

void ManualClock::advance(int64_t nanos) {
    now_.fetch_add(nanos, std::memory_order_relaxed);
    runTurns();
}

void ManualClock::set(int64_t nanos) {
    now_.store(nanos, std::memory_order_relaxed);
    runTurns();
}

void ManualClock::runTurns() {
    std::unique_lock<std::mutex> lock(hub().mutex);
    if (sleepers_.empty()) return;
    advancing_ = true;
    hub().wake.notify_all();
    // Done when every worker waits for a time still to come (an interrupted one is on its way
    // out and counts as running until it goes).
    hub().idle.wait(lock, [this] {
        const int64_t time = now();
        return std::all_of(sleepers_.begin(), sleepers_.end(), [time](const Sleeper* s) {
            return s->state_ == Sleeper::State::Waiting && !s->interrupted_ && s->deadline_ > time;
        });
    });
    advancing_ = false;
}

Sleeper::Sleeper() {
    std::lock_guard<std::mutex> lock(hub().mutex);
    clock_ = hub().installed;
    if (clock_) {
        clock_->sleepers_.push_back(this);
        deadline_ = clock_->now();
    } else {
        deadline_ = steadyNanos();
    }
}

Sleeper::~Sleeper() {
    std::lock_guard<std::mutex> lock(hub().mutex);
    if (!clock_) return;
    auto& list = clock_->sleepers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    hub().idle.notify_all();
}

bool Sleeper::sleepFor(int64_t nanos) {
    Hub& h = hub();
    std::unique_lock<std::mutex> lock(h.mutex);
    if (interrupted_) return false;
    deadline_ += nanos;
    int64_t now = 0;
    if (!clock_) {
        const std::chrono::steady_clock::time_point until(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds(deadline_)));
        h.wake.wait_until(lock, until, [this] { return interrupted_; });
        now = steadyNanos();
    } else {
        state_ = State::Waiting;
        h.idle.notify_all();
        h.wake.wait(lock, [this] {
            return interrupted_ || !clock_ || (clock_->advancing_ && clock_->now() >= deadline_);
        });
        state_ = State::Running;
        now = clock_ ? clock_->now() : deadline_;
    }
    // Late by a whole wait or more (a long jump of the clock, a stopped process, the first wait
    // of a worker that started between two advances): go on from now instead of catching up
    // the missed turns. Decided at the resume, where under a manual clock `now` is the same
    // however early the worker began to wait.
    if (now - deadline_ >= nanos) deadline_ = now;
    return !interrupted_;
}

void Sleeper::interrupt() {
    std::lock_guard<std::mutex> lock(hub().mutex);
    interrupted_ = true;
    hub().wake.notify_all();
}

}  // namespace engine::sys
