/*
 * Turns a course's text description into the sampled, checked geometry of a closed trail.
 * readSource parses the file line by line into a CourseSource; buildCourse runs a spline through
 * its points, resamples it at equal distances and places ranges, edges, islands, finish line,
 * start and coins on those samples. Positions along the trail are arc lengths from the first
 * point, and sample indices wrap round at the end. Both functions stop at the first problem, write
 * a message to the error string and return nothing, so the string must not be null.
 */
#include "tools/course-baker/Course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace coursebaker {

double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
// Positive when b points anticlockwise from a, negative when clockwise, zero when they are
// parallel.
double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
Vec normalized(Vec a) {
    double l = length(a);
    // A zero vector has no direction; it becomes straight up, so callers get a unit vector and no
    // division by zero.
    return l > 0 ? a * (1 / l) : Vec{0, 1};
}

namespace {

// --- Reading ---------------------------------------------------------------------------------

bool fail(std::string* error, const std::string& where, const std::string& what) {
    *error = where + ": " + what;
    return false;
}

// Reads the rest of the line as numbers and accepts it only if their count lies between least and
// most and all are finite. "12 abc" fails because the stream stops at "abc" before its end.
bool readNumbers(std::istringstream& in, std::vector<double>& out, size_t least, size_t most) {
    double v = 0;
    while (in >> v) out.push_back(v);
    if (!in.eof()) return false;  // a word that is not a number
    return out.size() >= least && out.size() <= most &&
           std::all_of(out.begin(), out.end(), [](double d) { return std::isfinite(d); });
}

// Handles one line whose keyword has already been taken from the stream. A repeated single setting
// such as width replaces the earlier value, while point, range, island and coins lines add up in
// file order; for points that order is the course of the trail.
bool readLine(const std::string& keyword, std::istringstream& in, CourseSource& c, const std::string& where,
              std::string* error) {
    std::vector<double> n;
    if (keyword == "track" || keyword == "seed") {
        if (!readNumbers(in, n, 1, 1) || n[0] < 0 || n[0] != std::floor(n[0]))
            return fail(error, where, keyword + " needs one whole number");
        if (keyword == "track") {
            c.track = static_cast<int>(n[0]);
        } else {
            c.seed = static_cast<unsigned>(n[0]);
        }
        return true;
    }
    if (keyword == "name") {
        std::string name;
        in >> name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char ch) {
                return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
            }))
            return fail(error, where, "name needs a word of a-z, 0-9 and _");
        c.name = name;
        return true;
    }
    if (keyword == "tiles") {
        constexpr int kMost = game::CourseRecord::kMaxGridSide;
        if (!readNumbers(in, n, 2, 2) || n[0] < 3 || n[1] < 3 || n[0] > kMost || n[1] > kMost ||
            n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]))
            return fail(error, where,
                        "tiles needs columns and rows, 3 to " + std::to_string(kMost) + " each");
        c.columns = static_cast<int>(n[0]);
        c.rows = static_cast<int>(n[1]);
        return true;
    }
    if (keyword == "margins") {
        if (!readNumbers(in, n, 2, 2) || n[0] < 0 || n[1] < 0 || n[0] >= kTile || n[1] >= kTile)
            return fail(error, where, "margins needs top and right, each 0 to 319");
        c.marginTop = n[0];
        c.marginRight = n[1];
        return true;
    }
    if (keyword == "width") {
        if (!readNumbers(in, n, 1, 1) || n[0] < 200 || n[0] > 600)
            return fail(error, where, "width needs a number from 200 to 600");
        c.width = n[0];
        return true;
    }
    if (keyword == "trees") {
        if (!readNumbers(in, n, 1, 1) || n[0] < 0 || n[0] > 1.5)
            return fail(error, where, "trees needs a density from 0 to 1.5");
        c.treeDensity = n[0];
        return true;
    }
    if (keyword == "point") {
        if (!readNumbers(in, n, 2, 3) || (n.size() == 3 && (n[2] < 200 || n[2] > 600)))
            return fail(error, where, "point needs x, y and optionally a width from 200 to 600");
        // Width 0 marks a point without one of its own; sampleSpline puts the course's general
        // width in its place.
        c.points.push_back({{n[0], n[1]}, n.size() == 3 ? n[2] : 0});
        return true;
    }
    if (keyword == "range") {
        double x = 0, y = 0;
        std::string side;
        if (!(in >> x >> y >> side) || (side != "left" && side != "right"))
            return fail(error, where, "range needs x, y and the side of its deck (left or right)");
        c.ranges.push_back({{x, y}, side == "left" ? Side::Left : Side::Right});
        return true;
    }
    if (keyword == "island") {
        if (!readNumbers(in, n, 3, 3) || n[2] < 50 || n[2] > 200)
            return fail(error, where, "island needs x, y and a radius from 50 to 200");
        c.islands.push_back({{n[0], n[1]}, n[2]});
        return true;
    }
    if (keyword == "coins") {
        if (!readNumbers(in, n, 3, 4) || n[2] < 1 || n[2] > 20 || n[2] != std::floor(n[2]))
            return fail(error, where, "coins needs x, y, a count from 1 to 20 and optionally an offset");
        c.coins.push_back({{n[0], n[1]}, static_cast<int>(n[2]), n.size() == 4 ? n[3] : 0});
        return true;
    }
    return fail(error, where, "unknown keyword \"" + keyword + "\"");
}

