/*
 * Maps a regular file read-only or, failing that, copies it into a string, and hands it out under
 * shared ownership. The destructor undoes the mapping, taking its length from the view. The two
 * flags only go from false to true: intact() sets the first, and claimChangeReport() reads it
 * without checking the file itself.
 */
#include "game/state/LoadedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "engine/base/FileUtils.h"

namespace game {

std::shared_ptr<const LoadedText> LoadedText::read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto loaded = std::shared_ptr<LoadedText>(new LoadedText());
    const size_t size = static_cast<size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file takes the copying path below.
    void* mapping = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    if (mapping != MAP_FAILED) {
        loaded->fd_ = fd;
        loaded->mapping_ = mapping;
        loaded->size_ = st.st_size;
        loaded->mtime_ = st.st_mtim;
        loaded->text_ = std::string_view(static_cast<const char*>(mapping), size);
        return loaded;
    }
    ::close(fd);
    std::optional<std::string> copy = engine::FileUtils::readFile(path);
    if (!copy) return nullptr;
    loaded->copy_ = std::move(*copy);
    // The view points into copy_, so it is set only after the move.
    loaded->text_ = loaded->copy_;
    return loaded;
}

LoadedText::~LoadedText() {
    if (mapping_) ::munmap(mapping_, text_.size());
    if (fd_ >= 0) ::close(fd_);
}

bool LoadedText::intact() const {
    if (!mapping_) return true;
    if (changed_.load()) return false;
    struct stat st {};
    const bool same = ::fstat(fd_, &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == mtime_.tv_sec &&
                      st.st_mtim.tv_nsec == mtime_.tv_nsec;
    if (!same) changed_.store(true);
    return same;
}

bool LoadedText::claimChangeReport() const {
    // The exchange runs only once a change is known, so earlier calls do not use up the single
    // report.
    return changed_.load() && !changeReported_.exchange(true);
}

}  // namespace game
