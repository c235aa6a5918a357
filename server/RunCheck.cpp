/*
 * Judges a claimed run by its recorded path. checkRun looks up the course, parses the ghost into
 * positions once and passes them through the time, speed and course checks, where the first
 * verdict other than "ok" is the answer. The course check indexes the path without testing its
 * size, so it relies on checkRun having refused anything under two samples.
 */
#include "server/RunCheck.h"

#include <rapidjson/document.h>

#include <cmath>
#include <vector>

namespace server {

namespace {

using engine::Vec2;
using R = RunRules;

// The samples' positions; false when the text is not a ghost.
bool readPositions(const std::string& text, std::vector<Vec2>& out) {
    rapidjson::Document doc;
    // Iterative: a hostile text cannot nest the parser into the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray() || doc.Size() > R::kMaxSamples) return false;
    out.reserve(doc.Size());
    for (const auto& s : doc.GetArray()) {
        if (!s.IsObject()) return false;
        double v[4];
        const char* const keys[] = {"angle", "x", "y", "value"};
        for (int i = 0; i < 4; ++i) {
            const auto it = s.FindMember(keys[i]);
            // All four fields must be present and finite, though only x and y reach the path. A
            // failure here can leave out partly filled, so the caller must drop it.
            if (it == s.MemberEnd() || !it->value.IsNumber() || !std::isfinite(it->value.GetDouble()))
                return false;
            v[i] = it->value.GetDouble();
        }
        out.emplace_back(static_cast<float>(v[1]), static_cast<float>(v[2]));
    }
    return true;
}

// Projects p onto the line through a and b and clamps to the ends: for a (0,0), b (10,0) and p
// (13,4), t is 1.3, cut to 1, and the distance is 5. When a equals b, t stays 0 and the distance
// is to a.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return p.distance(a + ab * t);
}

// Zero inside the rectangle, since both gaps are then negative and raised to 0.
float distanceToRect(Vec2 p, const engine::Rect& r) {
    const float dx = std::fmax(0.0f, std::fmax(r.origin.x - p.x, p.x - (r.origin.x + r.size.width)));
    const float dy = std::fmax(0.0f, std::fmax(r.origin.y - p.y, p.y - (r.origin.y + r.size.height)));
    return std::sqrt(dx * dx + dy * dy);
}

std::string timeVerdict(size_t samples, const ClaimedRun& run) {
    int penalty = 0;
    // Only the first kLaps of the five miss counts cost time. A race of 200 s with misses 1, 0, 2
    // has 36 s of penalty and claims 164 s, which 1169 samples match exactly (1169 / 7 - 3); the
    // tolerance there is 2 + 0.03 × 164 = 6.92 s.
    for (int stage = 0; stage < R::kLaps; ++stage) penalty += R::kPenaltySeconds * run.misses[stage];
    const double claimed = run.raceSeconds - penalty;  // skiing and shooting
    const double recorded = samples / R::kSamplesPerSecond - R::kCountdown;
    if (claimed < 0) return "time shorter than its penalty";
    if (std::fabs(recorded - claimed) > R::kTimeSlack + R::kTimeShare * claimed)
        return "time does not match the ghost";
    return "ok";
}

std::string speedVerdict(const std::vector<Vec2>& path, float topSpeed) {
    const double longest = topSpeed * R::kLongestStep;
    const double window = topSpeed * R::kSpeedSlack * (R::kSpeedWindow / R::kSamplesPerSecond);
    double covered = 0;  // by the last kSpeedWindow steps
    for (size_t i = 1; i < path.size(); ++i) {
        const double step = path[i].distance(path[i - 1]);
        if (step > longest) return "teleport";
        covered += step;
        // Keeps a sliding sum: at i = 8 the step from sample 0 to 1 drops out, leaving steps 2 to
        // 8.
        if (i > R::kSpeedWindow) covered -= path[i - R::kSpeedWindow].distance(path[i - R::kSpeedWindow - 1]);
        if (covered > window) return "too fast";
    }
    return "ok";
}

// Forward crossings of the finish line's middle, as sample indices; the direction of skiing
// at the line is the one from the start toward it.
std::vector<size_t> lapStarts(const std::vector<Vec2>& path, const game::CourseRecord& course) {
    const engine::Rect& line = course.finishLine;
    const float middle = line.origin.y + line.size.height / 2;
    const bool upward = course.center.y < middle;
    std::vector<size_t> starts;
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec2 a = path[i - 1], b = path[i];
        // A sample exactly on the middle counts as the upper side, so touching the line is not
        // counted twice. Past this test the two y values differ, so the division below never has a
        // zero divisor.
        if ((a.y < middle) == (b.y < middle)) continue;
        const float t = (middle - a.y) / (b.y - a.y);
        const float x = a.x + t * (b.x - a.x);
        if (x < line.origin.x || x > line.origin.x + line.size.width) continue;
        if ((b.y > a.y) == upward)
            starts.push_back(i);
        else if (!starts.empty())
            starts.pop_back();  // skiing back over the line undoes the crossing
    }
    return starts;
}

std::string courseVerdict(const std::vector<Vec2>& path, const Course& course, float topSpeed) {
    const game::CourseRecord& c = course.record;
    if (path.front().distance(c.center) > R::kStartReach) return "not started at the start";
    const std::vector<size_t> starts = lapStarts(path, c);
    if (starts.size() < static_cast<size_t>(R::kLaps)) return "laps missing";
    if (distanceToRect(path.back(), c.finishLine) > topSpeed * R::kLongestStep)
        return "not finished at the line";
    for (size_t lap = 0; lap < starts.size(); ++lap) {
        // The last lap has no later crossing and runs to the last sample. More than kLaps
        // crossings are accepted, but then every extra lap must pass the ranges too.
        const size_t from = starts[lap], to = lap + 1 < starts.size() ? starts[lap + 1] : path.size() - 1;
        for (const Vec2& range : c.shootPlaces) {
            bool passed = false;
            // from is at least 1, because lapStarts records the sample after the crossing.
            // Measuring to the segment finds a range passed between two samples.
            for (size_t i = from; i <= to && !passed; ++i)
                passed = distanceToSegment(range, path[i - 1], path[i]) <= R::kRangeReach;
            if (!passed) return "range skipped";
        }
    }
    for (size_t i = 1; i < path.size(); ++i)
        if (course.borders.crosses(path[i - 1], path[i])) return "left the course";
    return "ok";
}

}  // namespace

std::string checkRun(const Courses& courses, const ClaimedRun& run) {
    const Course* course = courses.course(run.trackId);
    if (!course) return "unknown track";
    if (run.ghost.empty()) return "no ghost";
    std::vector<Vec2> path;
    // A single sample parses but makes no step, so it gets the same reason as a broken text.
    if (!readPositions(run.ghost, path) || path.size() < 2) return "ghost unreadable";
    std::string verdict = timeVerdict(path.size(), run);
    if (verdict == "ok") verdict = speedVerdict(path, courses.topSpeed());
    if (verdict == "ok") verdict = courseVerdict(path, *course, courses.topSpeed());
    return verdict;
}

}  // namespace server
