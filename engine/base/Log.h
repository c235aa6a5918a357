#pragma once
// The engine's log: one line per call, to every installed sink (stderr by default).
// Thread-safe: any thread may log; sinks are called under the log's lock, in order.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Writes one printf-formatted line (no trailing newline needed).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one line as it stands.
void logLine(const std::string& line);

/// A receiver of log lines. Returns an id for removeLogSink.
using LogSink = std::function<void(const std::string& line)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
/// Turns the default stderr sink on or off (tests and the driver switch it off).
void setLogToStderr(bool enabled);

/// Collects every line logged while it lives. For tests and the headless driver.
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
    int sinkId_;
    mutable std::mutex mutex_;  // guards lines_: sinks may run on any thread
    std::vector<std::string> lines_;
};

}  // namespace engine
