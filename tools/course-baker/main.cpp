// course-baker: turns a course source (docs/course-format.md) into the course's tiles and its
// map record, and merges the records into the track catalogue.
//
//   course-baker bake SOURCE --art DIR --rsvg PROGRAM --res DIR --work DIR --record OUT.plist
//   course-baker overview SOURCE --art DIR --rsvg PROGRAM --work DIR --out OUT.png
//   course-baker merge CATALOGUE.plist OUT.plist RECORD.plist...
//   course-baker view SOURCE --out OUT.csb [--at start|range]
//   course-baker palette PICTURE.png
//
// bake: checks the course, writes its picture (WORK/<name>.svg), renders it and cuts it into
// RES/img/Track/<name>/map_<k>, and writes the record (the track's index and its "map"
// dictionary) to OUT.plist. overview: the whole course at an eighth of its size with its
// route, direction, ranges, start and finish line drawn over it (for the docs). merge: the catalogue with
// each record's "map" put into its track's entry; every track needs exactly one record. Exit status: 0 done,
// 1 the course or a file failed (the reason on stderr), 2 bad arguments.

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "game/race/CourseRecord.h"
#include "tools/course-baker/Course.h"
#include "tools/course-baker/Picture.h"

using coursebaker::Course;
using coursebaker::Vec;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: course-baker bake SOURCE --art DIR --rsvg PROGRAM --res DIR --work DIR --record OUT.plist\n"
        "       course-baker overview SOURCE --art DIR --rsvg PROGRAM --work DIR --out OUT.png\n"
        "       course-baker merge CATALOGUE.plist OUT.plist RECORD.plist...\n"
        "       course-baker view SOURCE --out OUT.csb [--at start|range]\n"
        "       course-baker palette PICTURE.png\n");
    return 2;
}

int failed(const std::string& why) {
    std::fprintf(stderr, "course-baker: %s\n", why.c_str());
    return 1;
}

// Layout units to a tenth, as the record keeps them.
engine::Vec2 point(Vec p) {
    return engine::Vec2(static_cast<float>(std::round(p.x * 10) / 10),
                        static_cast<float>(std::round(p.y * 10) / 10));
}

std::vector<engine::Vec2> chain(const std::vector<Vec>& edge, bool reversed) {
    // Every fourth sample (40 units apart) is fine enough for a smooth wall; the loop is
    // closed by repeating its first point, as an open chain.
    std::vector<engine::Vec2> out;
    const size_t n = edge.size();
    for (size_t i = 0; i < n; i += 4) out.push_back(point(edge[reversed ? (n - i) % n : i]));
    out.push_back(point(edge[0]));
    return out;
}

/// The course as the track map, the race and the wrong-way check read it.
game::CourseRecord courseRecord(const Course& c) {
    game::CourseRecord r;
    r.path = "img/Track/" + c.source.name + "/";
    r.columns = c.source.columns;
    r.rows = c.source.rows;
    r.startSprite = point(c.finishCentre);
    r.center = point(c.start);
    r.marginTop = static_cast<float>(c.source.marginTop);
    r.marginRight = static_cast<float>(c.source.marginRight);
    // The trail lies to the right of every chain: Box2D's chains collide on their right side
    // only, so the left edge runs with the skier, the right edge against, and the islands'
    // outlines anticlockwise.
    r.borders = {chain(c.leftEdge, false), chain(c.rightEdge, true)};
    for (const auto& island : c.islands) {
        std::vector<engine::Vec2>& outline = r.borders.emplace_back();
        for (Vec p : island.outline) outline.push_back(point(p));
        outline.push_back(point(island.outline.front()));
    }
    for (const auto& range : c.ranges) r.shootPlaces.push_back(point(range.place));
    for (size_t k = 0; k < c.samples.size(); k += 16) r.route.push_back(point(c.samples[k].at));
    for (const auto& coin : c.coins) r.bonuses.push_back({2, point(coin.at), 28, 1});
    const engine::Vec2 corner = point(c.finishCentre - Vec{c.finishWidth / 2, c.finishHeight / 2});
    const engine::Vec2 size = point(Vec{c.finishWidth, c.finishHeight});
    r.finishLine = engine::Rect(corner.x, corner.y, size.x, size.y);
    return r;
}

