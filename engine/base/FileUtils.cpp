#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"

namespace engine {
namespace {

// Test-only fault: bytes after which writes fail; -1 when off.
std::atomic<long long> g_writeFaultAfter{-1};

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool writeAll(int fd, const std::string& data) {
    size_t limit = data.size();
    long long fault = g_writeFaultAfter.load();
    bool failing = fault >= 0 && static_cast<size_t>(fault) < limit;
    if (failing) limit = static_cast<size_t>(fault);
    size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, data.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (failing) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Serial of the next temporary name; with the process id it makes the name unique within
// this run of the program.
std::atomic<unsigned> g_tempSerial{0};

std::string tempPrefix(const std::string& path) {
    return path + ".tmp.";
}

std::string tempNameBeside(const std::string& path) {
    return tempPrefix(path) + std::to_string(::getpid()) + "." + std::to_string(g_tempSerial++);
}

// The process id in a temporary name's tail "<pid>.<serial>", or nothing when the tail is not
// of that form (a name of something else that begins the same way).
std::optional<pid_t> tempNameProcess(std::string_view tail) {
    const size_t dot = tail.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == tail.size()) return std::nullopt;
    auto digitsOnly = [](std::string_view s) { return s.find_first_not_of("0123456789") == s.npos; };
    if (!digitsOnly(tail.substr(0, dot)) || !digitsOnly(tail.substr(dot + 1))) return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(tail.data(), tail.data() + dot, pid);
    if (ec != std::errc() || end != tail.data() + dot || pid <= 0) return std::nullopt;
    return pid;
}

// Whether a process of that id runs: one we may not signal (another user's) runs too.
bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The temporary files this process is writing now: removeStaleTemporaries leaves them alone.
// A name is entered before its file is made and taken out once the file is renamed or
// removed. Never destroyed: the I/O worker may still write while the process exits.
struct InFlight {
    std::mutex mutex;
    std::set<std::string> names;  // guarded by mutex

    static InFlight& i() {
        static auto* inFlight = new InFlight;
        return *inFlight;
    }
    void enter(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        names.insert(name);
    }
    void leave(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        names.erase(name);
    }
    bool has(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        return names.count(name) > 0;
    }
};

// Opens a new temporary file beside path, trying the next name while one is taken; the name
// is in flight while the result is open (>= 0).
int openFreshTemporary(const std::string& path, std::string& temp) {
    for (;;) {
        temp = tempNameBeside(path);
        InFlight::i().enter(temp);
        // O_EXCL: never write through something already lying at the temporary name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        const int error = errno;
        InFlight::i().leave(temp);
        errno = error;
        // Each taken name is another file of the folder and serials do not repeat: this ends.
        if (error != EEXIST) return fd;
    }
}

// Takes the temporary name out of flight when the write is over, whichever way.
struct LeaveFlight {
    const std::string& temp;
    ~LeaveFlight() { InFlight::i().leave(temp); }
};

}  // namespace

FileUtils& FileUtils::i() {
    return Singleton<FileUtils>::get();
}

void FileUtils::setAssetRoot(const std::string& dir) {
    assetRoot_ = withSlash(dir);
    purgeCachedFullPaths();
}

void FileUtils::addSearchPath(const std::string& path) {
    // An appended path only adds later candidates: every remembered path stays the first found.
    searchPaths_.push_back(withSlash(path));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) addSearchPath(p);
    purgeCachedFullPaths();
}

void FileUtils::purgeCachedFullPaths() {
    fullPaths_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name[0] == '/') return isFileExist(name) ? name : std::string();
    if (auto known = fullPaths_.find(name); known != fullPaths_.end()) return known->second;
    std::string candidate = assetRoot_ + name;
    bool found = isFileExist(candidate);
    for (auto dir = searchPaths_.begin(); !found && dir != searchPaths_.end(); ++dir) {
        candidate.clear();
        if ((*dir)[0] != '/') candidate += assetRoot_;
        candidate += *dir;
        candidate += name;
        found = isFileExist(candidate);
    }
    if (!found) return {};
    fullPaths_.emplace(name, candidate);
    return candidate;
}

bool FileUtils::isFileExist(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec && !isDirectoryExist(path)) {
        log("[EE] Can't create folder %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::canWriteInto(const std::string& folder) {
    if (!isDirectoryExist(folder) && !createDirectories(folder)) return false;
    const std::string probeName = withSlash(folder) + ".write-probe";
    (void)removeStaleTemporaries(probeName);  // what a killed probe left behind
    std::string probe;
    const int fd = openFreshTemporary(probeName, probe);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    char probe[4096];  // past the known size: growing the whole buffer for a last empty read would copy it
    for (;;) {
        const bool beyond = done == data.size();
        ssize_t n =
            beyond ? ::read(fd, probe, sizeof probe) : ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (beyond) {
            data.append(probe, static_cast<size_t>(n));  // the file grew while it was read
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    return data;
}

std::string FileUtils::writablePath() {
    if (writablePath_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && xdg[0] == '/') {  // a relative XDG_DATA_HOME is invalid and ignored
            writablePath_ = withSlash(xdg) + "frostvale/";
        } else {
            writablePath_ = withSlash(home && *home ? home : "/tmp") + ".local/share/frostvale/";
        }
    }
    if (!isDirectoryExist(writablePath_)) (void)createDirectories(writablePath_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    std::string temp;
    int fd = openFreshTemporary(path, temp);
    if (fd < 0) {
        log("[EE] Can't write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const LeaveFlight leave{temp};
    int savedErrno = 0;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        savedErrno = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log("[EE] Can't write %s: %s", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);  // makes the rename itself durable
        ::close(dirFd);
    }
    return true;
}

int FileUtils::removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path full(path);
    const std::string fileName = full.filename().string();
    const std::string prefix = tempPrefix(fileName);
    const pid_t self = ::getpid();
    std::error_code ec;
    std::filesystem::directory_iterator it(full.has_parent_path() ? full.parent_path() : ".", ec);
    int removed = 0;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::optional<pid_t> pid = tempNameProcess(std::string_view(name).substr(prefix.size()));
        std::error_code statError;
        if (!pid || !it->is_regular_file(statError)) continue;
        // Spelt as writeFileAtomically(path, ...) spells its temporary names.
        const std::string temp = path + name.substr(fileName.size());
        if (*pid == self ? InFlight::i().has(temp) : processRuns(*pid)) continue;
        if (::unlink(temp.c_str()) == 0) {
            ++removed;
        } else if (errno != ENOENT) {  // gone meanwhile: a write of ours that just finished
            log("[EE] Can't remove %s: %s", temp.c_str(), std::strerror(errno));
        }
    }
    if (removed > 0) {
        log("[II] Removed %d temporary file%s of interrupted saves of %s", removed, removed == 1 ? "" : "s",
            path.c_str());
    }
    return removed;
}

void FileUtils::setTemporarySerialForTests(unsigned serial) {
    g_tempSerial = serial;
}

void FileUtils::setWriteFaultForTests(std::optional<size_t> failAfterBytes) {
    g_writeFaultAfter = failAfterBytes ? static_cast<long long>(*failAfterBytes) : -1;
}

}  // namespace engine
