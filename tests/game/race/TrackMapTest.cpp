// The course map: what configure builds from the map record, the view's tile ranges and
// scrolling, and the texture entries' time to live.

#include "game/race/TrackMap.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/base/MainQueue.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "game/race/Ghost.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackBonus.h"
#include "tests/game/race/TrackMapFixture.h"

using namespace game;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;

namespace {

// Builds real maps over small courses of 320-unit tiles and compares the tiles, positions, bodies
// and texture entries they report with values worked out by hand. Most tests call makeMap, which
// configures a map from a record and adds it to the scene, then move the view with
// setViewPointCenter and read the state back. Map positions are view middle minus course centre,
// so in the 960 × 640 view centre (960, 800) gives (480 - 960, 320 - 800) = (-480, -480). Tile
// loads run in the background and reach the map when a frame runs or finishLoads drains the main
// queue, so a test that does neither sees them pending.
class TrackMapTest : public racetest::TrackMapFixture {};

using Tile = std::pair<int, int>;  // row, column

// The tiles that hold sprites.
std::set<Tile> spriteTiles(const TrackMap* map) {
    // Probes the whole grid, so comparing the result with block() finds missing sprites as well as
    // leftover ones. Being a set, it cannot show two sprites on one tile; some tests check
    // getTileSpriteCount for that reason.
    std::set<Tile> tiles;
    for (int i = 0; i < map->getRows(); ++i) {
        for (int j = 0; j < map->getColumns(); ++j) {
            if (map->getTileSprite(i, j)) tiles.insert({i, j});
        }
    }
    return tiles;
}

// Both ends are inclusive: block(1, 3, 1, 4) is 3 rows × 4 columns = 12 tiles. A minimum above its
// maximum gives an empty set.
std::set<Tile> block(int imin, int imax, int jmin, int jmax) {
    std::set<Tile> tiles;
    for (int i = imin; i <= imax; ++i) {
        for (int j = jmin; j <= jmax; ++j) tiles.insert({i, j});
    }
    return tiles;
}

// The ranges are inclusive and run from 0 to N, where N is one past the last tile, so callers must
// bound them before indexing a tile. For p = (-1000, -700) the view covers x 1000..1960, columns 3
// to 6 of a course whose last column is 5, and y 700..1340, which is rows 2 up to 0 because row 0
// is at the top.
TEST_F(TrackMapTest, ViewIndexRangesCountRowsFromTheTopAndClampToN) {
    TrackMap* map = makeMap(record(6, 5));  // view 960 x 640
    struct Case {
        Vec2 p;
        int imin, imax, jmin, jmax;
    };
    const Case cases[] = {
        {{0, 0}, 2, 4, 0, 3},         {{-1, -1}, 2, 4, 0, 3},
        {{-1000, -700}, 0, 2, 3, 6},  // the right column clamps to the column count
        {{400, 400}, 4, 5, 0, 1},     // the bottom row clamps to the row count
        {{-5000, -5000}, 0, 0, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->getImin(c.p), c.imin) << c.p.x << "," << c.p.y;
        EXPECT_EQ(map->getImax(c.p), c.imax) << c.p.x << "," << c.p.y;
        EXPECT_EQ(map->getJmin(c.p), c.jmin) << c.p.x << "," << c.p.y;
        EXPECT_EQ(map->getJmax(c.p), c.jmax) << c.p.x << "," << c.p.y;
    }
}

TEST_F(TrackMapTest, ViewStopsAtTheCourseEdges) {
    ValueMap withMargins = record(6, 5);
    withMargins["margin_right"] = Value(100);
    withMargins["margin_top"] = Value(40.5);
    TrackMap* map = makeMap(withMargins);
    // The view's middle cannot go below (480, 320), half the view, so a centre of (100, 100)
    // leaves the map at (0, 0).
    map->setViewPointCenter({100, 100});  // near the left edge: the skier is off-centre
    EXPECT_EQ(map->getPosition(), Vec2(0, 0));
    map->setViewPointCenter({5000, 5000});
    // The margins shrink the course from 1920 × 1600 to 1820 × 1559.5, so the middle stops at
    // (1340, 1239.5) and the position is (-860, -919.5). These values are exact in float, which
    // lets the vectors be compared with plain equality.
    EXPECT_EQ(map->getPosition(), Vec2(480 - (1820 - 480), 320 - (1559.5f - 320)));

    ValueMap narrow = record(2, 5);  // 640 wide: narrower than the view
    // The default record has points at x 900 and beyond, outside a 640-wide course, so the centre,
    // range, route and finish line are all moved inside it.
    narrow["center"] = Value("{320, 800}");
    narrow["shoot_places"] = Value(ValueVector{Value("{320, 900}")});
    narrow["route"] = Value(ValueVector{Value("{320, 800}"), Value("{320, 1200}")});
    narrow["finish_line"] = Value("{{270, 700}, {100, 20}}");
    TrackMap* narrowMap = makeMap(narrow);
    narrowMap->setViewPointCenter({1000, 800});
    // Here the two limits contradict each other: the left edge asks for a middle of at least 480,
    // the right edge for at most 640 - 480 = 160. The right edge wins, giving position 320, with
    // the course ending exactly at the view's right side (320 + 640 = 960).
    EXPECT_FLOAT_EQ(narrowMap->getPositionX(), 480 - (640 - 480));
}

TEST_F(TrackMapTest, AJumpFillsTheViewAndDeletesNothing) {
    // makeMap would register the reader, but this test creates the map itself to give it a
    // position before configure runs.
    TrackMapReader::registerReader();
    TrackMap* map = TrackMap::create();
    map->setPosition(-400, -400);  // within a tile of the first view: still filled whole
    configure(map, record(6, 5));  // centre (960, 800): p = (-480, -480)
    EXPECT_EQ(spriteTiles(map), block(1, 3, 1, 4));
    EXPECT_EQ(map->getTileSpriteCount(), 12u);

    map->setViewPointCenter({480, 320});  // p = (0, 0), 480 away
    // The old block stays after the jump and the new one is added. Each has 12 tiles and they
    // share rows 2..3, columns 1..3, which is 6 tiles, so 12 + 12 - 6 = 18 sprites remain.
    std::set<Tile> expected = block(1, 3, 1, 4);
    for (const Tile& t : block(2, 4, 0, 3)) expected.insert(t);
    EXPECT_EQ(spriteTiles(map), expected);
    EXPECT_EQ(map->getTileSpriteCount(), 18u);
}

// A window widened mid-race showed no tiles past the old width and kept the skier at the old
// middle; made narrower again, it kept the extra sprites.
TEST_F(TrackMapTest, AResizedWindowGetsItsViewFilledAndTheSkierInItsMiddle) {
    TrackMap* map = makeMap(record(6, 5));  // centre (960, 800), view over rows 1..3, columns 1..4
    ASSERT_EQ(spriteTiles(map), block(1, 3, 1, 4));
    engine::Director& director = engine::Director::i();

    director.setFrameSize(engine::Size(1280, 640));
    // Resizing the window does not touch the map by itself. Its view is out of date until the next
    // setViewPointCenter, even when that call passes an unchanged centre.
    EXPECT_FALSE(map->isViewCurrent());
    map->setViewPointCenter(map->getCenter());
    EXPECT_TRUE(map->isViewCurrent());
    EXPECT_EQ(map->getViewSize(), engine::Size(1280, 640));
    EXPECT_EQ(map->getPosition(), Vec2(640 - 960, 320 - 800));
    // With the middle still at x = 960, the 1280-wide view covers x 320..1600, which adds column
    // 5. Back at 960 it covers 480..1440, and column 5 has to go again.
    EXPECT_EQ(spriteTiles(map), block(1, 3, 1, 5));

    director.setFrameSize(engine::Size(960, 640));
    map->setViewPointCenter(map->getCenter());
    EXPECT_EQ(map->getPosition(), Vec2(480 - 960, 320 - 800));
    EXPECT_EQ(spriteTiles(map), block(1, 3, 1, 4));
    EXPECT_EQ(map->getTileSpriteCount(), 12u);
}

// The view is exactly 3 tiles wide and 2 high, so its opposite edges pass tile borders in the same
// call. Going right, it starts at x 480..1440 and reaches 640..1600 on the 40th step, where column
// 1 leaves and column 5 enters together. That is why the count stays at 12 throughout.
TEST_F(TrackMapTest, SlowScrollAddsTheIncomingLineAndRemovesTheOutgoingOne) {
    struct Case {
        const char* name;
        Vec2 step;  // 80 steps of it make one tile
        std::set<Tile> after;
    };
    const Case cases[] = {
        {"right", {4, 0}, block(1, 3, 2, 5)},
        {"left", {-4, 0}, block(1, 3, 0, 3)},
        {"up", {0, 4}, block(0, 2, 1, 4)},
        {"down", {0, -4}, block(2, 4, 1, 4)},
    };
    for (const Case& c : cases) {
        // A new map for each direction, so every case starts from the same centre. The 320 units
        // of travel stay clear of the course's edges, where the view would stop.
        TrackMap* map = makeMap(record(6, 5));  // view over rows 1..3, columns 1..4
        ASSERT_EQ(spriteTiles(map), block(1, 3, 1, 4));
        Vec2 centre = map->getCenter();
        int changes = 0;
        std::set<Tile> before = spriteTiles(map);
        for (int k = 0; k < 80; ++k) {
            centre += c.step;
            map->setViewPointCenter(centre);
            std::set<Tile> now = spriteTiles(map);
            EXPECT_EQ(now.size(), 12u) << c.name << " step " << k;
            if (now != before) ++changes;
            before = now;
        }
        EXPECT_EQ(spriteTiles(map), c.after) << c.name;
        EXPECT_EQ(changes, 1) << c.name << ": one line in, one line out, in one call";
    }
}

TEST_F(TrackMapTest, TileZeroIsTheTopLeftTile) {
    TrackMap* map = makeMap(record(6, 5));
    // The y of 5000 is held at 1600 - 320 = 1280, which puts rows 0 and 1 in view.
    map->setViewPointCenter({480, 5000});  // the top-left corner of the course
    engine::Sprite* topLeft = map->getTileSprite(0, 0);
    ASSERT_NE(topLeft, nullptr);
    // Sprites are anchored at their bottom-left corner and y grows upwards, so the top row of five
    // sits at 4 × 320 = 1280.
    EXPECT_EQ(topLeft->getPosition(), Vec2(0, 4 * 320));
    EXPECT_EQ(topLeft->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(topLeft->getTexture(), nullptr) << "waits for its load: nothing decodes in the frame";
    // Read here rather than at the start of the test, so that images configure has already
    // decoded, such as the start marker's, stay out of the difference below.
    const size_t decodes = engine::TextureCache::i().getDecodeCount();
    finishLoads();
    ASSERT_NE(topLeft->getTexture(), nullptr);
    EXPECT_EQ(topLeft->getContentSize(), engine::Size(320, 320));
    EXPECT_TRUE(endsWith(topLeft->getTexture()->getPath(), "tiles/map_0"));
    engine::Sprite* tile8 = map->getTileSprite(1, 2);  // k = column + row × columns
    ASSERT_NE(tile8, nullptr);
    EXPECT_EQ(tile8->getPosition(), Vec2(640, 3 * 320));
    EXPECT_TRUE(endsWith(tile8->getTexture()->getPath(), "tiles/map_8"));
    EXPECT_EQ(map->getTileFile(8), "tiles/map_8");
    EXPECT_EQ(engine::TextureCache::i().getDecodeCount() - decodes, map->getTileTextureCount())
        << "one decode a tile";
}

TEST_F(TrackMapTest, TexturesLiveTwoHundredFramesAfterLeavingTheMarginAndWaitForTheirLoad) {
    ValueMap wide = record(12, 5);
    wide["center"] = Value("{480, 800}");  // view over columns 0..3: textures for 0..5
    TrackMap* map = makeMap(wide);         // no frame runs: the loads stay pending
    // Textures are requested two tiles beyond the view on every side, bounded by the grid: columns
    // 0..3 become 0..5, and rows 1..3 become all five.
    EXPECT_EQ(map->getTileTextureCount(), 6u * 5u);
    map->setViewPointCenter({3360, 800});  // the right end: columns 9..11, textures 7..11
    for (int k = 1; k < 250; ++k) map->setViewPointCenter({3360, 800});

    // After 250 calls away from the left end the 200-call life has run out, but an entry whose
    // load is pending is kept at 0 instead of being removed.
    TrackMap::TextureState left = map->getTextureState(2, 0);
    EXPECT_TRUE(left.present) << "expired while loading: it stays";
    EXPECT_FALSE(left.loaded);
    EXPECT_EQ(left.ttl, 0);
    EXPECT_EQ(map->getTextureState(2, 11).ttl, TrackMap::kTextureTtl);
    // Column 6 lies between the old textures (0..5) and the new ones (7..11). A jump requests
    // nothing for the tiles it passes over.
    EXPECT_FALSE(map->getTextureState(2, 6).present);

    finishLoads();  // the loads end: fresh entries of 200 frames
    left = map->getTextureState(2, 0);
    EXPECT_TRUE(left.loaded);
    EXPECT_EQ(left.ttl, TrackMap::kTextureTtl);
    // Tile 24 is row 2, column 0 (0 + 2 × 12), the same tile as the entry under test. Its texture
    // must leave the cache together with the entry.
    ASSERT_NE(engine::TextureCache::i().getTextureForKey(map->getTileFile(24)), nullptr);
    // The life is counted in setViewPointCenter calls. 200 of them bring it down to 0 with the
    // entry still there, and the next one removes it.
    for (int k = 0; k < 200; ++k) map->setViewPointCenter({3360, 800});
    EXPECT_TRUE(map->getTextureState(2, 0).present);
    EXPECT_EQ(map->getTextureState(2, 0).ttl, 0);
    map->setViewPointCenter({3360, 800});
    EXPECT_FALSE(map->getTextureState(2, 0).present);
    EXPECT_EQ(engine::TextureCache::i().getTextureForKey(map->getTileFile(24)), nullptr);
    EXPECT_TRUE(map->getTextureState(2, 11).loaded);
    EXPECT_EQ(map->getTileTextureCount(), 5u * 5u);
}

// The map walks its texture table only when the margin moves or an entry may expire; the
// entries must be those of ageing every entry on every call, loads arriving now and then.
TEST_F(TrackMapTest, TextureEntriesAreThoseOfAgeingEveryEntryEveryCall) {
    ValueMap wide = record(12, 5);
    wide["center"] = Value("{480, 800}");
    TrackMap* map = makeMap(wide);
    // A plain model of the table, indexed by row × 12 + column and seeded from the map's own state
    // after configure. From then on it follows the rules below on its own.
    std::vector<TrackMap::TextureState> model(12 * 5);
    for (int k = 0; k < 60; ++k) model[static_cast<size_t>(k)] = map->getTextureState(k / 12, k % 12);
    std::vector<float> path;  // right at two speeds, a rest, back left, a rest
    // Neither 23 nor 61 divides 320, so tile borders are crossed at varying offsets. The rests of
    // 250 and 230 calls outlast the 200-call life, so loaded entries outside the margin expire
    // during them.
    for (float x = 480; x < 3360; x += 23) path.push_back(x);
    path.insert(path.end(), 250, 3360);
    for (float x = 3360; x > 480; x -= 61) path.push_back(x);
    path.insert(path.end(), 230, 480);
    for (size_t call = 0; call < path.size(); ++call) {
        map->setViewPointCenter({path[call], 800});
        // Ageing comes before the margin is renewed. A loaded entry at 0 that re-enters the margin
        // in this very call is therefore dropped first and comes back as a new, unloaded one.
        for (TrackMap::TextureState& e : model) {
            if (e.present && e.ttl > 0) {
                --e.ttl;
            } else if (e.present && e.loaded) {
                e = {};
            }
        }
        const Vec2 p = map->getPosition();
        for (int i = map->getImin(p) - 2; i <= map->getImax(p) + 2; ++i) {
            for (int j = map->getJmin(p) - 2; j <= map->getJmax(p) + 2; ++j) {
                // The ranges can reach N, and the two-tile margin goes further out, so indices
                // outside the 5 × 12 grid must be skipped before the model is indexed.
                if (i < 0 || i >= 5 || j < 0 || j >= 12) continue;
                TrackMap::TextureState& e = model[static_cast<size_t>(i * 12 + j)];
                e = {true, e.present && e.loaded, TrackMap::kTextureTtl};
            }
        }
        // No frames run in this test, so loads arrive at these calls alone (0, 97, 194 and so on)
        // and the model knows exactly when. Entries that were already loaded keep their remaining
        // life.
        if (call % 97 == 0) {
            finishLoads();
            for (TrackMap::TextureState& e : model) {
                if (e.present && !e.loaded) e = {true, true, TrackMap::kTextureTtl};
            }
        }
        for (int k = 0; k < 60; ++k) {
            const TrackMap::TextureState got = map->getTextureState(k / 12, k % 12),
                                         want = model[static_cast<size_t>(k)];
            ASSERT_TRUE(got.present == want.present && got.loaded == want.loaded && got.ttl == want.ttl)
                << "call " << call << ", tile " << k << ": " << got.present << got.loaded << " " << got.ttl
                << " instead of " << want.present << want.loaded << " " << want.ttl;
        }
    }
}

TEST_F(TrackMapTest, ConfigurePlacesMarkerBonusesSkierAndGhost) {
    GhostPath stored;
    stored.points = {{0, 960, 800, 0.5f}, {0, 960, 900, 0.5f}, {0, 960, 1000, 0.5f}};
    // Must be stored before configure, which looks the ghost up under the same key, 17.
    User::i()->setGhostPath(17, stored);

    ValueMap withBonuses = record(6, 5);
    ValueVector bonuses;
    for (int type : {2, 5, 9}) {  // a coin; a layout of another kind; no layout at all
        ValueMap b;
        b["type"] = Value(type);
        b["position"] = Value("{700, 650}");
        b["radius"] = Value(32);
        b["value"] = Value(1.5);
        bonuses.push_back(Value(b));
    }
    withBonuses["bonuses"] = Value(bonuses);
    TrackMap* map = TrackMap::create();
    // Stands in for a placeholder child of the layout; configure has to remove it by the time it
    // returns.
    map->addChild(engine::Node::create(), 0, "nodeActor");
    configure(map, withBonuses, 17);

    EXPECT_EQ(map->getChildByName("nodeActor"), nullptr);
    int bonusCount = 0, starts = 0;
    for (engine::Node* child : map->getChildren()) {
        if (auto* bonus = dynamic_cast<TrackBonus*>(child)) {
            ++bonusCount;
            EXPECT_EQ(bonus->getType(), 2);
            EXPECT_EQ(bonus->getPosition(), Vec2(700, 650));
            EXPECT_EQ(bonus->getValue(), 1);
            ASSERT_NE(bonus->getBody(), nullptr);
        }
        // Only direct children are visited. Finding a single sprite, the start marker, also shows
        // that the tile sprites hang below another node and not on the map itself.
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
            ++starts;
            EXPECT_EQ(sprite->getPosition(), Vec2(500, 400));
            EXPECT_EQ(sprite->getLocalZOrder(), 2);
            EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_TRUE(endsWith(sprite->getTexture()->getPath(), "img/Track/start.png"));
        }
    }
    EXPECT_EQ(bonusCount, 1);
    EXPECT_EQ(starts, 1);

    ASSERT_NE(map->getActor(), nullptr);
    ASSERT_NE(map->getGhost(), nullptr);
    EXPECT_EQ(map->getActor()->getName(), "actor");  // from the skier's layout
    EXPECT_EQ(map->getActor()->getLocalZOrder(), 1);
    EXPECT_EQ(map->getGhost()->getLocalZOrder(), 1);
    // Skier and ghost share z-order 1, so the order of arrival has to tell them apart: the ghost
    // is added first.
    EXPECT_LT(map->getGhost()->getOrderOfArrival(), map->getActor()->getOrderOfArrival());
    EXPECT_EQ(map->getActor()->getPosition(), Vec2(960, 800));
    // The physics world uses 32 units to the metre: 960 / 32 = 30 and 800 / 32 = 25.
    EXPECT_EQ(map->getActor()->getBody()->GetPosition(), b2Vec2(30, 25));
    // This 17 is a number of points and has nothing to do with the key 17: the ghost holds more
    // points than the three that were stored.
    EXPECT_EQ(map->getGhost()->getPoints().size(), 17u);
    EXPECT_EQ(map->getTilesLayer()->getLocalZOrder(), -1);
}

TEST_F(TrackMapTest, ResetStopsTheSkierAtTheCentre) {
    TrackMap* map = makeMap(record(6, 5));
    b2Body* body = map->getActor()->getBody();
    // Position, angle and both velocities are all disturbed first, so a reset that forgot one of
    // them would fail here.
    map->getActor()->setPos({1500, 1200}, 2.0f);
    body->SetLinearVelocity(b2Vec2(3, 4));
    body->SetAngularVelocity(1);
    map->reset();
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(map->getActor()->getPosition(), Vec2(960, 800));
    EXPECT_EQ(map->getPosition(), Vec2(-480, -480));
}

TEST_F(TrackMapTest, BordersHoldTheSkierFromEitherSide) {
    ValueMap r = record(6, 5);
    ValueVector line;  // one polyline drawn left to right, with a repeated point
    for (const char* p : {"{0, 800}", "{960, 800}", "{960, 800}", "{1920, 800}"}) line.push_back(Value(p));
    r["borders"] = Value(ValueVector{Value(line)});
    TrackMap* map = makeMap(r);

    int borderBodies = 0, edges = 0;
    for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_staticBody) continue;
        ++borderBodies;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            ++edges;
            EXPECT_EQ(f->GetType(), b2Shape::e_edge);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
            EXPECT_FALSE(f->IsSensor());
        }
    }
    // The whole polyline becomes one static body. Its four points would make three edges, but the
    // repeated one adds none, which leaves two.
    EXPECT_EQ(borderBodies, 1);
    EXPECT_EQ(edges, 2);

    b2Body* skier = map->getActor()->getBody();
    for (float side : {-1.0f, 1.0f}) {
        // Starts 200 units (6.25 m) above or below the middle of the first edge and heads for it.
        // The line lies at 800 / 32 = 25 m, so the check below asks the skier to remain more than
        // 1 m away on the side it came from.
        map->getActor()->setPos({480, 800 + side * 200}, 0);
        skier->SetLinearVelocity(b2Vec2(0, -side * 6));  // toward the line
        for (int k = 0; k < 120; ++k) step();
        EXPECT_GT(side * (skier->GetPosition().y - 25.0f), 1.0f) << "came from side " << side;
    }
}

