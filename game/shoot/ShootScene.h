#pragma once
// The screen of one shooting stage: a series of five shots at five targets. It wires the sight
// (ShootGun), the targets and the range's controls together, steps the sight's own Box2D world,
// plays the shot's sounds, applies the series to the race state (Game) and shows the series'
// result overlay (RestrainScene).
//
// Two modes, fixed at creation:
// - practice (true): shooting on its own, pushed by the main menu with a cross-fade. It keeps
//   its own clock: entering resets Game and every series starts it with part Shoot; after the
//   series Game is finished and the overlay offers close, restart (the next series in the same
//   scene) and quit.
// - race stage (false): pushed by the race scene without animation after it switched Game's
//   part to Shoot, with the race's RaceSession; the race's clock runs on, and so does its
//   ghost (this scene's update advances it). After the series the session records its hits
//   and coins, Game is paused and the ghost stops; the overlay's resume goes back to the race.
//
// The frame, written out in update(): the controls have moved the aim (touches, keys and pads
// as fingers); then for every fixed 1/60 s step the elapsed time asks (game/race/FixedStep.h):
// the sight's motion, the breath gauge, the world's step, the sight copied to its node, the
// race's ghost; then the clock (the race's own time in whole seconds). While Game is paused the
// world does not step (the sight's motion, unless frozen, and the gauge still run).
//
// The wind and the sight's sway are drawn from engine::sys::random32(), unless the scene is
// given a seed (a competition's stage, fairWindSeed): then from a Mersenne twister of its own
// seeded with it, so that every competitor of a competition meets the same wind and sway at
// the same stage. Nothing of it goes on the wire.
//
// A shot: FxShot at once, FxHit or FxMiss after 0.1 s, FxReload at 0.5 s, FxApplause or
// FxGameOver at 0.85 s; a miss costs 12 s at once (in both modes). After the last cartridge (or
// the last target) Game changes at 1.0 s and the overlay is shown at 2.5 s; the pause button is
// disabled meanwhile.
//
// Log lines: "O_O" (quit), "finish -> Resume", "pause -> restart", "pause -> resume",
// "pause -> quit"; the gun and the targets write theirs.
//
// Layout "csd/Shoot/ShootScene.csb" (children named in the .cpp). create() gives nullptr when
// the layout or one of the pieces a series cannot do without (targets, magazine, fire
// control, sight) is missing, logged. Main thread only; the delayed steps are actions on the
// scene, not cancelled by a pause.

#include <box2d/b2_world.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "engine/base/Geometry.h"
#include "game/app/Overlay.h"
#include "game/race/FixedStep.h"

namespace engine::ui {
class Button;
}

namespace game {

class RaceSession;
class ShootBullets;
class ShootFireCtrl;
class ShootFlag;
class ShootGun;
class Joystick;
class ShootMarks;
class ShootTargets;
class TrackTimer;

class ShootScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Shoot/ShootScene.csb";
    static constexpr long kMissPenalty = 12;  ///< seconds per missed shot
    static constexpr float kRecoil = 40;      ///< the gun's rebound after every shot

    /// The scene (autoreleased), or nullptr (see above). A race stage (practice false) is
    /// given the race's session (without one: an ordinary race's rules) and, in a
    /// competition, the seed of its fair wind.
    static ShootScene* create(bool practice, std::shared_ptr<RaceSession> race = nullptr,
                              std::optional<uint32_t> seed = std::nullopt);
    bool init(bool practice, std::shared_ptr<RaceSession> race, std::optional<uint32_t> seed);
    /// The seed of a competition's stage (0 for the first): the same for every competitor.
    static uint32_t fairWindSeed(int competitionId, int stage);
    ~ShootScene() override;
    const char* className() const override { return "ShootScene"; }
    /// The range plays the race's music, in practice too.
    Music::Loop musicLoop() const override { return Music::Loop::Race; }
    /// The range: its joystick, fire control and pause button.
    ScreenControls controls() const override;

