// A profile load, the progression rules and a save, on any "user.plist": the input is the
// profile file, loaded with the shipped catalogue and defaults; every read stays in the range
// its header gives, the rules run for a guest and then for a signed-in player (levels,
// experience, skill points, skills, training counters, morale, coins, ghosts), the profile is
// saved, and the saved file loads back with the same values.

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/platform/IoQueue.h"
#include "fuzz/FuzzSupport.h"
#include "game/state/User.h"

namespace {

using game::User;

// What a load shows of the current character, compared across a save and a load.
struct Shown {
    int level, xp, sp, endur, breath, speed, coins, character;
    float moral;
    bool operator==(const Shown& o) const {
        return level == o.level && xp == o.xp && sp == o.sp && endur == o.endur && breath == o.breath &&
               speed == o.speed && coins == o.coins && character == o.character &&
               (moral == o.moral || (std::isnan(moral) && std::isnan(o.moral)));
    }
};

void print(const char* what, const Shown& s) {
    std::fprintf(
        stderr, "%s: level %d xp %d sp %d endur %d breath %d speed %d coins %d character %d moral %g\n", what,
        s.level, s.xp, s.sp, s.endur, s.breath, s.speed, s.coins, s.character, static_cast<double>(s.moral));
}

Shown checkedReads(User& u) {
    const Shown s{u.getLevel(),     u.getXp(),    u.getSp(),     u.getEndur(true), u.getBreath(true),
                  u.getSpeed(true), u.getCoins(), u.getCharId(), u.getMoral()};
    FUZZ_CHECK(s.level >= 1 && s.level <= User::kMaxLevel);
    FUZZ_CHECK(s.xp >= 0);
    FUZZ_CHECK(s.sp >= 0 && s.sp <= User::kMaxSp);
    for (int skill : {s.endur, s.breath, s.speed}) FUZZ_CHECK(skill >= 0 && skill <= User::kMaxSkill);
    FUZZ_CHECK(s.moral >= 0 && s.moral <= 1);
    FUZZ_CHECK(s.character >= 0);
    const float part = u.getXpPart();
    FUZZ_CHECK(std::isfinite(part) && part >= 0);
    FUZZ_CHECK(std::isfinite(u.calcBreathDur()));
    for (int max : {u.getEndurMax(), u.getBreathMax(), u.getSpeedMax()})
        FUZZ_CHECK(max >= 0 && max <= User::kMaxSkill);
    for (int count : {u.getEndurCount(), u.getBreathCount(), u.getSpeedCount()})
        FUZZ_CHECK(count >= 0 && count <= User::kMaxCount);
    return s;
}

void runRules(User& u) {
    (void)u.addXp(1, 2, false);
    (void)u.addXp(3, 0, true);
    for (int k = 0; k < 3; ++k) {
        (void)u.advanceEndurCount();
        (void)u.advanceBreathCount();
        (void)u.advanceSpeedCount();
    }
    u.incEndur();
    u.incBreath();
    u.incSpeed();
    u.decSp();
    u.incLevel();
    u.addCoins(INT_MAX);
    u.addCoins(INT_MIN);
    u.setMoral(u.getMoral() + 0.3f);
    for (int track = -1; track < 3; ++track) (void)u.getGhostPath(track);
    (void)u.getCompet();
    (void)u.checkStoredCompet();
    (void)u.getCharName();
    (void)u.isCharStyleBought(u.getStyle());
}

void copyAsset(const char* name) {
    std::filesystem::copy_file(std::filesystem::path(FROSTVALE_SOURCE_DIR) / "content/data" / name,
                               fuzz::folder() + "res/data/" + name,
                               std::filesystem::copy_options::overwrite_existing);
}

// Every file of the profile's: the profile, what was kept aside of unreadable ones, temporaries.
void removeProfileFiles() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::folder(), ec)) {
        if (entry.path().filename().string().rfind("user.plist", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    std::filesystem::create_directories(fuzz::folder() + "res/data");
    copyAsset("characters.plist");
    copyAsset("user.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    removeProfileFiles();
    {
        std::ofstream out(fuzz::folder() + "user.plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    User::resetForTests();
    User& guest = *User::i();
    (void)checkedReads(guest);
    runRules(guest);
    (void)checkedReads(guest);

    guest.setToken("fuzz");
    runRules(guest);
    (void)guest.addXp(INT_MAX);
    const Shown before = checkedReads(guest);
    guest.save();

    User::resetForTests();  // waits for the write
    const Shown after = checkedReads(*User::i());
    if (!(after == before)) {
        print("saved", before);
        print("loaded", after);
    }
    FUZZ_CHECK(after == before);
    User::resetForTests();
    return 0;
}
