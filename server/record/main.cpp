// frostvale-record-runs: races every track of the catalogue with the driver's autopilot and
// writes the runs as the game would upload them (race time, misses, coins, the recorded
// ghost), in the runs file that seeds a new server and feeds the server's tests.
//
//   frostvale-record-runs OUT.json [RUNS_PER_TRACK]
//
// Each run of a track starts the game's random source from another seed, so the ranges' wind
// differs and so do the misses and times. Deterministic: the same build writes the same file.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/app/Navigator.h"
#include "game/race/GhostManager.h"
#include "game/race/TrackScene.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "server/Seed.h"
#include "tools/sim/Driver.h"

namespace {

// The race as the driver's flow tests run it: the autopilot to each range, the range's
// scripted player, on with the race, to the result.
const char* const kStage = "wait nodeFireCtrl 7200\nseries\ntap butResume\n";

bool runScript(sim::Driver& driver, const std::string& script) {
    std::istringstream in(script);
    if (driver.runScript(in) == 0) return true;
    std::fprintf(stderr, "frostvale-record-runs: %s\n", driver.error().c_str());
    return false;
}

// What the game sends for the race just finished (the upload's rules for time and misses).
server::RecordedRun finishedRun(int trackId) {
    const game::Game& game = *game::Game::i();
    server::RecordedRun run;
    run.trackId = trackId;
    const int64_t seconds = game.getDuration() / 1'000'000'000;
    run.raceSeconds = static_cast<int>(seconds % 60 + (seconds / 60) % 60 * 60);
    for (size_t stage = 0; stage < 5; ++stage)
        run.misses[stage] = stage < game.shootResults.size() ? std::max(0, 5 - game.shootResults[stage]) : 5;
    run.golds = game.coins;
    run.ghost = game::GhostManager::i()->getRecording().asJsonString();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: frostvale-record-runs OUT.json [RUNS_PER_TRACK]\n");
        return 2;
    }
    const int perTrack = argc == 3 ? std::atoi(argv[2]) : 2;
    if (perTrack < 1 || perTrack > 20) {
        std::fprintf(stderr, "frostvale-record-runs: 1 to 20 runs per track\n");
        return 2;
    }
    std::vector<server::RecordedRun> runs;
    {
        sim::Driver::Options options;
        options.echoLog = false;
        sim::Driver driver(options);
        if (!driver.ready() || !driver.launch()) {
            std::fprintf(stderr, "frostvale-record-runs: %s\n", driver.error().c_str());
            return 1;
        }
        const engine::ValueVector* list = game::Database::i()->trackList();
        if (!list) return 1;
        for (const engine::Value& entry : *list) {
            const engine::ValueMap& track = entry.asValueMap();
            const auto id = track.find("id_server");
            if (id == track.end()) continue;
            for (int k = 0; k < perTrack; ++k) {
                if (!runScript(driver, "seed " + std::to_string(k + 1) + "\n")) return 1;
                game::TrackScene* scene = game::TrackScene::create(true, track, -1);
                if (!scene) return 1;
                game::Navigator::i()->push(scene, game::Navigator::Animation::CrossFade);
                if (!runScript(driver, std::string("frames 230\nautopilot on\n") + kStage + kStage + kStage +
                                           "wait nodePane/txtPlaceVal 7200\nautopilot off\n"))
                    return 1;
                runs.push_back(finishedRun(id->second.asInt()));
                if (!runScript(driver, "tap nodePane/butQuit\nframes 30\n")) return 1;
            }
        }
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << server::runsText(runs);
    if (!out.flush()) {
        std::fprintf(stderr, "frostvale-record-runs: can't write %s\n", argv[1]);
        return 1;
    }
    std::printf("frostvale-record-runs: %zu runs in %s\n", runs.size(), argv[1]);
    return 0;
}
