// The run check on the runs the driver's autopilot recorded on every course at build time:
// every honest run passes, and each kind of forgery made from it is caught for its reason.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "server/RunCheck.h"
#include "server/Seed.h"
#include "tests/server/ServerFixture.h"

namespace {

// One entry of a ghost. The forgeries below alter x and y; angle and value are carried along from
// the recording.
struct Sample {
    double angle, x, y, value;
};

// Expects a JSON array whose entries have all four numbers. Nothing is checked here, so use it on
// recorded ghosts only.
std::vector<Sample> samplesOf(const std::string& ghost) {
    rapidjson::Document doc;
    doc.Parse(ghost.c_str());
    std::vector<Sample> out;
    for (const auto& s : doc.GetArray())
        out.push_back(
            {s["angle"].GetDouble(), s["x"].GetDouble(), s["y"].GetDouble(), s["value"].GetDouble()});
    return out;
}

// The inverse of samplesOf, with six decimals. The text is just "[" before the first sample, so
// its length decides whether a comma is due; no samples give "[]".
std::string ghostOf(const std::vector<Sample>& samples) {
    std::string text = "[";
    char buffer[160];
    for (const Sample& s : samples) {
        std::snprintf(buffer, sizeof buffer, "%s{\"angle\":%f,\"x\":%f,\"y\":%f,\"value\":%f}",
                      text.size() > 1 ? "," : "", s.angle, s.x, s.y, s.value);
        text += buffer;
    }
    return text + "]";
}

// Makes a fresh copy, so a forgery never touches the recorded run it starts from.
server::ClaimedRun claimOf(const server::RecordedRun& r) {
    server::ClaimedRun run;
    run.trackId = r.trackId;
    run.raceSeconds = r.raceSeconds;
    for (int i = 0; i < 5; ++i) run.misses[i] = r.misses[i];
    run.ghost = r.ghost;
    return run;
}

// The path skied 1.8 times as fast, as many samples (it waits at the finish).
std::vector<Sample> faster(const std::vector<Sample>& s) {
    std::vector<Sample> out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Sample i takes the position at 1.8 * i of the recording: i = 3 gives 5.4, which is 0.4
        // of the way from sample 5 to sample 6. With 100 samples the cap of 99 is reached at i =
        // 55, and the rest stay at the finish.
        const double at = std::fmin(i * 1.8, s.size() - 1.0);
        const size_t k = static_cast<size_t>(at);
        const double t = at - k;
        const Sample& a = s[k];
        // At the last sample k + 1 would be past the end, so the last sample is blended with
        // itself.
        const Sample& b = s[std::min(k + 1, s.size() - 1)];
        out.push_back({a.angle, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.value});
    }
    return out;
}

// The second lap bends away from every range, smoothly, by up to 150 units across the way it
// passes there.
std::vector<Sample> aroundTheRange(std::vector<Sample> s, const game::CourseRecord& course) {
    // The middle third of the samples is taken as the second lap.
    const size_t from = s.size() / 3, to = 2 * s.size() / 3;
    auto distance = [&](size_t i, engine::Vec2 p) { return std::hypot(s[i].x - p.x, s[i].y - p.y); };
    for (const engine::Vec2& range : course.shootPlaces) {
        // The bounds start crossed, so a range with no sample within 400 units leaves in >= out
        // and is skipped. A single near sample is skipped too, which keeps the length below from
        // being zero for that reason.
        size_t in = to, out = from;
        for (size_t i = from; i < to; ++i)
            if (distance(i, range) < 400) in = std::min(in, i), out = std::max(out, i);
        if (in >= out) continue;
        // The line from the first near sample to the last gives the direction of travel; (-ay, ax)
        // / len is the unit vector across it.
        const double ax = s[out].x - s[in].x, ay = s[out].y - s[in].y, len = std::hypot(ax, ay);
        for (size_t i = in; i <= out; ++i) {
            // The push is 150 at the range, 75 at 200 units and 0 from 400 on, so the bend fades
            // in and out without a jump that could count as a teleport. It is computed before x
            // changes, so both coordinates move by the same amount.
            const double push = 150 * std::fmax(0.0, 1 - distance(i, range) / 400);
            s[i].x += push * -ay / len;
            s[i].y += push * ax / len;
        }
    }
    return s;
}

TEST(RunCheckTest, EveryHonestRunOfEveryCoursePasses) {
    const server::Courses& courses = servertest::shippedCourses();
    std::set<int> tracks;
    for (const server::RecordedRun& run : servertest::recordedRuns()) {
        EXPECT_EQ(server::checkRun(courses, claimOf(run)), "ok") << "track " << run.trackId;
        tracks.insert(run.trackId);
    }
    // Proves that each course had a run; without it, an empty set of recordings would pass the
    // loop.
    EXPECT_EQ(tracks.size(), courses.all().size());
}

