#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

std::string tempNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

FileUtils& FileUtils::i() {
    return Singleton<FileUtils>::get();
}

void FileUtils::setAssetRoot(const std::string& dir) {
    assetRoot_ = withSlash(dir);
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(withSlash(path));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name[0] == '/') return isFileExist(name) ? name : std::string();
    std::string candidate = assetRoot_ + name;
    if (isFileExist(candidate)) return candidate;
    for (const auto& dir : searchPaths_) {
        candidate.clear();
        if (dir[0] != '/') candidate += assetRoot_;
        candidate += dir;
        candidate += name;
        if (isFileExist(candidate)) return candidate;
    }
    return {};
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
    const std::string temp = tempNameBeside(path);
    // O_EXCL: never write through something already lying at the temporary name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("[EE] Can't write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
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

void FileUtils::setWriteFaultForTests(std::optional<size_t> failAfterBytes) {
    g_writeFaultAfter = failAfterBytes ? static_cast<long long>(*failAfterBytes) : -1;
}

}  // namespace engine
