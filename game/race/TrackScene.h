#pragma once
// The screen of a ski race. It builds the race layout with its widgets, owns the Box2D world
// and steps it every frame, keeps the map centred on the skier, sends the skier to a shooting
// range once per lap, counts laps at the finish line and runs the race from the start
// countdown to the result: pause and resume, restart, quit, finish, reward, experience, the
// training counters and the upload of the result with the recorded ghost path.
//
// Three kinds of race share it: an ordinary race on a chosen track, a competition race (a
// competition number is given) and a training race (no ghost, no coins, experience or morale,
// no upload, no rating table).
//
// The race (Game's state drives it): created -> entered -> countdown (Wait, skier frozen) ->
// Play -> per lap: a range reached -> the shooting scene (part Shoot) -> back (Track) -> ... ->
// finish (Finish) -> the result overlay -> restart (a new countdown) or quit (the screen goes).
// From Play the pause overlay leads to resume, restart or quit (Abort).
//
// The race's rules (coins, stages, laps, the reward, the end of the race, the training
// counters, the upload's contents) live in its RaceSession; this scene connects the layout's
// widgets, the world and the overlays to it.
//
// The frame, written out in update(): the controls (touches, and keys and pads as fingers)
// have set the skier's push; then for every fixed 1/60 s step the elapsed time asks
// (FixedStep.h): the skier's update, the world's step, the bodies copied to their nodes, the
// range check, the ghost; then the map scrolls to the skier, the wrong-way check gets its
// place, and the HUD shows the race clock (the race's own time in whole seconds, as the
// overlays and the result show it), the laps and the debug lines. The world also steps during
// the countdown and after the finish; the skier is then held by its flags.
//
// A single race on a track (not training, no competition) keeps the player's run when it is
// their best on the track (OwnRuns, with its split times: the race clock at each range and at
// the finish; log line "[II] A new best run of the track"), and, when its ghost is such a run,
// shows the split times against it in "txtSplit" for two seconds: a range's when the race is
// back from the range, the finish's at the finish (RaceSplits).
//
// Log lines: ">>>>>>>> _chWrongWay->stop() ", ">>>>>>>> Game* game = Game::i(); ",
// ">>>>>>>> game->abort(); " (quitting a paused race), ">>>>>>>> QUIT " (trigQuit).
//
// Where the description of the race leaves a gap or has a fault, this scene:
// - installs the coin counter's Game::onCoinsChanged again at every fresh start (Game::reset
//   empties it, which left the counter stale after a restart);
// - does not pause when the pause overlay cannot be built (its layout is missing): an overlay
//   without buttons would hold the player forever;
// - pauses (with its overlay) when the shooting scene cannot be built, rather than skip the
//   stage or leave the skier standing at the range;
// - keeps a reply of the result upload that comes after the scene left from touching it or the
//   profile (the reply holds the scene weakly, engine::WeakRef);
// - credits nothing for an upload reply without a place (no number in "user_position"), which
//   the rules would read as better than the first: the box says "Incorrect date format" and
//   the race is left, as after a failed upload.
//
// Main thread only; the wrong-way checker's worker reports through the main-thread queue.

#include <box2d/box2d.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "game/app/Overlay.h"
#include "game/race/CourseRecord.h"
#include "game/race/FixedStep.h"
#include "game/race/RaceSession.h"
#include "game/race/RaceSplits.h"
#include "game/race/TrackEndur.h"
#include "game/race/TrackFinishLine.h"
#include "game/race/TrackForceCtrl.h"
#include "game/race/TrackStart.h"

namespace engine {
class Label;
class Node;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class PauseScene;
class Joystick;
class TrackCoins;
class TrackLoop;
class TrackMap;
class TrackTimer;
class TrackWrongWay;
struct Error;
struct RatingsItem;

class TrackScene : public SceneController, public b2ContactListener {
public:
    static constexpr const char* kLayout = "csd/Track/TrackScene.csb";
    static constexpr float _kDistActorShooting =
        50;                                      // NOLINT(readability-identifier-naming): the system's name
    static constexpr float kStartY = 494.5f;     ///< where the countdown's centre goes
    static constexpr float kResultDelay = 1.5f;  ///< seconds from the finish to the result step

    /// A race on the track (a record of the tracks table; copied), or nullptr when the race
    /// layout cannot be loaded (logged by the loader) or when the track's course breaks a rule
    /// of CourseRecord: then one "[EE]" names the key and the native alert tells the player,
    /// who stays where they were. competitionId -1: no competition.
    static TrackScene* create(bool training, const engine::ValueMap& track, int competitionId);
    bool init(bool training, const engine::ValueMap& track, int competitionId);
    /// The track's course, read and checked as a race reads it; nothing when it breaks a rule
    /// of CourseRecord: then one "[EE]" names the key and the native alert tells the player.
    static std::optional<CourseRecord> courseOf(const engine::ValueMap& track);
    /// Stops the wrong-way worker, takes the finish line's body out of the world and frees the
    /// world (the skier, the bonuses and the ghost never touch their bodies after this), then
    /// empties the engine's texture and sprite-frame caches (the race's tiles go with them).
    ~TrackScene() override;
    const char* className() const override { return "TrackScene"; }
    Music::Loop musicLoop() const override { return Music::Loop::Race; }
    /// The race: its joystick, force control and pause button.
    ScreenControls controls() const override;