TEST(RunCheckTest, ForgedRunsAreCaughtForTheirReason) {
    const server::Courses& courses = servertest::shippedCourses();
    // Each entry alters one claim and names the exact verdict expected, so a forgery refused for a
    // different reason still fails the test.
    const struct Forgery {
        const char* name;
        const char* verdict;
        std::function<void(server::ClaimedRun&, const game::CourseRecord&)> forge;
    } forgeries[] = {
        {"no ghost", "no ghost", [](server::ClaimedRun& r, const game::CourseRecord&) { r.ghost.clear(); }},
        {"not a ghost", "ghost unreadable",
         [](server::ClaimedRun& r, const game::CourseRecord&) { r.ghost = "[{]"; }},
        {"teleport", "teleport",
         [](server::ClaimedRun& r, const game::CourseRecord&) {
             auto s = samplesOf(r.ghost);
             // Three samples in the middle are shifted by 500, which makes one jump away and one
             // back.
             for (size_t i = s.size() / 2; i < s.size() / 2 + 3; ++i) s[i].x += 500;
             r.ghost = ghostOf(s);
         }},
        {"too fast", "too fast",
         [](server::ClaimedRun& r, const game::CourseRecord&) {
             // The claimed time stays as recorded, so only the pace of the ghost gives the run
             // away.
             r.ghost = ghostOf(faster(samplesOf(r.ghost)));
         }},
        {"time shortened", "time does not match the ghost",
         [](server::ClaimedRun& r, const game::CourseRecord&) { r.raceSeconds -= 20; }},
        {"penalty dropped", "time does not match the ghost",
         [](server::ClaimedRun& r, const game::CourseRecord&) {
             r.raceSeconds += 12 * 5, r.misses = {0, 0, 0, 5, 5};
         }},
        {"range skipped", "range skipped",
         [](server::ClaimedRun& r, const game::CourseRecord& c) {
             r.ghost = ghostOf(aroundTheRange(samplesOf(r.ghost), c));
         }},
        {"cut across", "left the course",
         [](server::ClaimedRun& r, const game::CourseRecord&) {
             // A straight line over the most bent stretch of 60 samples of the middle third, at
             // the same pace.
             auto s = samplesOf(r.ghost);
             size_t a = 0;
             double bent = 0;
             // Tries a window of 60 samples at every fifth start and keeps the one whose path
             // strays furthest from its chord; there a straight cut leaves the course most
             // clearly.
             for (size_t from = s.size() / 3; from + 60 < 2 * s.size() / 3; from += 5) {
                 const Sample &p = s[from], &q = s[from + 60];
                 const double len = std::hypot(q.x - p.x, q.y - p.y) + 1e-9;
                 for (size_t i = from; i < from + 60; ++i) {
                     // The cross product over the chord's length is the distance from the chord:
                     // for a chord from (0,0) to (10,0), the point (4,3) gives 30 / 10 = 3. The
                     // 1e-9 in len prevents a division by zero when both ends coincide.
                     const double off =
                         std::fabs((q.x - p.x) * (s[i].y - p.y) - (q.y - p.y) * (s[i].x - p.x)) / len;
                     if (off > bent) bent = off, a = from;
                 }
             }
             const size_t b = a + 60;
             for (size_t i = a; i < b; ++i) {
                 // t runs from 0 to 59/60. Sample a keeps its place and sample b is never written,
                 // so both ends stay valid for the whole loop.
                 const double t = double(i - a) / (b - a);
                 s[i].x = s[a].x + t * (s[b].x - s[a].x), s[i].y = s[a].y + t * (s[b].y - s[a].y);
             }
             r.ghost = ghostOf(s);
         }},
        {"another track", "not started at the start",
         [](server::ClaimedRun& r, const game::CourseRecord&) { r.trackId = r.trackId % 6 + 1; }},
    };
    std::set<int> seen;
    for (const server::RecordedRun& recorded : servertest::recordedRuns()) {
        if (!seen.insert(recorded.trackId).second) continue;  // one run per course
        for (const Forgery& f : forgeries) {
            server::ClaimedRun run = claimOf(recorded);
            // The course record is looked up before forge runs, so it belongs to the recorded
            // track even when the forgery changes trackId, as "another track" does (1 becomes 2, 6
            // becomes 1).
            f.forge(run, courses.course(run.trackId)->record);
            EXPECT_EQ(server::checkRun(courses, run), f.verdict)
                << f.name << " on track " << recorded.trackId;
        }
    }
}

}  // namespace
