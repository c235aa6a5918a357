#pragma once
// The engine's log: one line per call, to stderr (unless switched off) and to every installed
// sink. Thread-safe: any thread may log. Sinks are called under the log's lock, one line at a
// time, in the order they were added; a line logged from inside a sink goes to stderr only.
// A sink must not add or remove sinks. Lines are never secret: callers leave out passwords and
// tokens.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Writes one printf-formatted line (no trailing newline needed; any length).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one line as it stands.
void logLine(const std::string& line);

/// A receiver of log lines; called on the thread that logs.
using LogSink = std::function<void(const std::string& line)>;
/// Adds a sink; returns its id for removeLogSink. Lines logged after the call reach it.
int addLogSink(LogSink sink);
/// Removes a sink; once it returns, the sink is not running and will not be called again.
/// Unknown ids are ignored.
void removeLogSink(int id);
/// Turns the default stderr sink on or off (tests and the driver switch it off).
void setLogToStderr(bool enabled);

/// Collects every line logged while it lives, from any thread. For tests and the headless
/// driver. Its accessors may be called from any thread.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line captured so far, oldest first.
    std::vector<std::string> lines() const;
    /// True when some captured line contains text.
    bool contains(const std::string& text) const;
    /// How many captured lines contain text.
    int count(const std::string& text) const;
    /// Forgets the lines captured so far.
    void clear();

private:
    int sinkId_ = 0;
    mutable std::mutex mutex_;  // guards lines_: sinks may run on any thread
    std::vector<std::string> lines_;
};

}  // namespace engine
