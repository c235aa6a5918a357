#include "tools/course-baker/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace coursebaker {
namespace {

// --- Art -------------------------------------------------------------------------------------

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // A file that cannot be opened leaves the stream failed and gives an empty string, which
    // readArt then refuses for having no <svg> tag.
    return in ? s.str() : std::string();
}

/// The inside of an SVG file's root element, and its width and height.
struct Art {
    std::string body;
    double width = 0, height = 0;
};

bool readArt(const std::string& path, Art& out, std::string* error) {
    std::string text = readText(path);
    size_t open = text.find("<svg");
    // A missing tag hands its npos on, so the single test of openEnd below covers both a missing
    // and an unclosed one.
    size_t openEnd = open == std::string::npos ? open : text.find('>', open);
    size_t close = text.rfind("</svg>");
    if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) {
        *error = path + ": not an SVG picture the baker can read";
        return false;
    }
    std::string head = text.substr(open, openEnd - open);
    auto attr = [&](const char* name) {
        // The leading space keeps "width" from matching the end of "stroke-width".
        std::string key = std::string(" ") + name + "=\"";
        size_t at = head.find(key);
        // atof stops at the first character that is no part of a number, so "128px" reads as 128.
        // An absent attribute gives 0, which is refused below.
        return at == std::string::npos ? 0.0 : std::atof(head.c_str() + at + key.size());
    };
    out.width = attr("width");
    out.height = attr("height");
    out.body = text.substr(openEnd + 1, close - openEnd - 1);
    if (out.width <= 0 || out.height <= 0) {
        *error = path + ": the picture has no width and height";
        return false;
    }
    return true;
}

/// The picture with every element's opacity turned into fill and stroke opacities, which the
/// renderer draws directly instead of through a layer of their own. The course's pictures
/// draw no element over another inside one element, so they look the same.
std::string flattenOpacity(std::string body) {
    // The leading space matters: fill-opacity and stroke-opacity have a hyphen before the word and
    // are left alone.
    const std::string from = " opacity=\"";
    for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at)) {
        size_t end = body.find('"', at + from.size());
        std::string value = body.substr(at + from.size(), end - at - from.size());
        std::string to = " fill-opacity=\"" + value + "\" stroke-opacity=\"" + value + "\"";
        body.replace(at, end + 1 - at, to);
        // Goes on after the inserted text, so the search does not read it again.
        at += to.size();
    }
    return body;
}

// --- Randomness ------------------------------------------------------------------------------

