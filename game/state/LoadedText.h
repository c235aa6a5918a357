#pragma once
// The text of a file as it was when it was loaded, kept for later reads without reading the
// file again: the profile's deferred ghosts are taken from it on first use, and saves copy
// the ghosts that were never read back out of it.
//
// Where the system allows it the file is mapped rather than copied (a copy of a large profile
// costs more than parsing the rest of it). A mapping shows what is in the file now, so it is
// only as good as the file: the profile's own saves replace "user.plist" by renaming a new
// file over it, which leaves the mapped one as it was, but another program may write into the
// file in place. intact() notices that (the file's size or modification time is no longer what
// it was at load) and from then on the text must not be used: a file cut shorter faults on
// reading past its new end, and a rewritten one holds other bytes. Check intact() before
// reading from text() and again after copying out of it. A copy (mapping failed) is always
// intact.
//
// Immutable once read, and shared: the main thread and the I/O worker may call every const
// member at once. The mapping is released with the last owner.

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace game {

class LoadedText {
public:
    /// The text of the regular file at path, or null when it cannot be opened, is not a
    /// regular file or cannot be read. Logs nothing.
    static std::shared_ptr<const LoadedText> read(const std::string& path);

    ~LoadedText();
    LoadedText(const LoadedText&) = delete;
    LoadedText& operator=(const LoadedText&) = delete;

    std::string_view text() const { return text_; }

    /// False once the mapped file has been changed in place (size or modification time not as
    /// at load), and for ever after, even if the file is changed back. Any thread.
    bool intact() const;
    /// True for exactly one caller after intact() has first returned false, so that the change
    /// is reported once however many threads and saves meet it. Any thread.
    bool claimChangeReport() const;

private:
    LoadedText() = default;

    std::string_view text_;                            // the mapping or copy_
    std::string copy_;                                 // the text when it is not mapped
    void* mapping_ = nullptr;                          // the mapping, or null
    int fd_ = -1;                                      // the mapped file, kept open to check it
    off_t size_ = 0;                                   // the mapped file's size at load
    timespec mtime_{};                                 // and its modification time
    mutable std::atomic<bool> changed_{false};         // intact() has seen a change
    mutable std::atomic<bool> changeReported_{false};  // claimChangeReport() has said yes
};

}  // namespace game
