#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;  // guards everything below
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
};

LogState& state() {
    static LogState* s = new LogState;  // never destroyed: workers may log during exit
    return *s;
}

// Set while this thread runs the sinks: a sink that logs would otherwise lock the log's
// mutex a second time and hang the thread.
thread_local bool t_inSinks = false;

}  // namespace

void logLine(const std::string& line) {
    if (t_inSinks) {
        std::fprintf(stderr, "%s\n", line.c_str());  // a line logged by a sink: stderr only
        return;
    }
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    t_inSinks = true;
    for (auto& [id, sink] : s.sinks) {
        sink(line);
    }
    t_inSinks = false;
}

void log(const char* format, ...) {
    char stack[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(n) < sizeof stack) {
        va_end(copy);
        logLine(std::string(stack, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<size_t>(n));
    logLine(big);
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(id);
}

void setLogToStderr(bool enabled) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = enabled;
}

// Registered in the body, not the initialiser list: by then mutex_ and lines_ exist, so a line
// logged by another thread at once finds them constructed.
LogCapture::LogCapture() {
    sinkId_ = addLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    removeLogSink(sinkId_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

int LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace engine