uint32_t hash(uint32_t a, uint32_t b, uint32_t seed) {
    // Mixes the inputs with odd multipliers, then shifts high bits down so that they affect the
    // low ones too. Unsigned overflow wraps by definition and is part of the mixing. Changing a
    // constant here would move the trees of existing courses.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A grid coordinate as a hash input: whole part, wrapped to 32 bits. Negative coordinates lie
// outside the course; a direct cast to unsigned would be undefined for them. Through 64 bits
// they take the values the bakes have always had.
uint32_t wrapped(double v) {
    // For x = -40, writeTrees passes x * 7 + 11 = -269, which becomes 4294967027.
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

double unit(uint32_t h) {
    // Takes the low 24 bits, so the result is in [0, 1) and does not reach 1. Callers shift the
    // hash right to draw another number from it, whose leading bits are then different ones.
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise in [0, 1] on a lattice of `cell` units.
double noise(double x, double y, double cell, uint32_t seed) {
    // Hashes the four lattice corners around the point and blends them, first along x and then
    // along y.
    double fx = x / cell, fy = y / cell;
    // floor and not a plain cast, which would round towards zero: -0.5 has to fall in cell -1,
    // with a fraction of 0.5.
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    // Eases the fraction so that the slope is zero at the lattice lines and neighbouring cells
    // join without a crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int a, int b) {
        return unit(hash(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed));
    };
    double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// --- Distance to the trail -------------------------------------------------------------------

class TrailIndex {
public:
    // Sorts the sample numbers into square cells of kCell units, so that a query reads only the
    // samples nearby. The index keeps a reference: the course has to outlive it, with its samples
    // unchanged.
    explicit TrailIndex(const Course& c) : course_(c) {
        for (size_t k = 0; k < c.samples.size(); ++k) cells_[key(c.samples[k].at)].push_back(k);
    }
    /// Distance from p to the trail's edge (negative inside), looking 600 units around.
    double edgeDistance(Vec p) const {
        // Stays at this value when no sample is in reach, which the caller takes as far from the
        // trail.
        double best = 1e9;
        int cx = cell(p.x), cy = cell(p.y);
        // Three cells each way reach at least 600 units in every direction, even for a point at
        // the border of its own cell.
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                auto it = cells_.find(pack(cx + dx, cy + dy));
                if (it == cells_.end()) continue;
                for (size_t k : it->second) {
                    const Sample& s = course_.samples[k];
                    // Each sample counts as a disc half the trail's width in radius: 200 units
                    // from the centre of a trail 300 wide is 50 outside the edge.
                    best = std::min(best, length(p - s.at) - s.width / 2);
                }
            }
        }
        return best;
    }

private:
    static constexpr double kCell = 200;
    static int cell(double v) { return static_cast<int>(std::floor(v / kCell)); }
    // Shifted as unsigned: shifting a negative int64_t is undefined (same bits either way).
    static int64_t pack(int x, int y) {
        // x fills the upper 32 bits and y the lower, so two different cells cannot share a key.
        // Without the cast of y to 32 bits, a negative y would spill over x.
        return static_cast<int64_t>(uint64_t{uint32_t(x)} << 32 ^ uint32_t(y));
    }
    static int64_t key(Vec p) { return pack(cell(p.x), cell(p.y)); }
    const Course& course_;
    std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

// --- Writing ---------------------------------------------------------------------------------

class Svg {
public:
    explicit Svg(double height) : height_(height) {}
    std::ostringstream out;
    double X(Vec p) const { return p.x; }
    // SVG counts y downwards from the top and the layout upwards from the bottom: on a grid 1600
    // high, y = 100 is drawn at 1500.
    double Y(Vec p) const { return height_ - p.y; }
    /// A path through the points (layout coordinates), closed or not.
    std::string path(const std::vector<Vec>& points, bool closed) const {
        // A stream of its own, so that the fixed format with one decimal does not stick to `out`.
        std::ostringstream d;
        d.setf(std::ios::fixed);
        d.precision(1);
        for (size_t i = 0; i < points.size(); ++i)
            d << (i ? 'L' : 'M') << X(points[i]) << ',' << Y(points[i]);
        if (closed) d << 'Z';
        return d.str();
    }
    /// A symbol of `size` units centred on p, turned by `degrees` (clockwise on the picture).
    /// `art` is the picture's own size; `size` the width it is drawn at.
    void use(const char* id, Vec p, Vec art, double size, double degrees = 0) {
        double k = size / art.x;
        // The transforms apply from right to left: the picture is centred on the origin, scaled,
        // turned and then moved to p, so it turns about its own middle. Art 128 wide drawn at a
        // size of 96 is scaled by 0.75.
        out << "<use xlink:href=\"#" << id << "\" transform=\"translate(" << X(p) << ',' << Y(p)
            << ") rotate(" << degrees << ") scale(" << k << ") translate(" << -art.x / 2 << ',' << -art.y / 2
            << ")\"/>\n";
    }

private:
    double height_;
};

// side is -1 for the left and 1 for the right, and extra counts outwards from the edge. The
// indices wrap, so a stretch may run across the finish line.
std::vector<Vec> offsetLine(const Course& c, size_t from, size_t count, double side, double extra) {
    std::vector<Vec> out;
    const size_t n = c.samples.size();
    for (size_t i = 0; i < count; ++i) {
        const Sample& s = c.samples[(from + i) % n];
        out.push_back(s.at + s.normal * (side * (s.width / 2 + extra)));
    }
    return out;
}

// art.at throws on an unknown name, so courseSvg has to load all five pictures before this is
// called.
void writeDefs(Svg& svg, const Course& c, const std::map<std::string, Art>& art) {
    svg.out << "<defs>\n<pattern id=\"snow\" width=\"320\" height=\"320\" patternUnits=\"userSpaceOnUse\">"
            << art.at("snow_tile").body << "</pattern>\n";
    // Plain groups, not symbols: a symbol is a viewport that clips, and the renderer pays for
    // every clip and every element opacity with a layer as large as the whole course.
    for (const char* name : {"tree", "tree_snowy", "shoot_place", "flag"}) {
        svg.out << "<g id=\"" << name << "\">" << flattenOpacity(art.at(name).body) << "</g>\n";
    }
    // The blue flag is the red one with its colour replaced in the text. The art has to spell that
    // colour exactly this way, capitals included, or both flags come out alike.
    std::string blue = flattenOpacity(art.at("flag").body);
    for (size_t at = blue.find("#D8443A"); at != std::string::npos; at = blue.find("#D8443A", at))
        blue.replace(at, 7, "#2E7CC0");
    svg.out << "<g id=\"flag_blue\">" << blue << "</g>\n";
    // The pattern begins at the top of the finish band, which is 24 units high, so two full rows
    // of 12-unit squares fit in it.
    svg.out << "<pattern id=\"checks\" width=\"24\" height=\"24\" patternUnits=\"userSpaceOnUse\" x=\""
            << c.finishCentre.x << "\" y=\"" << svg.Y(c.finishCentre) - 12 << "\">"
            << "<rect width=\"24\" height=\"24\" fill=\"#F6FAFD\"/><rect width=\"12\" height=\"12\" "
               "fill=\"#102A43\"/><rect x=\"12\" y=\"12\" width=\"12\" height=\"12\" "
               "fill=\"#102A43\"/></pattern>\n";
    // Both edges are closed loops in one path. Under the even-odd rule only the area inside one of
    // them and outside the other is filled, which is the trail without its infield.
    svg.out << "<clipPath id=\"trail\"><path clip-rule=\"evenodd\" d=\"" << svg.path(c.leftEdge, true)
            << svg.path(c.rightEdge, true) << "\"/></clipPath>\n</defs>\n";
}

// The trail's colours. The groomed trail is packed snow in the shade, clearly darker and
// bluer than the loose snow beside it, so that the way reads at a glance from above; the banks
// are white crests with a shadowed foot where they meet the trail, the line the skier meets.
constexpr const char* kTrailFill = "#C3D5E5";
constexpr const char* kCorduroy = "#AFC5D9";
constexpr const char* kGroove = "#95AEC6";
constexpr const char* kBankShade = "#D9E7F1";
constexpr const char* kBankFoot = "#7F9AB3";

void writeTrail(Svg& svg, const Course& c) {
    std::vector<Vec> centre;
    double widest = 0;
    for (const Sample& s : c.samples) {
        centre.push_back(s.at);
        widest = std::max(widest, s.width);
    }
    svg.out << "<rect width=\"" << c.gridWidth() << "\" height=\"" << c.gridHeight()
            << "\" fill=\"url(#snow)\"/>\n";
    // Snow banks: a shaded lip outside each edge with a lit crest.
    for (const auto* edge : {&c.leftEdge, &c.rightEdge}) {
        svg.out << "<path d=\"" << svg.path(*edge, true) << "\" fill=\"none\" stroke=\"" << kBankShade
                << "\" stroke-width=\"52\" stroke-linejoin=\"round\"/>\n";
    }
    for (double side : {-1.0, 1.0}) {
        svg.out << "<path d=\"" << svg.path(offsetLine(c, 0, c.samples.size(), side, 12), true)
                << "\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"9\" stroke-linejoin=\"round\"/>\n";
    }
    svg.out << "<path fill-rule=\"evenodd\" fill=\"" << kTrailFill << "\" d=\"" << svg.path(c.leftEdge, true)
            << svg.path(c.rightEdge, true) << "\"/>\n";
    // Corduroy: short strokes across the trail, all along it.
    svg.out << "<path clip-path=\"url(#trail)\" d=\"" << svg.path(centre, true)
            << "\" fill=\"none\" stroke=\"" << kCorduroy << "\" stroke-width=\"" << widest + 40
            << "\" stroke-dasharray=\"3 5\"/>\n";
    // Classic tracks near both edges, where the trail is wide enough for them.
    const size_t n = c.samples.size();
    for (double side : {-1.0, 1.0}) {
        for (double inset : {40.0, 59.0}) {
            std::vector<Vec> run;
            auto flush = [&] {
                if (run.size() > 4) {
                    std::string d = svg.path(run, false);
                    svg.out << "<path d=\"" << d << "\" fill=\"none\" stroke=\"" << kGroove
                            << "\" stroke-width=\"7\"/>\n"
                            << "<path d=\"" << d
                            << "\" fill=\"none\" stroke=\"#FFFFFF\" stroke-opacity=\"0.6\""
                            << " stroke-width=\"2\"/>\n";
                }
                run.clear();
            };
            for (size_t k = 0; k <= n; ++k) {
                const Sample& s = c.samples[k % n];
                if (s.width < 220) {
                    flush();
                    continue;
                }
                run.push_back(s.at + s.normal * (side * (s.width / 2 - inset)));
            }
            flush();
        }
    }
    // The bank's foot: a shadow along each edge, on the trail's side.
    for (double side : {-1.0, 1.0}) {
        svg.out << "<path d=\"" << svg.path(offsetLine(c, 0, c.samples.size(), side, -5), true)
                << "\" fill=\"none\" stroke=\"#102A43\" stroke-opacity=\"0.18\" stroke-width=\"10\""
                << " stroke-linejoin=\"round\"/>\n";
    }
    for (const auto* edge : {&c.leftEdge, &c.rightEdge}) {
        svg.out << "<path d=\"" << svg.path(*edge, true) << "\" fill=\"none\" stroke=\"" << kBankFoot
                << "\" stroke-width=\"3\"/>\n";
    }
    // Islands: a snow bank with a lit crest and a shadowed foot, trees on it (drawn with the
    // wood).
    for (const Island& island : c.islands) {
        std::string d = svg.path(island.outline, true);
        svg.out << "<path d=\"" << d << "\" fill=\"" << kBankShade
                << "\" stroke=\"#102A43\" stroke-opacity=\"0.18\""
                << " stroke-width=\"20\" stroke-linejoin=\"round\"/>\n<path d=\"" << d << "\" fill=\""
                << kBankShade << "\" stroke=\"" << kBankShade
                << "\" stroke-width=\"30\" stroke-linejoin=\"round\"/>\n<path d=\"" << d
                << "\" fill=\"#F3F8FC\" stroke=\"#FFFFFF\" stroke-width=\"9\" stroke-linejoin=\"round\"/>\n";
    }
    // The start/finish line: a checked band across the trail.
    svg.out << "<rect x=\"" << c.finishCentre.x - c.finishWidth / 2 + 40 << "\" y=\""
            << svg.Y(c.finishCentre) - 12 << "\" width=\"" << c.finishWidth - 80
            << "\" height=\"24\" fill=\"url(#checks)\"/>\n";
}

// The signed angle (radians, left positive) the trail turns through from sample a to sample b.
double turnBetween(const Course& c, size_t a, size_t b) {
    const Vec ta = c.samples[a % c.samples.size()].tangent, tb = c.samples[b % c.samples.size()].tangent;
    return std::atan2(cross(ta, tb), dot(ta, tb));
}

// Where the trail has just come out of a turn: the sample 150 units past the end of every run
// of samples where the trail turns by more than 15 degrees over 400 units, the turn as a whole
// by more than 40 degrees.
std::vector<size_t> turnExits(const Course& c) {
    const size_t n = c.samples.size();
    const size_t half = static_cast<size_t>(200 / c.step), after = static_cast<size_t>(150 / c.step);
    std::vector<bool> turning(n);
    for (size_t k = 0; k < n; ++k)
        turning[k] = std::fabs(turnBetween(c, k + n - half, k + half)) > 15 * M_PI / 180;
    size_t first = 0;  // a sample outside any turn, so that no run is split by the loop's seam
    while (first < n && turning[first]) ++first;
    std::vector<size_t> exits;
    for (size_t i = 0, begin = 0; first < n && i < n; ++i) {
        const size_t k = (first + i) % n, next = (k + 1) % n;
        if (turning[k] && (i == 0 || !turning[(k + n - 1) % n])) begin = k;
        if (turning[k] && !turning[next] && std::fabs(turnBetween(c, begin, k + half)) > 40 * M_PI / 180)
            exits.push_back((k + half + after) % n);
    }
    return exits;
}

// Direction chevrons painted on the trail: three in a row after every turn, pointing the way
// the trail goes on (none on the range lanes or near the line, which have their own marks).
void writeChevrons(Svg& svg, const Course& c) {
    std::vector<Vec> placed;
    auto clear = [&](Vec p) {
        if (length(p - c.finishCentre) < 300) return false;
        for (Vec q : placed)
            if (length(p - q) < 400) return false;
        return true;
    };
    for (size_t k : turnExits(c)) {
        const Sample& s = c.samples[k];
        if (s.width < 200 || !clear(s.at)) continue;
        placed.push_back(s.at);
        const double across = std::min(60.0, s.width / 2 - 60);
        for (int i = 0; i < 3; ++i) {
            const Sample& at = c.samples[(k + static_cast<size_t>(i) * 7) % c.samples.size()];
            auto p = [&](double u, double v) { return at.at + at.tangent * u + at.normal * v; };
            svg.out << "<path d=\"" << svg.path({p(-24, -across), p(24, 0), p(-24, across)}, false)
                    << "\" fill=\"none\" stroke=\"#2E7CC0\" stroke-opacity=\"0.6\" stroke-width=\"16\""
                    << " stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
        }
    }
}

// A wooden fence: a rail with posts, at `extra` units outside an edge.
void writeFence(Svg& svg, const Course& c, size_t from, size_t count, double side, double extra) {
    std::vector<Vec> line = offsetLine(c, from, count, side, extra);
    std::vector<Vec> shadow;
    // Layout y points up, so this shifts the shadow 3 units right and 4 down on the picture.
    for (Vec p : line) shadow.push_back(p + Vec{3, -4});
    svg.out << "<path d=\"" << svg.path(shadow, false)
            << "\" fill=\"none\" stroke=\"#102A43\" stroke-opacity=\"0.15\" stroke-width=\"5\"/>\n"
            << "<path d=\"" << svg.path(line, false)
            << "\" fill=\"none\" stroke=\"#8A5A3B\" stroke-width=\"4\" stroke-linecap=\"round\"/>\n";
    // A post stands at every fifth sample, about 50 units apart.
    for (size_t i = 0; i < line.size(); i += 5) {
        svg.out << "<circle cx=\"" << svg.X(line[i]) << "\" cy=\"" << svg.Y(line[i])
                << "\" r=\"4.5\" fill=\"#6B4630\"/>\n";
    }
}

size_t indexAt(const Course& c, double s) {
    // Adding a lap allows places before the finish line: on a lap of 10000, -450 becomes 9550,
    // which is sample 955 at step 10. The modulo on the index catches a value that rounds up to a
    // full lap.
    double wrapped = std::fmod(s + c.length, c.length);
    return static_cast<size_t>(std::round(wrapped / c.step)) % c.samples.size();
}

void writeFurniture(Svg& svg, const Course& c) {
    // The finish fences begin 450 units before the line and are 900 long, so they run equally far
    // past it. Those at a range, 560 long from 280 before it, are centred likewise.
    const size_t span = static_cast<size_t>(900 / c.step);
    for (double side : {-1.0, 1.0}) writeFence(svg, c, indexAt(c, -450), span, side, 34);
    for (const Range& r : c.ranges) {
        const size_t lane = static_cast<size_t>(560 / c.step);
        for (double side : {-1.0, 1.0}) writeFence(svg, c, indexAt(c, r.s - 280), lane, side, 30);
        double side = r.side == Side::Right ? 1 : -1;
        // The deck's centre comes to 60 + 130 = 190 units from the centre line, the same spot that
        // writeTrees keeps clear.
        Vec deck = r.place + r.normal * (side * (kRangeLaneWidth / 2 + 130));
        // The deck lies along the lane, upright beside a level lane (its numbers read) and
        // turned a quarter beside a steep one, its banner edge away from the lane.
        Vec out = r.normal * side;
        double turn = std::fabs(r.tangent.x) >= std::fabs(r.tangent.y) ? 0 : (out.x > 0 ? 90 : -90);
        svg.use("shoot_place", deck, {256, 176}, 256, turn);
    }
    // Flags on the outside of the turns, red and blue in turn.
    const size_t n = c.samples.size();
    int flag = 0;
    // Looks at every 14th sample and compares the directions six samples before and after it.
    for (size_t k = 0; k < n; k += 14) {
        const Sample& a = c.samples[(k + n - 6) % n];
        const Sample& b = c.samples[(k + 6) % n];
        double turn = cross(a.tangent, b.tangent);  // > 0: turning left
        // The cross product of two unit vectors is the sine of the angle between them, so turns of
        // less than about nine degrees get no flag; nor do the narrowed lanes at the ranges.
        if (std::fabs(turn) < 0.16 || c.samples[k].width < 200) continue;
        // In a left turn the outside is on the right, where the normal points.
        double outside = turn > 0 ? 1 : -1;
        const Sample& s = c.samples[k];
        Vec at = s.at + s.normal * (outside * (s.width / 2 + 8));
        // The symbol is centred on its point, so raising the 48-unit flag by 16 leaves the spot
        // beside the edge 8 units above its bottom. The counter rises only when a flag is drawn,
        // so skipped places do not disturb the change of colours.
        svg.use(flag++ % 2 ? "flag_blue" : "flag", at + Vec{6, 16}, {32, 48}, 32);
    }
}

void writeTrees(Svg& svg, const Course& c) {
    TrailIndex index(c);
    struct Tree {
        Vec at;
        double size;
        bool snowy;
    };
    std::vector<Tree> trees;
    const uint32_t seed = c.source.seed;
    const double kSpacing = 96;
    for (double y = -40; y < c.gridHeight() + 60; y += kSpacing) {
        for (double x = -40; x < c.gridWidth() + 60; x += kSpacing) {
            uint32_t h = hash(wrapped(x * 7 + 11), wrapped(y * 13 + 5), seed);
            Vec p{x + (unit(h) - 0.5) * kSpacing * 0.9, y + (unit(h >> 8) - 0.5) * kSpacing * 0.9};
            double size = 70 + unit(hash(h, 3, seed)) * 70;
            if (index.edgeDistance(p) < size * 0.45 + 36) continue;
            double wood = noise(p.x, p.y, 700, seed) * 0.75 + noise(p.x, p.y, 220, seed + 1) * 0.25;
            if (wood > 0.35 + 0.45 * c.source.treeDensity) continue;  // clearings
            bool nearFurniture = length(p - c.finishCentre) < 260;
            for (const Range& r : c.ranges) {
                double side = r.side == Side::Right ? 1 : -1;
                nearFurniture = nearFurniture || length(p - (r.place + r.normal * (side * 190))) < 230;
            }
            if (nearFurniture) continue;
            trees.push_back({p, size, unit(hash(h, 9, seed)) < 0.35});
        }
    }
    for (const Island& island : c.islands) {
        const int count = std::max(3, static_cast<int>(island.radius / 28));
        for (int i = 0; i < count; ++i) {
            uint32_t h = hash(static_cast<uint32_t>(i), static_cast<uint32_t>(island.at.x), seed);
            double a = 2 * M_PI * unit(h), r = (island.radius - 35) * std::sqrt(unit(h >> 8));
            trees.push_back(
                {island.at + Vec{std::cos(a), std::sin(a)} * r, 70 + unit(h >> 4) * 40, i % 3 == 0});
        }
    }
    // Lower trees are drawn last, so crowns overlap as seen from above with the light in front.
    std::sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.at.y > b.at.y; });
    for (const Tree& t : trees) {
        double turn = (unit(hash(wrapped(t.at.x), wrapped(t.at.y), seed)) - 0.5) * 30;
        svg.use(t.snowy ? "tree_snowy" : "tree", t.at, {128, 128}, t.size, turn);
    }
}