    /// The background handler (pause a race in Play), the frame's update, and trigStart()
    /// unless the result overlay has been shown.
    void onEnter() override;
    /// Unschedules the update and empties the background handler.
    void onExit() override;
    /// The frame (see the file comment).
    void update(float dt) override;

    // --- the race's transitions ------------------------------------------------------------
    void trigStart();    ///< a fresh start (countdown) or the way back from a range
    void trigShoot();    ///< the skier is at a range: the shooting scene, without animation
    void trigPause();    ///< Game paused, the skier halted, the pause overlay on top
    void trigResume();   ///< Game resumed, the skier free, the checks and the ghost again
    void trigRestart();  ///< Game reset, then a fresh start
    void trigQuit();     ///< back to the previous screen (an aborted race when paused)
    void trigFinish();   ///< the end of the race and, 1.5 s later, the result step

    // --- the race controls' handlers -------------------------------------------------------
    /// The knob's position: the skier's direction, and push (x² + y²) / 3600 (at most 1); the
    /// skiing sound goes on above a push of 0.2.
    void onJoystick(Joystick* sender, engine::Vec2 position);
    /// True for a non-zero argument or with more than 30 % endurance.
    bool onForceCtrlCan(TrackForceCtrl* sender, int value);
    /// On: the boost and the drain; Off: back, the refill and the speed training count.
    void onForceCtrlEvent(TrackForceCtrl* sender, TrackForceCtrl::Event event);
    /// Empty switches the force control off.
    void onEndur(TrackEndur* sender, TrackEndur::Event event);

    // --- contacts ---------------------------------------------------------------------------
    /// A coin bonus touched by the skier pays; every contact then goes to the handlers (the
    /// finish line).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // --- what the driver and the tests read -------------------------------------------------
    bool isTraining() const;
    int getCompetitionId() const;
    const RaceSession& getSession() const { return *session_; }
    const engine::ValueMap& getTrack() const { return track_; }
    /// The track's course, as read from its map record.
    const CourseRecord& getCourse() const { return course_; }
    TrackMap* getMap() const { return map_; }
    b2World* getWorld() const { return world_.get(); }
    TrackWrongWay* getWrongWay() const { return wrongWay_.get(); }
    TrackEndur* getEndur() const { return endur_; }
    TrackForceCtrl* getForceCtrl() const { return forceCtrl_; }
    Joystick* getJoystick() const { return joystick_; }
    engine::ui::Button* getPauseButton() const { return butPause_; }
    const std::vector<engine::Vec2>& getShootPlaces() const { return course_.shootPlaces; }
    bool isResultShown() const { return isResultShown_; }

private:
    /// Reads and checks the track's course; false (logged, the player told) when it is broken.
    bool readCourse();
    void findWidgets(engine::Node* root);
    void configureWidgets(engine::Node* root);
    void buildWorld();
    void installCoinCounter();
    void onLap(TrackFinishLine::PassType type, bool flag);
    void onStart(TrackStart* sender, TrackStart::Event event);
    void onPause(Overlay* sender, OverlayAction action);
    bool isRacing() const;  // on the course and not paused: the world steps
    // One fixed step of the race (see the file comment); the skier's place after the copy.
    engine::Vec2 stepRace();
    void lookForRange(engine::Vec2 skier);
    void showHud();
    void resultStep(int reward);
    void showResult(const Error& error, int place, const std::vector<RatingsItem>& rows, int reward);
    void playAndPauseMove();
    bool isSingleRace() const;  // neither training nor a competition
    void startSplits();
    void showSplit(std::optional<int64_t> difference);
    void keepOwnRun();

    engine::ValueMap track_;
    CourseRecord course_;
    // The race's rules; shared with the shooting scene of each stage.
    std::shared_ptr<RaceSession> session_;
    // The layout's widgets; the tree owns them.
    engine::ui::Button* butPause_ = nullptr;
    TrackCoins* coinsView_ = nullptr;
    TrackEndur* endur_ = nullptr;
    TrackTimer* timer_ = nullptr;
    TrackLoop* loop_ = nullptr;
    Joystick* joystick_ = nullptr;
    TrackForceCtrl* forceCtrl_ = nullptr;
    engine::Node* root_ = nullptr;
    std::unique_ptr<TrackWrongWay> wrongWay_;
    TrackMap* map_ = nullptr;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<TrackFinishLine> finishLine_;
    engine::Label* txtGameState_ = nullptr;  // hidden debug lines (the layout hides them)
    engine::Label* txtGameLoops_ = nullptr;
    std::vector<b2ContactListener*> contactHandlers_;  // not owned
    bool isResultShown_ = false;
    FixedStep steps_;
    // What the debug labels show, so that they are set only when it changes.
    int shownState_ = -1;
    int shownLoops_ = -2;
    // Split times against a ghost of the player's own (RaceSplits), shown in "txtSplit".
    RaceSplits splits_;
    std::optional<int64_t> rangeSplit_;  // reached at the range, shown on the way back
    engine::Label* splitLabel_ = nullptr;
    static constexpr engine::Color4B kBehindColor{216, 68, 58, 255};  // Berry
    static constexpr engine::Color4B kAheadColor{46, 133, 99, 255};   // Pine, light
};

}  // namespace game
