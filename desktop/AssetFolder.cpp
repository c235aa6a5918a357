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

bool AssetFolder::use(const std::string& resDir, std::string* error) {
    std::error_code ec;
    const fs::path res = fs::absolute(resDir, ec).lexically_normal();
    if (ec || !fs::is_directory(res, ec)) {
        *error = "no runtime folder at " + resDir;
        return false;
    }
    // "/a/res/" normalises to "/a/res/" with an empty file name; take the last real part.
    fs::path named = res;
    if (named.filename().empty()) named = named.parent_path();
    if (named.filename() == "res") {
        root_ = named.parent_path().string() + "/";
    } else {
        const std::optional<std::string> folder = makeTempFolder("frostvale-assets");
        if (!folder) {
            *error = "can't make a folder for the link to " + resDir;
            return false;
        }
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