struct BakeArgs {
    bool overviewOnly = false;
    std::string source, art, rsvg, res, work, record, overview;
};

int bake(const BakeArgs& a) {
    std::string error;
    auto source = coursebaker::readSource(a.source, &error);
    if (!source) return failed(error);
    auto course = coursebaker::buildCourse(*source, &error);
    if (!course) return failed(error);

    std::error_code ec;
    std::filesystem::create_directories(a.work, ec);
    if (a.overviewOnly) {
        const std::string svg = a.work + "/" + source->name + "-overview.svg";
        std::string text = coursebaker::courseSvg(*course, a.art, 8, &error);
        if (text.empty()) return failed(error);
        if (!engine::FileUtils::writeFileAtomically(svg, text)) return failed("cannot write " + svg);
        bool ok = coursebaker::render(a.rsvg, svg, a.overview, &error) &&
                  coursebaker::reducePalette(a.overview, &error);
        return ok ? 0 : failed(error);
    }
    const std::string svg = a.work + "/" + source->name + ".svg";
    const std::string png = a.work + "/" + source->name + ".png";
    std::string text = coursebaker::courseSvg(*course, a.art, 0, &error);
    if (text.empty()) return failed(error);
    if (!engine::FileUtils::writeFileAtomically(svg, text)) return failed("cannot write " + svg);
    if (!coursebaker::render(a.rsvg, svg, png, &error)) return failed(error);
    if (!coursebaker::cutTiles(png, source->columns, source->rows, a.res + "/img/Track/" + source->name,
                               &error))
        return failed(error);
    std::filesystem::remove(png, ec);  // the tiles hold it now

    // The record goes through the game's own check: a course the race would refuse is not baked.
    const ValueMap map = courseRecord(*course).write();
    if (!game::CourseRecord::read(map, &error)) return failed(a.source + ": the map record's " + error);
    ValueMap record;
    record["track"] = Value(source->track);
    record["map"] = Value(map);
    if (!engine::plist::writeFile(Value(std::move(record)), a.record))
        return failed("cannot write " + a.record);
    std::printf("course-baker: %s: track %d, %d x %d tiles, lap %.0f units, %zu ranges, %zu coins\n",
                a.source.c_str(), source->track, source->columns, source->rows, course->length,
                course->ranges.size(), course->coins.size());
    return 0;
}

int merge(const std::string& catalogue, const std::string& out, const std::vector<std::string>& records) {
    ValueMap root = engine::plist::readMapFile(catalogue);
    auto list = root.find("list");
    if (list == root.end() || list->second.getType() != Value::Type::Vector)
        return failed(catalogue + " has no track list");
    ValueVector& tracks = list->second.asValueVector();
    std::map<int, std::string> seen;
    for (const std::string& path : records) {
        ValueMap r = engine::plist::readMapFile(path);
        auto track = r.find("track");
        auto map = r.find("map");
        if (track == r.end() || map == r.end()) return failed(path + " is not a course record");
        int index = track->second.asInt();
        if (index < 0 || static_cast<size_t>(index) >= tracks.size())
            return failed(path + " is for track " + std::to_string(index) + ", which the catalogue lacks");
        if (!seen.emplace(index, path).second)
            return failed(path + " and " + seen[index] + " are both for track " + std::to_string(index));
        tracks[static_cast<size_t>(index)].asValueMap()["map"] = map->second;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!seen.count(static_cast<int>(i))) return failed("track " + std::to_string(i) + " has no course");
    }
    if (!engine::plist::writeFile(Value(std::move(root)), out)) return failed("cannot write " + out);
    return 0;
}

