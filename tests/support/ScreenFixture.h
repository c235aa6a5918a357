#pragma once
// A screen of the game over the built runtime folder res/ (its layouts and pictures), on a
// headless director, with a fresh profile in a writable folder of the test's own.
//
//   class MyScreenTest : public testsupport::ScreenFixture {};
//   TEST_F(MyScreenTest, ...) { auto* s = MyScene::create(); ... run_.runFrames(1); }

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string res = FROSTVALE_RES_DIR;
        assets_.emplace(res.substr(0, res.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::FileUtils::i().setWritablePath(home_.path());
        engine::LayoutLoader::i().purgeCache();
        game::User::resetForTests();
    }
    void TearDown() override {
        run_.runFrames(1);  // the pool drains while the director lives
        game::User::resetForTests();
        game::Sound::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        assets_.reset();
    }

    TempDir home_;
    Headless run_;

private:
    std::optional<AssetRootScope> assets_;
};

}  // namespace testsupport