void writeOverlay(Svg& svg, const Course& c) {
    std::vector<Vec> route;
    // Every 16th sample, about 160 units apart, is enough for the broad dashed route.
    for (size_t k = 0; k < c.samples.size(); k += 16) route.push_back(c.samples[k].at);
    svg.out << "<path d=\"" << svg.path(route, true)
            << "\" fill=\"none\" stroke=\"#D8443A\" stroke-width=\"36\" stroke-dasharray=\"160 80\"/>\n";
    // Arrowheads point in the skiing direction, the first about 600 units past the finish line and
    // the next ones about 1800 apart.
    for (size_t k = 60; k < c.samples.size(); k += 180) {
        const Sample& s = c.samples[k];
        Vec tip = s.at + s.tangent * 90, l = s.at - s.tangent * 30 - s.normal * 70,
            r = s.at - s.tangent * 30 + s.normal * 70;
        svg.out << "<path d=\"" << svg.path({tip, l, r}, true) << "\" fill=\"#A52F28\"/>\n";
    }
    for (const Range& r : c.ranges) {
        svg.out << "<circle cx=\"" << svg.X(r.place) << "\" cy=\"" << svg.Y(r.place)
                << "\" r=\"110\" fill=\"#F4B534\" stroke=\"#102A43\" stroke-width=\"16\"/>\n";
    }
    svg.out << "<circle cx=\"" << svg.X(c.start) << "\" cy=\"" << svg.Y(c.start)
            << "\" r=\"80\" fill=\"#2E7CC0\" stroke=\"#F6FAFD\" stroke-width=\"16\"/>\n";
    svg.out << "<rect x=\"" << c.finishCentre.x - c.finishWidth / 2 << "\" y=\"" << svg.Y(c.finishCentre) - 30
            << "\" width=\"" << c.finishWidth << "\" height=\"60\" fill=\"#102A43\"/>\n";
}

}  // namespace