// A layout of the tiles under a 1400 x 720 view centred on `at`, as sprites of the baked tiles,
// with the start banner, the coins and a skier standing at `at`.
int view(const std::string& sourcePath, const std::string& out, bool atRange) {
    std::string error;
    auto source = coursebaker::readSource(sourcePath, &error);
    auto course = source ? coursebaker::buildCourse(*source, &error) : std::nullopt;
    if (!course) return failed(error);
    const Vec at = atRange ? course->ranges.front().place : course->start;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Made by course-baker view from " +
                      sourcePath + ": the course around " + (atRange ? "its first range" : "the start") +
                      " as the race shows it, for the layout preview. -->\n<layout>\n"
                      "  <node class=\"Node\" name=\"root\" size=\"960,640\">\n"
                      "    <node class=\"Node\" name=\"nodeCourse\" hcenter=\"0\" vcenter=\"0\">\n";
    const int rows = source->rows, columns = source->columns;
    char line[256];
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            double x = col * coursebaker::kTile - at.x, y = (rows - 1 - row) * coursebaker::kTile - at.y;
            if (x > 700 || x + coursebaker::kTile < -700 || y > 360 || y + coursebaker::kTile < -360)
                continue;
            std::snprintf(line, sizeof line,
                          "      <node class=\"Sprite\" image=\"img/Track/%s/map_%d\" anchor=\"0,0\" "
                          "pos=\"%.0f,%.0f\"/>\n",
                          source->name.c_str(), col + row * columns, x, y);
            xml += line;
        }
    }
    for (const auto& coin : course->coins) {
        std::snprintf(line, sizeof line,
                      "      <node class=\"Sprite\" image=\"img/Track/bonus_coin.png\" anchor=\"0.5,0.5\" "
                      "pos=\"%.0f,%.0f\"/>\n",
                      coin.at.x - at.x, coin.at.y - at.y);
        xml += line;
    }
    std::snprintf(
        line, sizeof line,
        "      <node class=\"Sprite\" image=\"img/Track/skier_0.png\" anchor=\"0.5,0.5\" pos=\"0,0\"%s/>\n"
        "      <node class=\"Sprite\" image=\"img/Track/start.png\" anchor=\"0.5,0.5\" pos=\"%.0f,%.0f\"/>\n",
        atRange ? " rotation=\"-135\"" : "", course->finishCentre.x - at.x, course->finishCentre.y - at.y);
    xml += line;
    xml += "    </node>\n  </node>\n</layout>\n";
    return engine::FileUtils::writeFileAtomically(out, xml) ? 0 : failed("cannot write " + out);
}

}  // namespace

int main(int argc, char** argv) {
    engine::setLogToStderr(true);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "merge") {
        return merge(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    }
    if (args.size() == 2 && args[0] == "palette") {
        std::string error;
        return coursebaker::reducePalette(args[1], &error) ? 0 : failed(error);
    }
    if (args.size() >= 4 && args[0] == "view" && args[2] == "--out") {
        bool atRange = args.size() == 6 && args[4] == "--at" && args[5] == "range";
        if (args.size() != 4 && !(args.size() == 6 && args[4] == "--at" && (atRange || args[5] == "start")))
            return usage();
        return view(args[1], args[3], atRange);
    }
    if (args.size() < 2 || (args[0] != "bake" && args[0] != "overview")) return usage();
    BakeArgs a;
    a.overviewOnly = args[0] == "overview";
    a.source = args[1];
    std::map<std::string, std::string*> options = {{"--art", &a.art},       {"--rsvg", &a.rsvg},
                                                   {"--work", &a.work},     {"--res", &a.res},
                                                   {"--record", &a.record}, {"--out", &a.overview}};
    for (size_t i = 2; i < args.size(); i += 2) {
        auto it = options.find(args[i]);
        if (it == options.end() || i + 1 >= args.size()) return usage();
        *it->second = args[i + 1];
    }
    if (a.art.empty() || a.rsvg.empty() || a.work.empty()) return usage();
    if (a.overviewOnly ? a.overview.empty() : (a.res.empty() || a.record.empty())) return usage();
    return bake(a);
}
