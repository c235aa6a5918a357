#pragma once
// The scrolling course of a race: a custom widget (named "map" in the race layout) built from
// the track's map record. It makes the course's static physics (the border polylines), places
// the start marker, the bonuses, the skier (TrackActor) and the ghost (Ghost), and shows the
// course as a grid of 320 × 320 tile images streamed around the view.
//
// The course is a CourseRecord, read and checked before the map is built (CourseRecord.h): the
// map uses its path and grid, start marker, borders, bonuses, margins and centre; the race
// scene its shooting places, route and finish line.
//
// Streaming: every frame the race scene calls setViewPointCenter with the skier's position.
// Sprites exist for the tiles under the view (after a jump of more than a tile, the ones of the
// old view stay until the view scrolls over them and away). The view is the director's visible
// size: when that changed (a resized window), the next call fills the view of the new size
// whole and drops the sprites outside it. Textures are asked for in the
// background two tiles ahead of the view on every side and dropped from the texture cache 200
// frames after they were last inside that margin (one that is still loading stays until its
// load ends; the arrival gives it 200 frames more). A tile's file is decoded once a race: the
// loads keep the 256-colour pixels in the texture cache (TextureCache::Keep::Compact), and a
// texture that expired is made of them again. The texture entries are the main thread's
// alone: the loads' completions arrive through MainQueue, so no lock guards them. A frame in
// which no tile enters or leaves the view allocates nothing.
//
// Ownership: the world (shared with the race scene, not owned) owns the border, bonus and
// skier bodies; the map never destroys them. Destroying the map logs "Destruct" and leaves the
// engine's caches alone (purging them is the race scene's job, when it goes). Background loads
// that end after the map is gone do nothing. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"
#include "game/race/CourseRecord.h"
#include "game/race/GhostPath.h"

class b2World;

namespace engine {
class Sprite;
class Texture;
}  // namespace engine

namespace game {

class Ghost;
class TrackActor;

class TrackMap : public engine::Node {
public:
    static constexpr float kTileSize = CourseRecord::kTileSize;  ///< layout units, both ways
    static constexpr int kTextureTtl = 200;                      ///< calls of setViewPointCenter (frames)
    static constexpr int kTextureMargin = 2;  ///< tiles around the view whose textures load

    static TrackMap* create();
    // Out of line: the members hold sprites, which this header only declares.
    TrackMap();
    /// The node's init; registers "TrackBonusReader", "TrackActorReader" and "GhostReader" with
    /// the layout loader (the bonus, skier and ghost layouts hold those widgets).
    bool init() override;
    ~TrackMap() override;
    const char* className() const override { return "TrackMap"; }

    /// Builds the map from the course in the world (not owned; may be null for a map without
    /// physics). ghostKey selects the stored ghost
    /// (User::getGhostPath): the track's server id, or the negated competition id. Loads the
    /// skier from "csd/Track/TrackActor%d.csb" (the profile's character) and the ghost from
    /// "csd/Track/Ghost.csb"; a layout that does not give the widget is logged ("[EE]") and a
    /// bare one stands in, so getActor() and getGhost() are never null afterwards. Removes the
    /// placeholder child "nodeActor". Ends with reset(). Call once.
    void configure(int ghostKey, const CourseRecord& course, b2World* world);
    /// The same with the ghost's path given (a replay's run) instead of the profile's.
    void configure(const GhostPath& ghost, const CourseRecord& course, b2World* world);
    /// Empties the engine's texture and sprite-frame caches (sprites still shown keep their
    /// textures): a screen that showed a course does so when it goes, since the screens that
    /// follow do not want the course's tiles.
    static void purgeCaches();

    /// Scrolls so that point is in the middle of the view, as far as the course's extent
    /// allows; streams the tiles (see the top of this file). The first call after configure
    /// always fills the whole view.
    void setViewPointCenter(engine::Vec2 point);
    /// False when the visible size is not the one the view was last scrolled for (the window
    /// was resized since): the next setViewPointCenter lays the view out for the new size.
    bool isViewCurrent() const;
    /// Stops the skier's body (linear and angular velocity 0), puts the skier at the centre
    /// point with angle 0 and scrolls there.
    void reset();

    // --- tile operations (rows counted from the top; p is the map's position) ----------------
    /// Top / bottom row of the view at p, clamped to 0..rows (rows itself means "none below").
    int getImin(engine::Vec2 p) const;
    int getImax(engine::Vec2 p) const;
    /// Left / right column of the view at p, clamped to 0..columns.
    int getJmin(engine::Vec2 p) const;
    int getJmax(engine::Vec2 p) const;
    /// cacheTexture for rows imin − 2 .. imax + 2 and columns jmin − 2 .. jmax + 2.
    void cacheBlock(int imin, int imax, int jmin, int jmax);
    /// For a tile inside the grid: a texture entry that exists lives 200 frames more; otherwise
    /// a new (loading) entry and a background load through the texture cache.
    void cacheTexture(int row, int col);
    /// For a tile inside the grid without a sprite: its sprite, anchor (0, 0), at (col × 320,
    /// (rows − 1 − row) × 320), in the tiles layer. A texture that has not arrived is waited
    /// for (the load is asked for first if it was not): the sprite shows it when it arrives,
    /// and nothing is decoded on the main thread.
    void addSprite(int row, int col);
    /// For a tile inside the grid with a sprite: the sprite leaves the tiles layer.
    void deletePoolElement(int row, int col);

