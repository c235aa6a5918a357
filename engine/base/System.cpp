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
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[256];
    size_t n = std::strftime(buf, sizeof buf, format.c_str(), &local);
    return std::string(buf, n);
}

// Replaced only by tests, before workers start (see header).
std::function<int64_t()> g_clock = realClock;
std::function<uint32_t()> g_random = realRandom;
std::function<std::string(const std::string&, int64_t)> g_format = realFormat;

}  // namespace

int64_t nowNanos() { return g_clock(); }
int64_t nowSeconds() { return nowNanos() / 1'000'000'000; }
uint32_t random32() { return g_random(); }
std::string formatLocalTime(const std::string& format, int64_t seconds) { return g_format(format, seconds); }

void setClock(std::function<int64_t()> nanos) { g_clock = nanos ? std::move(nanos) : realClock; }
void setRandom(std::function<uint32_t()> random) { g_random = random ? std::move(random) : realRandom; }
void setTimeFormatter(std::function<std::string(const std::string&, int64_t)> formatter) {
    g_format = formatter ? std::move(formatter) : realFormat;
}

void resetSystem() {
    g_clock = realClock;
    g_random = realRandom;
    g_format = realFormat;
}

ManualClock::ManualClock(int64_t startNanos) : now_(startNanos) {
    setClock([this] { return now_; });
}

ManualClock::~ManualClock() { setClock(nullptr); }

}  // namespace engine::sys