    /// Installs the background handler, schedules the update, resets Game in practice and
    /// starts the first series.
    void onEnter() override;
    /// Unschedules the update and empties the background handler.
    void onExit() override;
    /// The frame (see the file comment).
    void update(float dt) override;

    /// The joystick's knob offset v moves the aim centre at 2 v points per second.
    void onJoystick(Joystick* sender, engine::Vec2 v);
    /// BreathOn: the sight steadies and the breath training counts one more; BreathOff: the
    /// sight is light again; Fire: a shot. Other values: nothing.
    void onFireCtrl(ShootFireCtrl* sender, int action);

    void trigStart();    ///< a new series: five cartridges, targets up, sight centred, new wind
    void trigShoot();    ///< one shot (nothing with an empty magazine)
    void trigFinish();   ///< the end of a series and, 1.5 s later, its overlay
    void trigPause();    ///< Game paused, the sight frozen, the pause overlay on top
    void trigResume();   ///< Game resumed (and the ghost in a race), the sight free
    void trigRestart();  ///< practice: the next series here; race: back to the race, restarted
    void trigQuit();     ///< back to the main menu (two screens in a race)

    /// The result overlay's answer: Quit, Restart, or Resume (back to the race; in practice
    /// the same as Quit).
    void onResult(OverlayAction action);
    /// The pause overlay's answer: Restart, Resume or Quit.
    void onPause(OverlayAction action);

    bool isPractice() const { return practice_; }
    /// A race stage of a race that pays no coins (a training race) says so in its result
    /// instead of the series' coins. Set by the race before the series ends; practice shows
    /// the series' coins as a race would pay them.
    void setPaysCoins(bool pays) { paysCoins_ = pays; }
    ShootGun* getGun() const { return gun_; }
    ShootTargets* getTargets() const { return targets_; }
    ShootMarks* getMarks() const { return marks_; }
    ShootBullets* getBullets() const { return bullets_; }
    ShootFlag* getFlag() const { return flag_; }
    ShootFireCtrl* getFireCtrl() const { return fireCtrl_; }
    Joystick* getJoystick() const { return joystick_; }
    engine::ui::Button* getPauseButton() const { return pauseButton_; }
    b2World& getWorld() { return world_; }
    /// The wind level of the current series.
    int getWind() const { return wind_; }

private:
    bool findPieces(engine::Node* root);
    void bindPieces();
    void onBackground();
    void runLater(float seconds, void (ShootScene::*step)());
    void playLater(float first, int firstFx, float second, int secondFx);
    void showResult();
    void markShot(engine::Vec2 landed, bool hit);
    void setPauseEnabled(bool enabled);
    uint32_t draw();

    bool practice_ = false;
    std::shared_ptr<RaceSession> race_;  // a race stage's session; null in practice
    FixedStep steps_;
    bool paysCoins_ = true;
    engine::ui::Button* pauseButton_ = nullptr;  // the layout's pieces; the tree owns them
    TrackTimer* timer_ = nullptr;
    b2World world_{b2Vec2(0, 0)};
    ShootTargets* targets_ = nullptr;
    ShootMarks* marks_ = nullptr;  // optional
    ShootBullets* bullets_ = nullptr;
    ShootFlag* flag_ = nullptr;
    ShootGun* gun_ = nullptr;
    Joystick* joystick_ = nullptr;
    ShootFireCtrl* fireCtrl_ = nullptr;
    int wind_ = 0;
    std::optional<std::mt19937> fairRandom_;  // a competition's stage: its own random source
    // From the last shot of a series to the next trigStart: the series is being finished.
    bool seriesOver_ = false;
    // The application went to the background while the series was being finished: Game was
    // paused without the pause overlay, and trigFinish resumes it first.
    bool pausedWhileFinishing_ = false;
};

}  // namespace game