// --- Sampling --------------------------------------------------------------------------------

// Centripetal Catmull-Rom through p1..p2 with neighbours p0 and p3, at t in [0, 1].
Vec catmullRom(Vec p0, Vec p1, Vec p2, Vec p3, double t) {
    // Knots are spaced by the square root of the distance: points 100 apart get a gap of 10,
    // points 400 apart a gap of 20. This keeps the curve from looping or overshooting where points
    // are unevenly spaced. The lower bound stops two equal points from giving a zero gap, by which
    // lerp would divide.
    auto knot = [](double k, Vec a, Vec b) { return k + std::sqrt(std::max(length(b - a), 1e-6)); };
    double t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // Maps t onto the middle knot interval, so t = 0 gives p1 and t = 1 gives p2. The three rounds
    // of lerp below then blend four points into three, two and one.
    double u = t1 + (t2 - t1) * t;
    auto lerp = [](Vec a, Vec b, double ta, double tb, double x) {
        return a * ((tb - x) / (tb - ta)) + b * ((x - ta) / (tb - ta));
    };
    Vec a1 = lerp(p0, p1, t0, t1, u), a2 = lerp(p1, p2, t1, t2, u), a3 = lerp(p2, p3, t2, t3, u);
    Vec b1 = lerp(a1, a2, t0, t2, u), b2 = lerp(a2, a3, t1, t3, u);
    return lerp(b1, b2, t1, t2, u);
}

// Eases from 0 to 1 with no slope at either end: 0.25 gives about 0.16, 0.5 gives 0.5, and
// anything outside 0 to 1 is held at the nearer end.
double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Points of the spline and the trail's width at each, in parallel vectors. They are evenly spaced
// in the spline's parameter, not in distance, which is why resample follows.
struct Dense {
    std::vector<Vec> at;
    std::vector<double> width;
};

Dense sampleSpline(const CourseSource& c) {
    Dense d;
    const size_t n = c.points.size();
    constexpr int kPerSegment = 48;
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero at i = 0.
        const ControlPoint& p0 = c.points[(i + n - 1) % n];
        const ControlPoint& p1 = c.points[i];
        const ControlPoint& p2 = c.points[(i + 1) % n];
        const ControlPoint& p3 = c.points[(i + 2) % n];
        double w1 = p1.width > 0 ? p1.width : c.width, w2 = p2.width > 0 ? p2.width : c.width;
        // t stops short of 1, because that point is the next segment's t = 0; four control points
        // thus give 192 points without duplicates.
        for (int k = 0; k < kPerSegment; ++k) {
            double t = static_cast<double>(k) / kPerSegment;
            d.at.push_back(catmullRom(p0.at, p1.at, p2.at, p3.at, t));
            d.width.push_back(w1 + (w2 - w1) * smoothstep(t));
        }
    }
    return d;
}

