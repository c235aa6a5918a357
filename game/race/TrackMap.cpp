#include "game/race/TrackMap.h"

#include <box2d/b2_body.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "game/race/Ghost.h"
#include "game/race/PhysicsScale.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackBonus.h"
#include "game/state/User.h"

namespace game {

using engine::Vec2;

namespace {

constexpr char kStartImage[] = "img/Track/start.png";
constexpr char kGhostLayout[] = "csd/Track/Ghost.csb";
// The start marker's z is above the skier's, so the skier passes under it; the tiles' negative z
// keeps them below both.
constexpr int kStartZ = 2;
constexpr int kSkierZ = 1;
constexpr int kTilesZ = -1;

// Rounds toward zero, not down: -0.3 becomes 0, so a place just left of the grid shares column 0
// with the first tile.
int truncated(float v) {
    return static_cast<int>(std::trunc(v));
}

}  // namespace

// A texture entry: empty, loading (no texture yet) or loaded (the texture, or none when the
// file could not be read).
struct TrackMap::Textures {
    TrackMap* map = nullptr;  // the owner: alive while anything holds the table strongly
    struct Entry {
        bool used = false;
        bool loaded = false;
        engine::RefPtr<engine::Texture> texture;
        long refreshed = 0;  // the call of setViewPointCenter that last kept it, or its arrival's
    };
    // By tile number. Main thread only: the loads' completions arrive through MainQueue.
    std::vector<Entry> entries;
};

TrackMap* TrackMap::create() {
    return engine::createAutoreleased<TrackMap>();
}

TrackMap::TrackMap() = default;

bool TrackMap::init() {
    if (!engine::Node::init()) return false;
    TrackBonusReader::registerReader();
    TrackActorReader::registerReader();
    GhostReader::registerReader();
    textures_ = std::make_shared<Textures>();
    textures_->map = this;
    return true;
}

TrackMap::~TrackMap() {
    engine::log("Destruct");
}

// ---- building --------------------------------------------------------------------------

void TrackMap::configure(int ghostKey, const CourseRecord& course, b2World* world) {
    configure(User::i()->getGhostPath(ghostKey), course, world);
}

void TrackMap::configure(const GhostPath& ghost, const CourseRecord& course, b2World* world) {
    path_ = course.path;
    columns_ = course.columns;
    rows_ = course.rows;

    engine::Sprite* start = engine::Sprite::create(kStartImage);
    start->setAnchorPoint(Vec2(0.5f, 0.5f));
    start->setPosition(course.startSprite);
    addChild(start, kStartZ);

    addBorders(course, world);
    addBonuses(course, world);

    viewSize_ = engine::Director::i().getVisibleSize();
    halfViewSize_ = engine::Size(viewSize_.width * 0.5f, viewSize_.height * 0.5f);
    extent_ = course.extent();

    tilesLayer_ = engine::Node::create();
    addChild(tilesLayer_, kTilesZ);
    const size_t tiles = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    pool_.assign(tiles, nullptr);
    textures_->entries.assign(tiles, Textures::Entry());

    center_ = course.center;
    removeChildByName("nodeActor");
    addSkierAndGhost(ghost, world);
    fillNext_ = true;
    reset();
    // The view's tiles decode while the rest of the race is built, not from the next frame on.
    engine::TextureCache::startAsyncLoads();
}

// Each polyline becomes one static body with a two-sided edge per segment. (A Box2D chain
// collides on one side only, so a border drawn the other way round would let the skier
// through.) The course dropped repeated points, but one closer than Box2D's slop has no normal
// and is skipped here too.
void TrackMap::addBorders(const CourseRecord& course, b2World* world) {
    if (!world) return;
    std::vector<b2Vec2> vertices;
    for (const std::vector<Vec2>& line : course.borders) {
        vertices.clear();
        for (Vec2 p : line) {
            b2Vec2 v = toMetres(p);
            if (vertices.empty() || b2DistanceSquared(vertices.back(), v) > b2_linearSlop * b2_linearSlop) {
                vertices.push_back(v);
            }
        }
        if (vertices.size() < 2) continue;
        b2BodyDef def;
        b2Body* body = world->CreateBody(&def);
        for (size_t n = 1; n < vertices.size(); ++n) {
            b2EdgeShape edge;
            edge.SetTwoSided(vertices[n - 1], vertices[n]);
            b2FixtureDef fixture;
            fixture.shape = &edge;
            fixture.friction = 0.2f;
            fixture.restitution = 0;
            fixture.density = 0;
            body->CreateFixture(&fixture);
        }
    }
}

void TrackMap::addBonuses(const CourseRecord& course, b2World* world) {
    for (const CourseBonus& entry : course.bonuses) {
        char file[64];
        std::snprintf(file, sizeof file, "csd/Track/Bonus/TrackBonus%d.csb", entry.type);
        auto* bonus = dynamic_cast<TrackBonus*>(engine::LayoutLoader::i().createNode(file));
        if (!bonus) continue;
        bonus->setPosition(entry.position);
        bonus->configure(world, entry.type, entry.radius, entry.value);
        addChild(bonus);
    }
}

void TrackMap::addSkierAndGhost(const GhostPath& ghost, b2World* world) {
    User& user = *User::i();
    char file[64];
    std::snprintf(file, sizeof file, "csd/Track/TrackActor%d.csb", user.getCharId());
    engine::LayoutLoader& loader = engine::LayoutLoader::i();
    actor_ = dynamic_cast<TrackActor*>(loader.createNode(file));
    if (!actor_) {
        engine::log("[EE] TrackMap: \"%s\" gives no TrackActor; a bare skier stands in", file);
        actor_ = TrackActor::create();
    }
    ghost_ = dynamic_cast<Ghost*>(loader.createNode(kGhostLayout));
    if (!ghost_) {
        engine::log("[EE] TrackMap: \"%s\" gives no Ghost; a bare ghost stands in", kGhostLayout);
        ghost_ = Ghost::create();
    }
    actor_->configure(world, user.getSpeedForwMax(), user.getForceMax());
    ghost_->configure(ghost);
    addChild(ghost_, kSkierZ);
    addChild(actor_, kSkierZ);
}

void TrackMap::reset() {
    if (actor_) {
        // A map without physics may have no body; the skier is then just placed.
        if (b2Body* body = actor_->getBody()) {
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
        }
        actor_->setPos(center_, 0);
    }
    setViewPointCenter(center_);
}

void TrackMap::purgeCaches() {
    engine::TextureCache::i().removeAllTextures();
    engine::SpriteFrameCache::i().removeSpriteFrames();
}

// ---- scrolling -------------------------------------------------------------------------

int TrackMap::getImin(Vec2 p) const {
    // p is the map's position, so (height - p.y) is the view's top edge in map coordinates. With
    // 10 rows, a height of 640 and p.y = 0 that is 640 / 320 = 2, giving row 9 - 2 = 7; getImax
    // gives 9 for the same view.
    return std::clamp((rows_ - 1) - truncated((viewSize_.height - p.y) / kTileSize), 0, rows_);
}

int TrackMap::getImax(Vec2 p) const {
    return std::clamp((rows_ - 1) - truncated((0 - p.y) / kTileSize), 0, rows_);
}

int TrackMap::getJmin(Vec2 p) const {
    // With p.x = -500 the left edge lies at 500 / 320 = 1.56, column 1; a view 960 wide ends at
    // 1460 / 320 = 4.56, column 4 in getJmax.
    return truncated(std::clamp((0 - p.x) / kTileSize, 0.0f, static_cast<float>(columns_)));
}

int TrackMap::getJmax(Vec2 p) const {
    return truncated(std::clamp((viewSize_.width - p.x) / kTileSize, 0.0f, static_cast<float>(columns_)));
}

// This and the next three are left unclamped on purpose: the scroll functions compare them at two
// positions to see a tile boundary crossed, and clamping would hide where the view really is.
// Results may lie outside the grid.
int TrackMap::leftCol(Vec2 q) const {
    return truncated((0 - q.x) / kTileSize);
}
int TrackMap::rightCol(Vec2 q) const {
    return truncated((viewSize_.width - q.x) / kTileSize);
}
int TrackMap::topRow(Vec2 q) const {
    return (rows_ - 1) - truncated((viewSize_.height - q.y) / kTileSize);
}
int TrackMap::bottomRow(Vec2 q) const {
    return (rows_ - 1) - truncated((0 - q.y) / kTileSize);
}

bool TrackMap::isViewCurrent() const {
    return viewSize_ == engine::Director::i().getVisibleSize();
}

// A resized window (or a turned phone) shows more or less of the course: the view is the
// visible size again, so the scroll keeps the skier in the middle of what shows and no edge of
// the window is left without tiles.
bool TrackMap::adoptVisibleSize() {
    if (isViewCurrent()) return false;
    viewSize_ = engine::Director::i().getVisibleSize();
    halfViewSize_ = engine::Size(viewSize_.width * 0.5f, viewSize_.height * 0.5f);
    fillNext_ = true;
    return true;
}

void TrackMap::setViewPointCenter(Vec2 point) {
    const bool resized = adoptVisibleSize();
    const float w = viewSize_.width, h = viewSize_.height;
    float x = std::max(point.x, w / 2);
    float y = std::max(point.y, h / 2);
    x = std::min(x, extent_.width - w / 2);
    y = std::min(y, extent_.height - h / 2);
    const Vec2 p(w / 2 - x, h / 2 - y);
    const Vec2 o = getPosition();

    ++calls_;
    const int imin = getImin(p), imax = getImax(p), jmin = getJmin(p), jmax = getJmax(p);
    keepTextures(imin, imax, jmin, jmax);

    if (resized) deleteOutside(imin, imax, jmin, jmax);
    if (fillNext_ || std::fabs(p.x - o.x) > kTileSize || std::fabs(p.y - o.y) > kTileSize) {
        fillNext_ = false;
        for (int i = imin; i <= imax; ++i) {
            for (int j = jmin; j <= jmax; ++j) addSprite(i, j);
        }
    } else {
        scrollColumns(p, o, imin, imax);
        scrollRows(p, o, jmin, jmax);
    }
    setPosition(p);
}

// Example with a width of 960, moving from x = -310 to -330: the right edge goes from 1270 / 320 =
// 3.97 to 4.03, so column 4 is added, and the left edge from 0.97 to 1.03, so column 0 leaves. The
// further tests skip changes beyond the grid's edges.
void TrackMap::scrollColumns(Vec2 p, Vec2 o, int imin, int imax) {
    if (p.x < o.x) {  // the view moves right
        if (rightCol(o) < rightCol(p) && rightCol(p) < columns_ && rightCol(o) >= 0) {
            addColumn(rightCol(p), imin, imax);
        }
        if (leftCol(o) < leftCol(p) && leftCol(p) < columns_ && leftCol(o) >= 0) {
            deleteColumn(leftCol(o), imin, imax);
        }
    } else if (p.x > o.x) {  // the view moves left
        if (leftCol(p) < leftCol(o) && leftCol(p) >= 0 && leftCol(o) < columns_) {
            addColumn(leftCol(p), imin, imax);
        }
        if (rightCol(p) < rightCol(o) && rightCol(p) >= 0 && rightCol(o) < columns_) {
            deleteColumn(rightCol(o), imin, imax);
        }
    }
}

// Rows count from the top, so moving up lowers the numbers. With 10 rows and a height of 640,
// going from y = -310 to -330 turns the top row from 7 to 6, which is added, and the bottom row
// from 9 to 8, so row 9 leaves.
void TrackMap::scrollRows(Vec2 p, Vec2 o, int jmin, int jmax) {
    if (p.y < o.y) {  // the view moves up
        if (topRow(p) < topRow(o) && topRow(p) >= 0 && topRow(o) < rows_) addRow(topRow(p), jmin, jmax);
        if (bottomRow(p) < bottomRow(o) && bottomRow(p) >= 0 && bottomRow(o) < rows_) {
            deleteRow(bottomRow(o), jmin, jmax);
        }
    } else if (p.y > o.y) {  // the view moves down
        if (bottomRow(o) < bottomRow(p) && bottomRow(p) < rows_ && bottomRow(o) >= 0) {
            addRow(bottomRow(p), jmin, jmax);
        }
        if (topRow(o) < topRow(p) && topRow(p) < rows_ && topRow(o) >= 0) deleteRow(topRow(o), jmin, jmax);
    }
}

void TrackMap::addColumn(int col, int imin, int imax) {
    for (int i = imin; i <= imax; ++i) addSprite(i, col);
}
void TrackMap::deleteColumn(int col, int imin, int imax) {
    for (int i = imin; i <= imax; ++i) deletePoolElement(i, col);
}
void TrackMap::addRow(int row, int jmin, int jmax) {
    for (int j = jmin; j <= jmax; ++j) addSprite(row, j);
}
void TrackMap::deleteRow(int row, int jmin, int jmax) {
    for (int j = jmin; j <= jmax; ++j) deletePoolElement(row, j);
}

// ---- tiles -----------------------------------------------------------------------------

// The entries inside the margin are kept by every call; so the table is only walked when the
// margin moves (its old tiles were last kept by the previous call) or when an entry outside it
// may have expired. The outcome is that of ageing every entry every call: an entry lives 200
// calls after the last one that kept it.
void TrackMap::keepTextures(int imin, int imax, int jmin, int jmax) {
    const Block margin{imin - kTextureMargin, imax + kTextureMargin, jmin - kTextureMargin,
                       jmax + kTextureMargin};
    if (margin_ && *margin_ == margin) {
        if (calls_ >= nextExpiry_) dropExpiredTextures();
        return;
    }
    if (margin_) dateBlock(*margin_, calls_ - 1);
    margin_.reset();
    dropExpiredTextures();
    margin_ = margin;
    cacheBlock(imin, imax, jmin, jmax);
}

void TrackMap::dateBlock(const Block& block, long call) {
    for (int i = std::max(block.rowMin, 0); i <= std::min(block.rowMax, rows_ - 1); ++i) {
        for (int j = std::max(block.colMin, 0); j <= std::min(block.colMax, columns_ - 1); ++j) {
            Textures::Entry& entry = textures_->entries[static_cast<size_t>(tileIndex(i, j))];
            if (entry.used) entry.refreshed = call;
        }
    }
}

bool TrackMap::keptByMargin(int row, int col) const {
    return margin_ && row >= margin_->rowMin && row <= margin_->rowMax && col >= margin_->colMin &&
           col <= margin_->colMax;
}

void TrackMap::dropExpiredTextures() {
    nextExpiry_ = kNever;
    for (int k = 0; k < static_cast<int>(textures_->entries.size()); ++k) {
        Textures::Entry& entry = textures_->entries[static_cast<size_t>(k)];
        if (!entry.used || !entry.loaded || keptByMargin(k / columns_, k % columns_)) continue;
        if (calls_ - entry.refreshed > kTextureTtl) {
            if (entry.texture) engine::TextureCache::i().removeTexture(entry.texture.get());
            entry = Textures::Entry();
        } else {
            noteExpiry(entry.refreshed);
        }
    }
}

void TrackMap::noteExpiry(long refreshed) {
    nextExpiry_ = std::min(nextExpiry_, refreshed + kTextureTtl + 1);
}

void TrackMap::cacheBlock(int imin, int imax, int jmin, int jmax) {
    for (int i = imin - kTextureMargin; i <= imax + kTextureMargin; ++i) {
        for (int j = jmin - kTextureMargin; j <= jmax + kTextureMargin; ++j) cacheTexture(i, j);
    }
}

void TrackMap::cacheTexture(int row, int col) {
    if (!inGrid(row, col)) return;
    const int k = tileIndex(row, col);
    Textures::Entry& entry = textures_->entries[static_cast<size_t>(k)];
    entry.refreshed = calls_;
    if (entry.loaded) noteExpiry(calls_);
    if (entry.used) return;
    entry.used = true;
    // The course's pixels stay with the cache in their compact form for the whole race (the
    // race scene purges the cache when it goes): a tile that comes back after its texture
    // expired is made again without decoding its file.
    std::weak_ptr<Textures> table = textures_;
    engine::TextureCache::i().addImageAsync(
        getTileFile(k),
        [table, k](engine::Texture* texture) {
            std::shared_ptr<Textures> textures = table.lock();
            if (textures) textures->map->textureArrived(k, texture);  // else the map is gone
        },
        engine::TextureCache::Keep::Compact);
}

void TrackMap::textureArrived(int k, engine::Texture* texture) {
    Textures::Entry& entry = textures_->entries[static_cast<size_t>(k)];
    entry.used = true;
    entry.loaded = true;
    entry.texture = texture;
    entry.refreshed = calls_;
    noteExpiry(calls_);
    engine::Sprite* waiting = pool_[static_cast<size_t>(k)].get();
    if (waiting && !waiting->getTexture()) waiting->setTexture(texture);
}

void TrackMap::addSprite(int row, int col) {
    if (!inGrid(row, col)) return;
    const size_t k = static_cast<size_t>(tileIndex(row, col));
    if (pool_[k]) return;
    cacheTexture(row, col);  // the view lies inside the margin: normally asked for already
    // A texture loaded ahead is the texture cache's own: no lookup of the file is needed. One
    // still loading is waited for (textureArrived): decoding it here would stall the frame.
    engine::Texture* ready = textures_->entries[k].texture.get();
    engine::Sprite* sprite = ready ? engine::Sprite::createWithTexture(ready) : engine::Sprite::create();
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(static_cast<float>(col) * kTileSize, static_cast<float>(rows_ - 1 - row) * kTileSize);
    tilesLayer_->addChild(sprite);
    pool_[k] = sprite;
}

void TrackMap::deleteOutside(int imin, int imax, int jmin, int jmax) {
    // Walks the whole grid, since sprites left over from a jump may lie far from the view; it runs
    // only after a resize.
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            if (i < imin || i > imax || j < jmin || j > jmax) deletePoolElement(i, j);
        }
    }
}

