#include "engine/base/System.h"

#include <chrono>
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

ManualClock::ManualClock(int64_t startNanos) : now_(startNanos) {
    setClock([this] { return now_.load(std::memory_order_relaxed); });
}

ManualClock::~ManualClock() {
    setClock(nullptr);
}

}  // namespace engine::sys
