#pragma once
// Files: search paths, full-path resolution, whole-file reads, the writable directory and
// atomic replacement of files. Singleton through i(). The members (asset root, search paths,
// writable path) belong to the main thread; the static calls (existence checks, reads, atomic
// writes) may run on any thread: they touch no shared state but the atomic fault hook.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& i();

    /// The folder that relative names are resolved against first (the asset root); set by the
    /// platform at start. A '/' is added when missing; empty means the working folder.
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return assetRoot_; }

    /// Appends a search path after the existing ones (relative paths are taken under the asset
    /// root); a '/' is added when missing. Duplicates are kept.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    /// Replaces every search path, as addSearchPath would add each in turn.
    void setSearchPaths(const std::vector<std::string>& paths);

    /// The full path of a regular file: name itself when absolute and existing, else the first
    /// existing candidate of asset root + name, then each search path + name in order (an
    /// absolute search path as it stands, a relative one under the asset root). Empty when
    /// none exists; logs nothing.
    ///
    /// The path found for a relative name is remembered, so asking again costs no file system
    /// call (a texture asked for every few frames would otherwise pay a `stat` per candidate
    /// each time). Assets do not move while the game runs: a file removed after it was found
    /// keeps its path (reading it then fails), and one added to an earlier candidate later is
    /// not seen, until the asset root or the search paths change or purgeCachedFullPaths()
    /// runs. Names not found are not remembered (a file that appears later is found), nor are
    /// absolute names (the writable folder's files come and go).
    std::string fullPathForFilename(const std::string& name) const;
    /// Forgets every remembered path (after files under the asset root were moved).
    void purgeCachedFullPaths();

    /// True when path names an existing regular file (after symbolic links).
    static bool isFileExist(const std::string& path);
    /// True when path names an existing folder (after symbolic links).
    static bool isDirectoryExist(const std::string& path);
    /// Creates the folder and its parents. False (and one log line) on failure.
    static bool createDirectories(const std::string& path);
    /// True when a file can be made in the folder (it exists, or can be created, and takes a
    /// new file: a probe file is made there and removed again). The probes that killed
    /// processes left there are removed first, as removeStaleTemporaries does (and logs).
    /// Logs nothing else but what createDirectories logs.
    static bool canWriteInto(const std::string& folder);

    /// The whole content of the regular file at path (full path), or nothing when it is missing,
    /// not a regular file or cannot be read. Logs nothing: callers say what was missing.
    static std::optional<std::string> readFile(const std::string& path);

    /// The folder where the game may write, ending with '/'. Desktop default:
    /// $XDG_DATA_HOME/frostvale/ when XDG_DATA_HOME is an absolute path, else
    /// $HOME/.local/share/frostvale/ (/tmp/.local/share/frostvale/ without HOME). Chosen on the
    /// first call (the environment is read then, not later) and created when missing; a folder
    /// that cannot be created is logged and its path still returned.
    std::string writablePath();
    /// Uses dir instead (the platform's folder, or a test's). An empty dir forgets the choice:
    /// the next writablePath() reads the environment again.
    void setWritablePath(const std::string& dir);

    /// Replaces the file at path with data atomically: writes a temporary file in the same
    /// folder ("<path>.tmp.<process id>.<serial>", a name taken by nothing: when something lies
    /// there already, the next serial is tried), flushes it to disk, renames it over path and
    /// flushes the folder. On any failure the old file is untouched, the temporary file is
    /// removed, one "[EE] Can't write <path>: <reason>" line is logged and false is returned. A
    /// new file gets mode 0644 (less the umask). Any thread; two concurrent writes of one path
    /// leave one of the two contents.
    [[nodiscard]] static bool writeFileAtomically(const std::string& path, const std::string& data);

    /// Removes the temporary files that interrupted writeFileAtomically(path, ...) calls left
    /// in path's folder (a killed process never removes its own): those named for a process
    /// that no longer runs, and those named for this one that it is not writing now (an earlier
    /// process of the same id left them). Files of other running processes and every other
    /// name are left alone. Returns how many were removed; logs one "[II]" line when any were
    /// and one "[EE]" line for each that could not be. Any thread, at any time; the game calls
    /// it when it first reads each file it saves.
    static int removeStaleTemporaries(const std::string& path);

    /// For tests: the serial of the next temporary name of writeFileAtomically.
    static void setTemporarySerialForTests(unsigned serial);

    /// For tests: from now on atomic writes fail after this many bytes of data (as a full disk
    /// would, with ENOSPC); data no longer than that is still written. nullopt restores normal
    /// writing.
    static void setWriteFaultForTests(std::optional<size_t> failAfterBytes);

private:
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    // Relative name -> the full path found for it; emptied whenever a candidate folder changes.
    mutable std::unordered_map<std::string, std::string> fullPaths_;
};

}  // namespace engine
