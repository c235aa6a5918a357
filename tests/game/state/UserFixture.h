#pragma once
// A fresh profile over files of the test's own: a temporary folder with a writable folder and
// an asset root holding a small character catalogue and physics defaults. Server pushes are
// recorded instead of sent. Every test starts with a freshly loaded User and leaves no worker
// task behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/System.h"
#include "engine/platform/IoQueue.h"
#include "game/state/ProfileSync.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace usertest {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

/// One push the profile made, with the current character as it was at that moment.
struct Push {
    std::string call;  // "char", "track" or "coins"
    int arg = 0;       // track index or coin delta; 0 for "char"
    // For "char": what the upload reads from the profile at the time of the call.
    int charId = 0, endur = 0, breath = 0, speed = 0, xp = 0, level = 0, sp = 0;
    float moral = 0.0f;
};

class RecordingSync final : public ProfileSync {
public:
    explicit RecordingSync(std::vector<Push>& pushes) : pushes_(pushes) {}
    void updateCurrentCharDataOnServer() override {
        User& u = *User::i();
        Push p{"char"};
        p.charId = u.getCharId();
        p.endur = u.getEndur(true);
        p.breath = u.getBreath(true);
        p.speed = u.getSpeed(true);
        p.moral = u.getMoral();
        p.xp = u.getXp();
        p.level = u.getLevel();
        p.sp = u.getSp();
        pushes_.push_back(p);
    }
    void attachTrackToUser(int trackIndex) override { pushes_.push_back(Push{"track", trackIndex}); }
    void addUserCoins(int delta) override { pushes_.push_back(Push{"coins", delta}); }

private:
    std::vector<Push>& pushes_;
};

inline ValueMap catalogueEntry(const char* name, int level, int endur, int breath, int speed, int max,
                               float moral) {
    ValueMap e;
    if (name) e["name"] = Value(name);
    e["level"] = Value(level);
    e["endur"] = Value(endur);
    e["breath"] = Value(breath);
    e["speed"] = Value(speed);
    e["endurMax"] = Value(max);
    e["breathMax"] = Value(max - 1);
    e["speedMax"] = Value(max - 2);
    e["endur_count"] = Value(1);
    e["breath_count"] = Value(2);
    e["speed_count"] = Value(3);
    e["moral"] = Value(moral);
    return e;
}

/// Character 0 "Anna" (level 0, endur 3, breath 2, speed 4, caps 10/9/8, counters 1/2/3,
/// morale 0.5); character 1 without a name (level 2, 1/1/1, caps 5/4/3, morale 0.25);
/// element 2 is not a map.
inline ValueMap fixtureCatalogue() {
    ValueVector list;
    list.emplace_back(catalogueEntry("Anna", 0, 3, 2, 4, 10, 0.5f));
    list.emplace_back(catalogueEntry(nullptr, 2, 1, 1, 1, 5, 0.25f));
    list.emplace_back(Value("not a character"));
    ValueMap catalogue;
    catalogue["list"] = Value(std::move(list));
    return catalogue;
}

class UserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        ASSERT_FALSE(dir_.path().empty());
        writable_ = dir_.file("writable/");
        assets_ = dir_.file("assets/");
        std::filesystem::create_directories(writable_);
        std::filesystem::create_directories(assets_ + "res/data");
        engine::FileUtils::i().setWritablePath(writable_);
        assetRoot_.emplace(assets_);
        writeCatalogue(fixtureCatalogue());
        ValueMap simulator;
        simulator["speed_forw_max"] = Value(500.0);
        simulator["force_max"] = Value(150);
        ValueMap defaults;
        defaults["simulator"] = Value(std::move(simulator));
        writeAsset("res/data/user.plist", defaults);
        ProfileSync::install(std::make_unique<RecordingSync>(pushes_));
        User::resetForTests();
    }

    void TearDown() override {
        User::resetForTests();  // waits for every queued write
        ProfileSync::install(nullptr);
        engine::FileUtils::setWriteFaultForTests(std::nullopt);
        engine::sys::resetSystem();
        clock_.reset();
        assetRoot_.reset();
        // The writable path stays on the removed folder: never the real home.
    }

    void writeAsset(const std::string& name, const ValueMap& map) {
        ASSERT_TRUE(engine::plist::writeFile(Value(map), assets_ + name));
    }
    void writeCatalogue(const ValueMap& catalogue) { writeAsset("res/data/characters.plist", catalogue); }

    /// Loads the profile again from the files, as the next start of the game would.
    User& reload() {
        User::resetForTests();
        return *User::i();
    }
    /// Waits until every save so far is on disk.
    static void waitForSaves() { engine::IoQueue::i().waitIdle(); }

    std::string profilePath() const { return writable_ + "user.plist"; }
    bool profileExists() const { return engine::FileUtils::isFileExist(profilePath()); }
    /// The profile as it is on disk (after waiting for the worker).
    ValueMap profileOnDisk() {
        waitForSaves();
        auto text = engine::FileUtils::readFile(profilePath());
        if (!text) return {};
        auto map = engine::plist::parseMap(*text, profilePath());
        return map ? *map : ValueMap();
    }
    static void writeText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Names in the writable folder, sorted.
    std::vector<std::string> writableFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(writable_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// A clock at 2026-12-23 05:30:00 UTC and a formatter that formats it in UTC, so the
    /// names of kept files ("...-20261223-053000") do not depend on the machine's time zone.
    void fixTime() {
        clock_ = std::make_unique<engine::sys::ManualClock>(1'798'003'800LL * 1'000'000'000);
        engine::sys::setTimeFormatter([](const std::string& format, int64_t seconds) {
            std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            ::gmtime_r(&t, &tm);
            char buf[64];
            return std::string(buf, std::strftime(buf, sizeof buf, format.c_str(), &tm));
        });
    }

    /// Makes the player signed in (saved) and forgets the pushes so far.
    void signIn() {
        User::i()->setToken("token-1");
        pushes_.clear();
    }
    int pushCount(const std::string& call) const {
        int n = 0;
        for (const Push& p : pushes_) n += p.call == call;
        return n;
    }

    testsupport::TempDir dir_{false};
    std::string writable_, assets_;
    std::vector<Push> pushes_;
    engine::LogCapture log_;
    std::unique_ptr<engine::sys::ManualClock> clock_;  // set by fixTime()

private:
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

}  // namespace usertest