void TrackMap::deletePoolElement(int row, int col) {
    if (!inGrid(row, col)) return;
    // A reference to the slot, not a copy, so that the reset below empties the pool itself. Until
    // then the pool's hold keeps the sprite alive through its removal.
    engine::RefPtr<engine::Sprite>& sprite = pool_[static_cast<size_t>(tileIndex(row, col))];
    if (!sprite) return;
    sprite->removeFromParent();
    sprite.reset();
}

// ---- reading ---------------------------------------------------------------------------

std::string TrackMap::getTileFile(int k) const {
    return CourseRecord::tileFile(path_, k);
}

engine::Sprite* TrackMap::getTileSprite(int row, int col) const {
    // Before configure there are 0 columns and rows, so the answer is null then too.
    return inGrid(row, col) ? pool_[static_cast<size_t>(tileIndex(row, col))].get() : nullptr;
}

size_t TrackMap::getTileSpriteCount() const {
    return tilesLayer_ ? tilesLayer_->getChildrenCount() : 0;
}

size_t TrackMap::getTileTextureCount() const {
    return static_cast<size_t>(std::count_if(textures_->entries.begin(), textures_->entries.end(),
                                             [](const Textures::Entry& e) { return e.used; }));
}

TrackMap::TextureState TrackMap::getTextureState(int row, int col) const {
    if (!inGrid(row, col)) return {};
    const Textures::Entry& entry = textures_->entries[static_cast<size_t>(tileIndex(row, col))];
    int ttl = 0;
    if (entry.used) {
        ttl = keptByMargin(row, col)
                  ? kTextureTtl
                  : static_cast<int>(std::max(0L, kTextureTtl - (calls_ - entry.refreshed)));
    }
    return {entry.used, entry.loaded, ttl};
}

}  // namespace game