std::string courseSvg(const Course& c, const std::string& art, int overview, std::string* error) {
    std::map<std::string, Art> pictures;
    for (const char* name : {"tree", "tree_snowy", "shoot_place", "flag", "snow_tile"}) {
        if (!readArt(art + "/" + name + ".svg", pictures[name], error)) return {};
    }
    Svg svg(c.gridHeight());
    const double scale = overview > 0 ? 1.0 / overview : 1.0;
    svg.out
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        << std::round(c.gridWidth() * scale) << "\" height=\"" << std::round(c.gridHeight() * scale)
        << "\" viewBox=\"0 0 " << c.gridWidth() << ' ' << c.gridHeight() << "\">\n";
    writeDefs(svg, c, pictures);
    writeTrail(svg, c);
    writeChevrons(svg, c);
    writeFurniture(svg, c);
    writeTrees(svg, c);
    if (overview > 0) writeOverlay(svg, c);
    svg.out << "</svg>\n";
    return svg.out.str();
}

namespace {

// Starts a program (found through PATH) with its arguments; 0 when it could not be started.
pid_t spawn(std::vector<std::string> args) {
    // The pointers refer to the strings in args, which is a copy held by this function, so they
    // stay valid until posix_spawnp returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// The program's exit status, or -1 when it did not exit normally.
int wait(pid_t pid) {
    int status = 0;
    // A program ended by a signal has no exit status, so it counts as a failure.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

unsigned threadCount() {
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one
    // thread.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace

bool render(const std::string& rsvg, const std::string& svg, const std::string& png, std::string* error) {
    // The arguments go to the program as a list and not through a shell, so spaces in the paths
    // need no quoting.
    pid_t pid = spawn({rsvg, "-o", png, svg});
    if (!pid || wait(pid) != 0) {
        *error = rsvg + " failed on " + svg;
        return false;
    }
    return true;
}

namespace {

// --- One palette for the whole course ------------------------------------------------------
//
// The course's art is flat: a few hundred colours with their edges' blends. A palette of 256
// picked from the whole picture by median cut keeps its look and makes a tile a third of its
// full-colour size; every tile shares it. Colours are binned at 6 bits a channel, so the
// close shades of snow stay apart.

constexpr int kBits = 6;
// Six bits for each of three channels make 262144 bins.
constexpr int kBins = 1 << (3 * kBits);

int binOf(const uint8_t* p) {
    // Keeps the top six bits of red, green and blue, red uppermost: white lands in bin 262143. The
    // fourth byte, alpha, has no influence.
    return ((p[0] >> (8 - kBits)) << (2 * kBits)) | ((p[1] >> (8 - kBits)) << kBits) | (p[2] >> (8 - kBits));
}

// The sums keep all eight bits of each channel, so a palette colour is the mean of real pixels and
// not the centre of a bin.
struct Bin {
    uint64_t count = 0;
    uint64_t sum[3] = {0, 0, 0};
};

struct Palette {
    std::vector<SDL_Color> colours;
    std::vector<uint8_t> index;  // by bin
};

// Expects four bytes a pixel with red first, the format loadRgba converts to. Counts the pixels in
// bins, splits the used bins into at most 256 boxes and makes each box one colour.
Palette makePalette(const SDL_Surface* picture) {
    std::vector<Bin> bins(kBins);
    for (int y = 0; y < picture->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch;
        for (int x = 0; x < picture->w; ++x) {
            const uint8_t* p = row + 4 * x;
            Bin& b = bins[static_cast<size_t>(binOf(p))];
            ++b.count;
            for (int c = 0; c < 3; ++c) b.sum[c] += p[c];
        }
    }
    std::vector<int> used;
    for (int i = 0; i < kBins; ++i)
        if (bins[static_cast<size_t>(i)].count) used.push_back(i);
    auto channel = [](int bin, int c) { return (bin >> (kBits * (2 - c))) & ((1 << kBits) - 1); };

    // Boxes are ranges of `used`; split the one with the most pixels times its widest spread.
    struct Box {
        size_t from, to;  // [from, to)
    };
    // The boxes together cover `used` without overlap. A split sorts only inside its own range, so
    // the other boxes stay valid.
    std::vector<Box> boxes = {{0, used.size()}};
    while (boxes.size() < 256) {
        size_t best = boxes.size();
        double bestScore = 0;
        int bestChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box with a single bin cannot be split further.
            if (boxes[i].to - boxes[i].from < 2) continue;
            uint64_t count = 0;
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (size_t k = boxes[i].from; k < boxes[i].to; ++k) {
                count += bins[static_cast<size_t>(used[k])].count;
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], channel(used[k], c));
                    hi[c] = std::max(hi[c], channel(used[k], c));
                }
            }
            int wide = 0;
            for (int c = 1; c < 3; ++c)
                if (hi[c] - lo[c] > hi[wide] - lo[wide]) wide = c;
            // The root damps the pixel count, so large plain areas do not take up the palette:
            // 10000 pixels with a spread of 4 score 400, while 400 pixels with a spread of 30
            // score 600.
            double score = std::sqrt(static_cast<double>(count)) * (hi[wide] - lo[wide]);
            if (score > bestScore) {
                bestScore = score;
                best = i;
                bestChannel = wide;
            }
        }
        // Every box is down to one bin, so the picture needs fewer than 256 colours and the
        // palette stays shorter.
        if (best == boxes.size()) break;
        Box box = boxes[best];
        auto first = used.begin() + static_cast<long>(box.from),
             last = used.begin() + static_cast<long>(box.to);
        std::sort(first, last,
                  [&](int a, int b) { return channel(a, bestChannel) < channel(b, bestChannel); });
        uint64_t total = 0, half = 0;
        for (auto it = first; it != last; ++it) total += bins[static_cast<size_t>(*it)].count;
        size_t cut = box.from;
        // Bins join the lower box while together they hold at most half of the pixels: counts of
        // 10, 20 and 50 have a half of 40, so the cut falls after the second.
        while (cut < box.to - 1 && half + bins[static_cast<size_t>(used[cut])].count <= total / 2)
            half += bins[static_cast<size_t>(used[cut++])].count;
        // Leaves at least one bin on each side, even when the first alone holds more than half of
        // the pixels; an empty box would spend a colour on nothing.
        cut = std::clamp(cut, box.from + 1, box.to - 1);
        boxes[best] = {box.from, cut};
        boxes.push_back({cut, box.to});
    }
    Palette out;
    // Bins without a pixel keep index 0, so the table is meant for the picture it was made from.
    out.index.assign(kBins, 0);
    for (const Box& box : boxes) {
        uint64_t count = 0, sum[3] = {0, 0, 0};
        for (size_t k = box.from; k < box.to; ++k) {
            const Bin& b = bins[static_cast<size_t>(used[k])];
            count += b.count;
            for (int c = 0; c < 3; ++c) sum[c] += b.sum[c];
        }
        auto mean = [&](int c) {
            // Adding half the count rounds to the nearest value: a sum of 11 over 4 pixels gives
            // 13 / 4 = 3. The max guards the division for a picture without pixels, whose only box
            // is empty.
            return static_cast<uint8_t>((sum[c] + count / 2) / std::max<uint64_t>(count, 1));
        };
        // There are at most 256 boxes, so the number fits in a byte.
        const auto index = static_cast<uint8_t>(out.colours.size());
        out.colours.push_back({mean(0), mean(1), mean(2), 255});
        for (size_t k = box.from; k < box.to; ++k) out.index[static_cast<size_t>(used[k])] = index;
    }
    return out;
}

}  // namespace

