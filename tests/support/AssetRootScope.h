#pragma once
// Points FileUtils at a test's own asset root with no search paths, and puts back the root and
// search paths it found when it goes, so that one fixture's files never leak into the next.
//
//   std::optional<testsupport::AssetRootScope> assets_;
//   void SetUp() override { assets_.emplace(dir_.path()); }
//   void TearDown() override { assets_.reset(); }

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"

namespace testsupport {

class AssetRootScope {
public:
    explicit AssetRootScope(const std::string& root)
        : savedRoot_(engine::FileUtils::i().assetRoot()), savedPaths_(engine::FileUtils::i().searchPaths()) {
        engine::FileUtils::i().setAssetRoot(root);
        engine::FileUtils::i().setSearchPaths({});
    }
    ~AssetRootScope() {
        engine::FileUtils::i().setAssetRoot(savedRoot_);
        engine::FileUtils::i().setSearchPaths(savedPaths_);
    }
    AssetRootScope(const AssetRootScope&) = delete;
    AssetRootScope& operator=(const AssetRootScope&) = delete;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

}  // namespace testsupport