// Resamples the closed dense line at equal arc lengths, starting at its first point.
void resample(const Dense& d, double step, Course& out) {
    // s[i] is the distance from the start to point i. The extra last entry includes the closing
    // stretch back to the first point, so it is the length of the whole loop.
    std::vector<double> s(d.at.size() + 1, 0);
    for (size_t i = 0; i < d.at.size(); ++i) s[i + 1] = s[i] + length(d.at[(i + 1) % d.at.size()] - d.at[i]);
    const double total = s.back();
    // Stretches the step so that a whole number of them fits the loop: a length of 1004 with step
    // 10 gives 100 samples 10.04 apart, and the gap from the last sample to the first is no
    // different from the others.
    const size_t count = static_cast<size_t>(std::round(total / step));
    out.step = total / static_cast<double>(count);
    out.length = total;
    // Targets only grow, so seg moves forward through the line once. It stops at the closing
    // segment, whose end point is the first point again.
    size_t seg = 0;
    for (size_t k = 0; k < count; ++k) {
        double target = static_cast<double>(k) * out.step;
        while (seg + 1 < s.size() - 1 && s[seg + 1] <= target) ++seg;
        // The lower bound avoids dividing by zero when two neighbouring points coincide.
        double f = (target - s[seg]) / std::max(s[seg + 1] - s[seg], 1e-9);
        Vec a = d.at[seg], b = d.at[(seg + 1) % d.at.size()];
        double wa = d.width[seg], wb = d.width[(seg + 1) % d.width.size()];
        Sample sample;
        sample.at = a + (b - a) * f;
        sample.width = wa + (wb - wa) * f;
        sample.s = target;
        out.samples.push_back(sample);
    }
    const size_t n = out.samples.size();
    // A second pass, since each tangent is taken from the samples on both sides, and the first
    // sample's neighbour is the last one.
    for (size_t k = 0; k < n; ++k) {
        Vec t = normalized(out.samples[(k + 1) % n].at - out.samples[(k + n - 1) % n].at);
        out.samples[k].tangent = t;
        // The tangent turned a quarter clockwise, so it points to the right of the direction of
        // travel: (0, 1) gives (1, 0).
        out.samples[k].normal = {t.y, -t.x};
    }
}

// Index of the sample closest to p, by squared distance over all samples; on a tie the earlier one
// wins. The result is an index even for a p far from the trail, so callers check the distance
// themselves.
size_t nearestSample(const Course& c, Vec p) {
    size_t best = 0;
    double bestD = 1e300;
    for (size_t k = 0; k < c.samples.size(); ++k) {
        double d = dot(c.samples[k].at - p, c.samples[k].at - p);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

// Signed distance along the loop from a to b, in (-length/2, length/2].
double loopDelta(const Course& c, double a, double b) {
    // On a loop of 1000, going from 950 to 50 gives -900 here, which is corrected below to 100:
    // forward across the start.
    double d = std::fmod(b - a, c.length);
    if (d > c.length / 2) d -= c.length;
    if (d <= -c.length / 2) d += c.length;
    return d;
}

std::string at(Vec p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
    return buf;
}

// --- Checks ----------------------------------------------------------------------------------

bool checkTurns(const Course& c, std::string* error) {
    const size_t n = c.samples.size();
    for (size_t k = 0; k < n; ++k) {
        // Radius over a window of a few samples, so one noisy sample does not decide.
        const Sample& a = c.samples[(k + n - 3) % n];
        const Sample& b = c.samples[(k + 3) % n];
        // Rounding can push the product of two unit vectors just past 1, where acos would return
        // NaN; hence the clamp.
        double angle = std::acos(std::clamp(dot(a.tangent, b.tangent), -1.0, 1.0));
        // Practically straight: the radius would be huge or a division by zero.
        if (angle < 1e-6) continue;
        // The two tangents lie six steps apart, and arc length divided by angle is the radius: 60
        // units turning by 0.2 radians give 300. A trail 400 wide needs at least 0.6 * 400 + 20 =
        // 260, so this turn passes; the inner edge, 200 from the centre line, then stays short of
        // the turn's centre.
        double radius = 6 * c.step / angle;
        if (radius < 0.6 * c.samples[k].width + 20) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "the turn at %s is too tight for the trail's width (radius %.0f)",
                          at(c.samples[k].at).c_str(), radius);
            *error = c.source.file + ": " + buf;
            return false;
        }
    }
    return true;
}

