#pragma once
// Files: search paths, full-path resolution, whole-file reads, the writable directory and
// atomic replacement of files. Singleton through i(); main thread for the search paths, any
// thread for reads and atomic writes (they touch no shared state but the fault hook).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& i();

    /// The folder that relative names are resolved against first (the asset root); set by the
    /// platform at start. Ends with '/'.
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return assetRoot_; }

    /// Appends a search path (relative paths are taken under the asset root), after the existing ones.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& paths);

    /// The full path of name: itself when absolute and existing, else the first existing
    /// candidate of asset root, then each search path in order. Empty when none exists.
    std::string fullPathForFilename(const std::string& name) const;

    static bool isFileExist(const std::string& path);
    static bool isDirectoryExist(const std::string& path);
    /// Creates the folder and its parents. False (and one log line) on failure.
    static bool createDirectories(const std::string& path);

    /// The whole content of the file at path (full path), or nothing when it cannot be read.
    static std::optional<std::string> readFile(const std::string& path);

    /// The folder where the game may write, ending with '/'. Desktop default:
    /// $XDG_DATA_HOME/frostvale/ or ~/.local/share/frostvale/. Created on first use.
    std::string writablePath();
    void setWritablePath(const std::string& dir);

    /// Replaces the file at path with data atomically: writes a temporary file in the same
    /// folder, flushes it to disk, renames it over path and flushes the folder. On any failure
    /// the old file is untouched, the temporary file is removed, one line is logged and false
    /// is returned.
    [[nodiscard]] static bool writeFileAtomically(const std::string& path, const std::string& data);

    /// For tests: the next atomic writes fail after this many bytes (as a full disk would).
    /// nullopt restores normal writing.
    static void setWriteFaultForTests(std::optional<size_t> failAfterBytes);

private:
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
