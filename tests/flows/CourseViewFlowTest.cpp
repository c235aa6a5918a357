// Every shipped course in the real race screen, at 3:2 and at 19.5:9: wherever the skier is on
// the trail, the view (which stops scrolling at the course's extent) keeps the skier clear of
// the race's controls and counters. Near the edge of the extent the view stops and the skier
// moves off the middle, towards the screen's edge and the controls along it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/NodePath.h"
#include "game/app/Navigator.h"
#include "game/race/CourseRecord.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/state/Database.h"
#include "tests/flows/FlowFixture.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The screen area a control covers: its own box and its children's, in world space.
void coverage(const engine::Node* node, Rect* out) {
    if (!node->isVisible()) return;
    const engine::Size size = node->getContentSize();
    if (size.width > 0 && size.height > 0) {
        Vec2 a = node->convertToWorldSpace(Vec2(0, 0)),
             b = node->convertToWorldSpace(Vec2(size.width, size.height));
        Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        if (out->size.width > 0) {
            const float x0 = std::min(out->minX(), box.minX()), y0 = std::min(out->minY(), box.minY());
            box =
                Rect(x0, y0, std::max(out->maxX(), box.maxX()) - x0, std::max(out->maxY(), box.maxY()) - y0);
        }
        *out = box;
    }
    for (const engine::Node* child : node->getChildren()) coverage(child, out);
}

float distanceToRect(Vec2 p, const Rect& r) {
    const float dx = std::max({r.minX() - p.x, 0.0f, p.x - r.maxX()});
    const float dy = std::max({r.minY() - p.y, 0.0f, p.y - r.maxY()});
    return std::sqrt(dx * dx + dy * dy);
}

// The skier's extreme places: every border point moved in by the bumper, on the trail's side
// (the trail lies to the right of every border).
std::vector<Vec2> skierPlaces(const game::CourseRecord& course) {
    const float bumper = game::TrackActor::kBumperRadius * 32;
    std::vector<Vec2> out;
    for (const std::vector<Vec2>& line : course.borders) {
        for (size_t i = 1; i + 1 < line.size(); ++i) {
            Vec2 along = line[i + 1] - line[i - 1];
            if (along.length() < 1) continue;
            out.push_back(line[i] + Vec2(along.y, -along.x) / along.length() * bumper);
        }
    }
    return out;
}

class CourseViewFlowTest : public flowtest::FlowFixture {};

TEST_F(CourseViewFlowTest, NoCourseLetsTheSkierUnderTheControls) {
    const char* const controls[] = {"butPause",  "nodeTimer",    "nodeCoins",    "nodeLoop",
                                    "nodeEndur", "nodeJoystick", "nodeForceCtrl"};
    const float bumper = game::TrackActor::kBumperRadius * 32;
    for (engine::Size screen : {engine::Size(960, 640), engine::Size(1386, 640)}) {
        sim::Driver::Options options;
        options.frame = screen;
        start(options);
        ASSERT_TRUE(run("frames 30\n"));
        const engine::ValueVector* list = game::Database::i()->trackList();
        ASSERT_NE(list, nullptr);
        for (size_t t = 0; t < list->size(); ++t) {
            game::TrackScene* scene = game::TrackScene::create(true, (*list)[t].asValueMap(), -1);
            ASSERT_NE(scene, nullptr);
            game::Navigator::i()->push(scene, game::Navigator::Animation::None);
            ASSERT_TRUE(run("frames 2\n"));
            std::vector<Rect> covered;
            for (const char* name : controls) {
                const engine::Node* node = engine::findByNamePath(scene, name).node;
                ASSERT_NE(node, nullptr) << name;
                Rect box;
                coverage(node, &box);
                ASSERT_GT(box.size.width, 0) << name;
                covered.push_back(box);
            }
            // The view's centre as the map clamps it, and the skier on the screen.
            const engine::Size view = scene->getMap()->getViewSize(), extent = scene->getMap()->getExtent();
            int under = 0;
            for (Vec2 p : skierPlaces(scene->getCourse())) {
                Vec2 centre(std::max(p.x, view.width / 2), std::max(p.y, view.height / 2));
                centre = Vec2(std::min(centre.x, extent.width - view.width / 2),
                              std::min(centre.y, extent.height - view.height / 2));
                const Vec2 onScreen = p - centre + Vec2(view.width / 2, view.height / 2);
                for (size_t c = 0; c < covered.size(); ++c) {
                    if (distanceToRect(onScreen, covered[c]) < bumper && ++under <= 3) {
                        ADD_FAILURE()
                            << "track " << t << " at " << screen.width << "x" << screen.height
                            << ": a skier at (" << p.x << ", " << p.y << ") is under " << controls[c];
                    }
                }
            }
            EXPECT_EQ(under, 0) << "track " << t << " at " << screen.width << "x" << screen.height;
            game::Navigator::i()->pop(game::Navigator::Animation::None);
            ASSERT_TRUE(run("frames 2\n"));
        }
    }
}

}  // namespace