bool checkClearance(const Course& c, std::string* error) {
    const size_t n = c.samples.size();
    // Compares even samples with odd ones, a quarter of the work of comparing all, at the cost of
    // a precision of about one step.
    for (size_t i = 0; i < n; i += 2) {
        for (size_t j = i + 1; j < n; j += 2) {
            const Sample &a = c.samples[i], &b = c.samples[j];
            double apart = std::fabs(loopDelta(c, a.s, b.s));
            double need = (a.width + b.width) / 2 + 140;  // banks and a row of trees between
            // Samples close along the trail are naturally close in space and don't count. With two
            // widths of 400, need is 540, so pairs less than 1080 apart along the loop are
            // skipped.
            if (apart < 2 * need) continue;
            if (length(a.at - b.at) < need) {
                *error = c.source.file + ": the trail at " + at(a.at) + " comes too close to itself at " +
                         at(b.at);
                return false;
            }
        }
    }
    return true;
}

// Where the view stops scrolling at the extent's edge, the skier moves off the middle towards
// the screen's edge, where the race's controls lie (the endurance bar reaches 250 units in):
// the trail keeps a tile off the shown part's edges, so the skier's bumper stays clear of them.
bool checkOnGrid(const Course& c, std::string* error) {
    const double kMargin = kTile;
    const double w = c.gridWidth() - c.source.marginRight, h = c.gridHeight() - c.source.marginTop;
    for (size_t k = 0; k < c.samples.size(); ++k) {
        // Tests the edges rather than the centre line, so buildCourse must have filled them first,
        // one pair for each sample.
        for (Vec e : {c.leftEdge[k], c.rightEdge[k]}) {
            if (e.x < kMargin || e.y < kMargin || e.x > w - kMargin || e.y > h - kMargin) {
                *error =
                    c.source.file + ": the trail's edge at " + at(e) + " leaves the shown part of the grid";
                return false;
            }
        }
    }
    return true;
}

// Narrows the trail to the range lane around each range, with a smooth taper either side.
void narrowAtRanges(Course& c) {
    constexpr double kFlat = 200, kTaper = 260;
    for (Sample& s : c.samples) {
        for (const Range& r : c.ranges) {
            double d = std::fabs(loopDelta(c, r.s, s.s));
            // Lane width up to 200 units from the range, full width from 460 on, and half way
            // between them at 330.
            double w = kRangeLaneWidth + (s.width - kRangeLaneWidth) * smoothstep((d - kFlat) / kTaper);
            // Taking the minimum means that a range can't widen a trail already narrower than the
            // lane, and that the narrowest wins where two tapers overlap.
            s.width = std::min(s.width, w);
        }
    }
}

}  // namespace

// Reads and checks the description line by line; messages about a line carry its number. Whether
// the pieces fit together on the ground is left to buildCourse.
std::optional<CourseSource> readSource(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read the file";
        return std::nullopt;
    }
    CourseSource c;
    c.file = path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from '#' on is a comment; without one, find returns npos and substr keeps the
        // whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (!readLine(keyword, words, c, path + ":" + std::to_string(number), error)) return std::nullopt;
    }
    // readLine accepts no negative track, empty name or zero columns, so such a value here means
    // that the line was missing.
    if (c.track < 0 || c.name.empty() || c.columns == 0) {
        *error = path + ": track, name and tiles are needed";
        return std::nullopt;
    }
    // Each spline segment uses four neighbouring points; with three, the one before and the one
    // after would be the same point.
    if (c.points.size() < 4) {
        *error = path + ": the centre line needs at least four points";
        return std::nullopt;
    }
    if (c.ranges.empty()) {
        *error = path + ": a course needs at least one range";
        return std::nullopt;
    }
    return c;
}

