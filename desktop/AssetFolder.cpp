/*
 * Makes a given runtime folder usable as the res folder under the engine's asset root. After the
 * checks, a folder already named res is used through its parent; another gets a symlink named res
 * in a temporary folder. The asset root is set only once all steps succeed, and the destructor
 * removes the temporary folder.
 */
#include "desktop/AssetFolder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "desktop/TempFolder.h"
#include "engine/base/FileUtils.h"

namespace fs = std::filesystem;

namespace desktop {

AssetFolder::~AssetFolder() {
    if (!linkFolder_.empty()) removeFolder(linkFolder_);
}

bool AssetFolder::use(const std::string& resDir, std::string* error,
                      const std::vector<std::string>& required) {
    std::error_code ec;
    // Absolute, because a relative symlink target would be resolved from the link's own folder.
    const fs::path res = fs::absolute(resDir, ec).lexically_normal();
    if (ec || !fs::is_directory(res, ec)) {
        *error = "no runtime folder at " + resDir;
        return false;
    }
    for (const std::string& name : required) {
        // Names are under the asset root: "res/x" is resDir/x.
        const std::string inRes = name.rfind("res/", 0) == 0 ? name.substr(4) : name;
        if (!fs::is_regular_file(res / inRes, ec)) {
            *error = "the runtime folder " + resDir + " lacks the game's files (no " + inRes +
                     "); build the content (make build) or name the build's res/ folder";
            return false;
        }
    }
    // "/a/res/" normalises to "/a/res/" with an empty file name; take the last real part.
    fs::path named = res;
    if (named.filename().empty()) named = named.parent_path();
    if (named.filename() == "res") {
        // For /a/res the root is /a/, so res/x is found at /a/res/x.
        root_ = named.parent_path().string() + "/";
    } else {
        const std::optional<std::string> folder = makeTempFolder("frostvale-assets");
        if (!folder) {
            *error = "can't make a folder for the link to " + resDir;
            return false;
        }
        // Stored before linking, so the destructor removes the folder even if the link fails.
        linkFolder_ = *folder;
        fs::create_directory_symlink(named, fs::path(*folder) / "res", ec);
        if (ec) {
            *error = "can't link " + resDir + ": " + ec.message();
            return false;
        }
        root_ = *folder + "/";
    }
    engine::FileUtils::i().setAssetRoot(root_);
    return true;
}

}  // namespace desktop
