#pragma once
// Checks an uploaded run against its course: the recorded ghost must agree with the course
// and with the race time the player claims. A run that fails is stored with the reason and
// left out of places, ratings and ghost downloads. The rules (docs/server.md):
//   - the ghost is a JSON array of 2 to kMaxSamples samples of finite numbers;
//   - its sample count agrees with the race time: the recording takes 7 samples a second from
//     the countdown (kCountdown seconds) to the finish, and the clock holds the skiing and
//     shooting time plus 12 s per missed shot (of the kLaps stages a race has), so
//     samples / 7 - kCountdown must be race time - penalty, within kTimeSlack seconds and
//     kTimeShare of the time;
//   - no step is longer than the top speed allows in kLongestStep seconds (a teleport), and no
//     kSpeedWindow steps together cover more than the top speed allows in that second, with
//     kSpeedSlack;
//   - it starts where the course starts the skier;
//   - it crosses the finish line forward kLaps times (the race's start and two laps; the
//     finish comes after the last sample, which must lie within a step of the line), and on
//     each lap it passes within kRangeReach of every range;
//   - no step crosses a border of the course.
// The rules are checked in this order; the first one broken names the reason.
//
// Stateless apart from the catalogue it reads; any thread.

#include <array>
#include <string>

#include "server/Courses.h"

namespace server {

struct RunRules {
    static constexpr int kLaps = 3;
    static constexpr double kSamplesPerSecond = 7;
    static constexpr double kCountdown = 3;
    static constexpr double kTimeSlack = 2;
    static constexpr double kTimeShare = 0.03;
    static constexpr size_t kMaxSamples = 3600 * 7;
    static constexpr double kLongestStep = 0.3;
    static constexpr size_t kSpeedWindow = 7;
    static constexpr double kSpeedSlack = 1.1;
    static constexpr float kStartReach = 5;
    static constexpr float kRangeReach = 60;
    static constexpr int kPenaltySeconds = 12;
};

/// What the upload claims.
struct ClaimedRun {
    int trackId = 0;
    int raceSeconds = 0;          ///< minutes × 60 + seconds as sent (penalties included)
    std::array<int, 5> misses{};  ///< per stage as sent
    std::string ghost;            ///< the ghost's JSON text; empty when none was sent
};

/// "ok" for a run that passes, else the reason it is left out ("no ghost", "teleport", ...).
std::string checkRun(const Courses& courses, const ClaimedRun& run);

}  // namespace server