// The order of steps matters: ranges are located before the trail is narrowed at them, edges are
// computed from the narrowed widths, and the checks, islands and coins rely on those final widths.
std::optional<Course> buildCourse(const CourseSource& source, std::string* error) {
    Course c;
    c.source = source;
    resample(sampleSpline(source), 10, c);

    // The finish line crosses the first point, where the trail must run up or down: the race
    // tells which side of the line the skier is on by comparing heights.
    const Sample& first = c.samples[0];
    // The tangent has length 1, so its x is the sine of its angle from the vertical; up to 12
    // degrees either way is accepted.
    if (std::fabs(first.tangent.x) > std::sin(12 * M_PI / 180)) {
        *error = source.file + ": the trail must run straight up or down at its first point " + at(first.at) +
                 ", where the finish line is";
        return std::nullopt;
    }
    for (const RangeSpec& spec : source.ranges) {
        size_t k = nearestSample(c, spec.near);
        const Sample& s = c.samples[k];
        // The position in the file need only be roughly right: within one trail width is enough,
        // and the range then moves to the sample on the centre line.
        if (length(s.at - spec.near) > s.width) {
            *error = source.file + ": the range at " + at(spec.near) + " is not on the trail";
            return std::nullopt;
        }
        // Measured both ways round the loop. As the narrowing reaches only 460 units from a range,
        // the trail keeps its full width at the finish line.
        if (std::fabs(loopDelta(c, 0, s.s)) < 900) {
            *error = source.file + ": the range at " + at(spec.near) + " is too close to the finish line";
            return std::nullopt;
        }
        c.ranges.push_back({s.at, s.s, spec.side, s.tangent, s.normal});
    }
    narrowAtRanges(c);
    for (const Sample& s : c.samples) {
        c.leftEdge.push_back(s.at - s.normal * (s.width / 2));
        c.rightEdge.push_back(s.at + s.normal * (s.width / 2));
    }
    if (!checkTurns(c, error) || !checkClearance(c, error) || !checkOnGrid(c, error)) return std::nullopt;

    for (const IslandSpec& spec : source.islands) {
        Island island{spec.at, spec.radius, {}};
        constexpr int kCorners = 20;
        for (int i = 0; i < kCorners; ++i) {
            double a = 2 * M_PI * i / kCorners;  // anticlockwise
            // Varies the radius between 0.87 and 1.13 of the nominal one. Whole multiples of the
            // angle make the outline close on itself, and the position as phase gives islands
            // different shapes that stay the same on every run.
            double wobble = 1 + 0.08 * std::sin(3 * a + spec.at.x) + 0.05 * std::cos(5 * a + spec.at.y);
            island.outline.push_back(spec.at + Vec{std::cos(a), std::sin(a)} * (spec.radius * wobble));
        }
        const Sample& centre = c.samples[nearestSample(c, spec.at)];
        // 1.13 is the largest wobble, so this keeps 60 units free between the widest possible
        // outline and the centre line: an island of radius 100 must stand at least 173 away from
        // it.
        if (length(centre.at - spec.at) < spec.radius * 1.13 + 60) {
            *error = source.file + ": the island at " + at(spec.at) + " stands on the trail's centre line";
            return std::nullopt;
        }
        // Each corner is measured against the sample nearest to it, not to the island's middle,
        // since the trail may bend or change width alongside.
        for (Vec p : island.outline) {
            const Sample& s = c.samples[nearestSample(c, p)];
            if (length(p - s.at) > s.width / 2 - kIslandPassage) {
                *error = source.file + ": the island at " + at(spec.at) +
                         " leaves no passage for a skier between it and the trail's edge";
                return std::nullopt;
            }
        }
        c.islands.push_back(std::move(island));
    }

    c.finishCentre = first.at;
    c.finishWidth = first.width + 80;  // into the banks, so that no skier slips past it
    c.finishHeight = 24;
    // Sample 0 is the finish line, so the start is counted back from the loop's end. The index
    // doesn't wrap: the distance must come to at least one sample and at most the whole loop.
    const size_t before = c.samples.size() - static_cast<size_t>(std::round(kStartBeforeLine / c.step));
    c.start = c.samples[before].at;

    for (const CoinsSpec& spec : source.coins) {
        size_t k = nearestSample(c, spec.near);
        for (int i = 0; i < spec.count; ++i) {
            // Coins follow the trail forward from the nearest sample, nine samples or about 90
            // units apart, continuing across the finish line if need be.
            const Sample& s = c.samples[(k + static_cast<size_t>(i) * 9) % c.samples.size()];
            // Keeps coins 40 units inside the edge: on a trail 400 wide, an offset of 200 becomes
            // 160. Positive offsets lie to the right of travel.
            double limit = s.width / 2 - 40;
            c.coins.push_back({s.at + s.normal * std::clamp(spec.offset, -limit, limit)});
        }
    }
    return c;
}

}  // namespace coursebaker