namespace {

// An 8-bit copy of the part of `picture` at (x0, y0) as large as `out` (INDEX8) into `out`.
void toPalette(const SDL_Surface* picture, int x0, int y0, const Palette& palette, SDL_Surface* out) {
    // Nothing is clipped here: the caller has to make sure that the part lies wholly inside the
    // picture. Rows are found through pitch, since they may be longer than their pixels.
    for (int y = 0; y < out->h; ++y) {
        const auto* from = static_cast<const uint8_t*>(picture->pixels) +
                           static_cast<size_t>(y0 + y) * static_cast<size_t>(picture->pitch) +
                           static_cast<size_t>(x0) * 4;
        uint8_t* to = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < out->w; ++x) to[x] = palette.index[static_cast<size_t>(binOf(from + 4 * x))];
    }
}

SDL_Surface* paletteSurface(int w, int h, const Palette& palette) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    // May return null, which both callers test before use.
    if (out) {
        SDL_SetPaletteColors(out->format->palette, palette.colours.data(), 0,
                             static_cast<int>(palette.colours.size()));
    }
    return out;
}

SDL_Surface* loadRgba(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    // The conversion makes a surface of its own, so the loaded one can go at once. The caller
    // frees the result, which is null if loading or converting failed.
    SDL_Surface* picture = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    return picture;
}

}  // namespace