    // --- what the race scene and tests read ---------------------------------------------------
    TrackActor* getActor() const { return actor_; }
    Ghost* getGhost() const { return ghost_; }
    engine::Vec2 getCenter() const { return center_; }
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    engine::Size getViewSize() const { return viewSize_; }
    engine::Size getExtent() const { return extent_; }
    engine::Node* getTilesLayer() const { return tilesLayer_; }
    /// "<path>map_<k>".
    std::string getTileFile(int k) const;
    /// The tile's sprite, or nullptr (also outside the grid).
    engine::Sprite* getTileSprite(int row, int col) const;
    /// Tile sprites held / texture entries held (loading or loaded).
    size_t getTileSpriteCount() const;
    size_t getTileTextureCount() const;
    struct TextureState {
        bool present = false;  ///< an entry exists
        bool loaded = false;   ///< its background load has ended
        int ttl = 0;
    };
    TextureState getTextureState(int row, int col) const;

    /// Makes the course's borders in the world: each polyline one static body of two-sided
    /// edges (friction 0.2), points closer than Box2D's slop skipped. Nothing without a world.
    static void addBorders(const CourseRecord& course, b2World* world);

private:
    struct Textures;

    bool inGrid(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < columns_; }
    int tileIndex(int row, int col) const { return col + row * columns_; }
    void addBonuses(const CourseRecord& course, b2World* world);
    void addSkierAndGhost(const GhostPath& ghost, b2World* world);
    /// Takes the director's visible size as the view's when it changed; true then.
    bool adoptVisibleSize();
    /// The sprites of the tiles outside rows imin..imax and columns jmin..jmax leave.
    void deleteOutside(int imin, int imax, int jmin, int jmax);
    /// The tiles rowMin..rowMax × colMin..colMax (not clipped to the grid).
    struct Block {
        int rowMin, rowMax, colMin, colMax;
        bool operator==(const Block& o) const {
            return rowMin == o.rowMin && rowMax == o.rowMax && colMin == o.colMin && colMax == o.colMax;
        }
    };
    static constexpr long kNever = 1L << 62;
    /// The per-call texture step for the view imin..imax × jmin..jmax: the entries of its
    /// margin are kept (cacheBlock), expired entries outside it dropped.
    void keepTextures(int imin, int imax, int jmin, int jmax);
    /// The block's entries were last kept by that call.
    void dateBlock(const Block& block, long call);
    bool keptByMargin(int row, int col) const;
    void dropExpiredTextures();
    void noteExpiry(long refreshed);
    void textureArrived(int k, engine::Texture* texture);
    void scrollColumns(engine::Vec2 p, engine::Vec2 o, int imin, int imax);
    void scrollRows(engine::Vec2 p, engine::Vec2 o, int jmin, int jmax);
    void addColumn(int col, int imin, int imax);
    void deleteColumn(int col, int imin, int imax);
    void addRow(int row, int jmin, int jmax);
    void deleteRow(int row, int jmin, int jmax);
    int leftCol(engine::Vec2 q) const;
    int rightCol(engine::Vec2 q) const;
    int topRow(engine::Vec2 q) const;
    int bottomRow(engine::Vec2 q) const;

    std::string path_;
    engine::Vec2 center_;
    std::vector<engine::RefPtr<engine::Sprite>> pool_;  // by tile number; also held by the tiles layer
    std::shared_ptr<Textures> textures_;                // by tile number; loads hold it weakly
    engine::Size viewSize_;
    engine::Size halfViewSize_;
    engine::Size extent_;
    int columns_ = 0;
    int rows_ = 0;
    engine::Node* tilesLayer_ = nullptr;  // a child at z −1
    TrackActor* actor_ = nullptr;         // children at z 1
    Ghost* ghost_ = nullptr;
    bool fillNext_ = false;        // the next setViewPointCenter fills the whole view
    long calls_ = 0;               // calls of setViewPointCenter so far
    std::optional<Block> margin_;  // the block kept by the last call
    long nextExpiry_ = kNever;     // no entry outside margin_ expires before this call
};

/// Registered as "TrackMapReader".
class TrackMapReader : public WidgetReader<TrackMap, TrackMapReader> {
public:
    static constexpr const char* kName = "TrackMapReader";
};

}  // namespace game