TEST_F(TrackMapTest, DestructionLogsAndLeavesTheCachesToTheScene) {
    size_t cached = 0;
    {
        // This reference keeps the map alive after the scene drops it, so its destructor runs at
        // the closing brace, after the log is cleared and the cache counted.
        engine::RefPtr<TrackMap> map(makeMap(record(6, 5)));
        scene()->removeAllChildren();
        run().runFrames(1);
        // Counted after the frame, since a frame may hand over finished loads. Nothing drains the
        // queue again until finishLoads, so a different count after the block could come only from
        // the map's destruction.
        cached = engine::TextureCache::i().getTextureCount();
        EXPECT_GT(cached, 0u);
        log().clear();
    }
    EXPECT_EQ(log().count("Destruct"), 1);
    EXPECT_EQ(engine::TextureCache::i().getTextureCount(), cached);
    finishLoads();  // loads that end after the map is gone do nothing
}

}  // namespace

namespace {

// A lap around a course with the tiles streamed by the texture cache's worker while frames run:
// the suite that ThreadSanitizer runs.
class TrackMapStreaming : public racetest::TrackMapFixture {};

TEST_F(TrackMapStreaming, ALapShowsExactlyTheViewsTilesWithTheirOwnTextures) {
    engine::ValueMap r = record(12, 8);
    r["center"] = Value("{480, 320}");
    TrackMap* map = makeMap(r);
    // Along the edges of the course and back to the start, 8 units a frame, one axis at a time.
    const Vec2 corners[] = {{3360, 320}, {3360, 2240}, {480, 2240}, {480, 320}};
    Vec2 at(480, 320);
    size_t peakTextures = 0;
    for (Vec2 corner : corners) {
        while (at != corner) {
            const Vec2 d = corner - at;
            // Clamping the remaining distance makes the last step land on the corner itself, which
            // the loop's exact comparison needs in order to end.
            at.x += std::clamp(d.x, -8.0f, 8.0f);
            at.y += std::clamp(d.y, -8.0f, 8.0f);
            map->setViewPointCenter(at);
            run().runFrames(1);  // hands over the loads that have ended
            const Vec2 p = map->getPosition();
            // The upper ends can be 8 and 12, one past the last tile, so they are cut to 7 and 11.
            // Steps of 8 units are far below a tile, so no sprites outside the view may linger as
            // they do after a jump.
            ASSERT_EQ(spriteTiles(map), block(map->getImin(p), std::min(map->getImax(p), 7), map->getJmin(p),
                                              std::min(map->getJmax(p), 11)))
                << "at " << at.x << "," << at.y;
            peakTextures = std::max(peakTextures, map->getTileTextureCount());
        }
    }
    EXPECT_LE(peakTextures, 12u * 8u);
    finishLoads();
    for (const Tile& t : spriteTiles(map)) {
        const std::string file = map->getTileFile(t.second + t.first * 12);
        // Compares texture pointers: each sprite must show the cache's texture for its own file,
        // not that of a neighbour whose load ended at another time.
        EXPECT_EQ(map->getTileSprite(t.first, t.second)->getTexture(),
                  engine::TextureCache::i().getTextureForKey(file))
            << file;
        EXPECT_TRUE(map->getTextureState(t.first, t.second).loaded) << file;
    }
}

}  // namespace
