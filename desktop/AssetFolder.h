#pragma once
// Where the programs find the game's runtime files. The game names its files "res/data/...",
// and its launch adds the search path "res", so the asset root is the folder that contains
// the runtime folder, which must be called "res". A runtime folder of another name is reached
// through a private folder holding a link named "res" to it. Main thread only.

#include <string>
#include <vector>

namespace desktop {

class AssetFolder {
public:
    AssetFolder() = default;
    /// Removes the private folder, if one was made.
    ~AssetFolder();
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    /// Makes resDir (a runtime folder) the game's assets: sets FileUtils' asset root. False,
    /// with the reason in *error, when resDir is not a folder, lacks one of the required
    /// files (names under the asset root, "res/..."), or the link cannot be made.
    [[nodiscard]] bool use(const std::string& resDir, std::string* error,
                           const std::vector<std::string>& required = {});
    /// The asset root chosen by use() (ends with '/').
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string linkFolder_;  // the private folder holding the "res" link, or empty
};

}  // namespace desktop