bool reducePalette(const std::string& png, std::string* error) {
    SDL_Surface* picture = loadRgba(png);
    if (!picture) {
        *error = "cannot read " + png;
        return false;
    }
    const Palette palette = makePalette(picture);
    SDL_Surface* out = paletteSurface(picture->w, picture->h, palette);
    bool ok = out != nullptr;
    if (ok) {
        toPalette(picture, 0, 0, palette, out);
        // Replaces the very file that was read, which is possible because the picture is already
        // in memory.
        ok = IMG_SavePNG(out, png.c_str()) == 0;
        SDL_FreeSurface(out);
    }
    SDL_FreeSurface(picture);
    if (!ok) *error = "cannot write " + png;
    return ok;
}

bool cutTiles(const std::string& png, int columns, int rows, const std::string& folder, std::string* error) {
    SDL_Surface* picture = loadRgba(png);
    const int tile = static_cast<int>(kTile);
    // toPalette relies on this exact match of size: five columns need a width of 1600.
    if (!picture || picture->w != columns * tile || picture->h != rows * tile) {
        *error = png + ": cannot read the rendered course, or it is not the grid's size";
        if (picture) SDL_FreeSurface(picture);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // rfind with position 0 tests for the prefix. Without the removal, tiles from an earlier
        // bake of a larger grid would stay in the folder.
        if (entry.path().filename().string().rfind("map_", 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
    const Palette palette = makePalette(picture);
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::mutex errorLock;  // guards *error
    auto work = [&] {
        // Each worker reuses a surface of its own, while the picture and the palette are shared
        // and only read, so the pixels need no lock.
        SDL_Surface* out = paletteSurface(tile, tile, palette);
        // The atomic increment gives each number to one worker only, and a worker stops at its
        // first number past the last tile.
        for (int k = next++; out && k < columns * rows; k = next++) {
            // Tiles are numbered row by row from the top left: with five columns, tile 7 is in
            // column 2 of row 1, at pixel (640, 320).
            toPalette(picture, (k % columns) * tile, (k / columns) * tile, palette, out);
            // The game asks for the prefix and "map_<k>" with no extension: that is the file.
            std::string name = folder + "/map_" + std::to_string(k);
            // A failed tile does not stop the others; the message left in *error is that of the
            // last failure.
            if (IMG_SavePNG(out, name.c_str()) != 0) {
                std::lock_guard<std::mutex> lock(errorLock);
                *error = "cannot write " + name;
                ok = false;
            }
        }
        if (!out) ok = false;
        if (out) SDL_FreeSurface(out);
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threadCount(); ++i) pool.emplace_back(work);
    // The workers use the picture, the palette and the counters by reference, so all of them must
    // have ended before the picture is freed and *error is read without the lock.
    for (std::thread& t : pool) t.join();
    SDL_FreeSurface(picture);
    // A worker without a surface clears ok but writes no message, so one is supplied here.
    if (!ok && error->empty()) *error = "cannot make the tiles' surfaces";
    return ok;
}

}  // namespace coursebaker
