/*
 * Runs one shooting series, either as practice or as a stage of a race. init loads the layout and
 * wires its pieces, onEnter starts the series, and update moves the sight and the world in fixed
 * steps. trigShoot handles each shot and, when the series ends, leads through timed steps to
 * trigFinish, showResult and onResult. practice_ decides who owns the clock: practice starts and
 * finishes the Game itself, while a race only pauses and resumes it and reports to race_.
 * fairRandom_, when seeded, feeds both the wind and the sway, so the order of draws matters.
 */
#include "game/shoot/ShootScene.h"

#include <box2d/box2d.h>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/System.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/Joystick.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/race/BodyNodes.h"
#include "game/race/GhostManager.h"
#include "game/race/PauseScene.h"
#include "game/race/RaceSession.h"
#include "game/race/TrackTimer.h"
#include "game/screens/results/RestrainPane.h"
#include "game/screens/results/RestrainScene.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootBullets.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/shoot/ShootFlag.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootMarks.h"
#include "game/shoot/ShootTargets.h"
#include "game/state/Game.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

// Must not exceed ShootBullets::kMaxBullets, because setAllBulletsCnt cuts off anything above it.
constexpr int kBullets = 5;

// Gives null for a missing parent, a missing child or a child of another type, so lookups can be
// chained without checks between them.
template <class T>
T* childOf(engine::Node* parent, const char* name) {
    return parent ? dynamic_cast<T*>(parent->getChildByName(name)) : nullptr;
}

}  // namespace

ShootScene* ShootScene::create(bool practice, std::shared_ptr<RaceSession> race,
                               std::optional<uint32_t> seed) {
    return engine::createAutoreleased<ShootScene>(practice, std::move(race), seed);
}

// The standard fixes the output of seed_seq, so the same competition and stage give the same seed
// on every platform.
uint32_t ShootScene::fairWindSeed(int competitionId, int stage) {
    std::seed_seq mix{static_cast<uint32_t>(competitionId), static_cast<uint32_t>(stage)};
    uint32_t seed = 0;
    mix.generate(&seed, &seed + 1);
    return seed;
}

uint32_t ShootScene::draw() {
    return fairRandom_ ? static_cast<uint32_t>((*fairRandom_)()) : engine::sys::random32();
}

bool ShootScene::init(bool practice, std::shared_ptr<RaceSession> race, std::optional<uint32_t> seed) {
    if (!SceneController::init()) return false;
    practice_ = practice;
    if (seed) fairRandom_.emplace(*seed);
    // A stage pushed on its own (tests, the tools) keeps an ordinary race's rules.
    if (!practice)
        race_ = race ? std::move(race) : std::make_shared<RaceSession>(false, engine::ValueMap(), -1);
    // The readers have to be registered before the layout is loaded, since loading looks them up
    // to build the custom nodes.
    TrackTimerReader::registerReader();
    ShootTargetsReader::registerReader();
    ShootBulletsReader::registerReader();
    ShootJoystickReader::registerReader();
    ShootFireCtrlReader::registerReader();
    ShootFlagReader::registerReader();
    ShootGunReader::registerReader();
    ShootMarksReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root || !findPieces(root)) return false;  // not made: the player stays where they were
    bindPieces();
    return true;
}

ScreenControls ShootScene::controls() const {
    return {ControlContext::Range, joystick_, nullptr, fireCtrl_, pauseButton_};
}

ShootScene::~ShootScene() {
    // The world goes before the tree that holds the sight: the sight must not touch it later.
    if (gun_) gun_->detachWorld();
}

// Targets, sight, magazine and fire control are required, and the rest of the code uses them
// without null checks. The pause button, timer, marks, joystick and flag may be absent, so each
// use of those is guarded. When several required pieces are missing, only the first in the chain
// is logged.
bool ShootScene::findPieces(engine::Node* root) {
    engine::Node* center = root->getChildByName("nodeCenter");
    pauseButton_ = childOf<engine::ui::Button>(root, "butPause");
    timer_ = childOf<TrackTimer>(root->getChildByName("nodeCenterTop"), "nodeTimer");
    targets_ = childOf<ShootTargets>(center, "nodeTargets");
    gun_ = childOf<ShootGun>(center, "nodeGun");
    marks_ = childOf<ShootMarks>(center, "nodeMarks");
    bullets_ = childOf<ShootBullets>(root, "nodeBullets");
    joystick_ = childOf<Joystick>(root, "nodeJoystick");
    fireCtrl_ = childOf<ShootFireCtrl>(root, "nodeFireCtrl");
    flag_ = childOf<ShootFlag>(root, "nodeFlag");
    const char* missing = !targets_    ? "nodeCenter/nodeTargets"
                          : !gun_      ? "nodeCenter/nodeGun"
                          : !bullets_  ? "nodeBullets"
                          : !fireCtrl_ ? "nodeFireCtrl"
                                       : nullptr;
    if (missing) engine::log("[EE] %s has no \"%s\": the range cannot be shot", kLayout, missing);
    return !missing;
}

void ShootScene::bindPieces() {
    if (pauseButton_) {
        pauseButton_->addClickEventListener([this](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            // A click outside Play still makes the sound but opens no second pause.
            if (Game::i()->state == Game::Play) trigPause();
        });
    }
    if (timer_) timer_->configure();
    targets_->configure();
    bullets_->configure();
    bullets_->setAllBulletsCnt(kBullets);
    if (joystick_) {
        joystick_->configure();
        joystick_->onMove = [this](Joystick* sender, engine::Vec2 v) { onJoystick(sender, v); };
    }
    fireCtrl_->configure();
    // The gauge is found by fireCtrl_->configure(), so its duration can be set only after that
    // call.
    if (fireCtrl_->breath()) fireCtrl_->breath()->setDuration(User::i()->calcBreathDur());
    fireCtrl_->onAction = [this](ShootFireCtrl* sender, ShootFireCtrl::Action action) {
        onFireCtrl(sender, action);
    };
    if (flag_) flag_->configure();
    gun_->configure(&world_);
    // The sight then shares one generator with the wind. Without a seed the gun keeps its own
    // default source.
    if (fairRandom_) gun_->setRandomSource([this] { return draw(); });
}

// --- screen life ------------------------------------------------------------------------------

void ShootScene::onEnter() {
    SceneController::onEnter();
    if (GameApp* app = GameApp::get()) app->backgroundHandler = [this] { onBackground(); };
    scheduleUpdate();
    steps_.reset();
    // Clears the Game before trigStart starts it again; in a race the clock belongs to the race
    // and is left alone.
    if (practice_) Game::i()->reset();
    trigStart();
}

void ShootScene::onExit() {
    unscheduleUpdate();
    // The handler captures this scene, so it must not stay behind after the scene has left the
    // screen.
    if (GameApp* app = GameApp::get()) app->backgroundHandler = nullptr;
    SceneController::onExit();
}

void ShootScene::onBackground() {
    Game& game = *Game::i();
    if (game.state != Game::Play) return;
    if (!seriesOver_) {
        trigPause();
        return;
    }
    // The series is being finished (the pause button is off): stop the clock for the time away,
    // but leave the overlay out, so the coming finish and its overlay are not crossed.
    game.pause();
    if (!practice_) GhostManager::i()->stop();
    // Tells trigFinish to resume the clock, since no overlay is there to do it.
    pausedWhileFinishing_ = true;
}

void ShootScene::update(float dt) {
    const Game& game = *Game::i();
    const bool paused = game.state == Game::Pause;
    // One frame may run no step, one or several, depending on the time gathered so far.
    for (int n = steps_.advance(dt); n > 0; --n) {
        // While Game is paused the sight (unless frozen) and the breath gauge go on without the
        // world: the sight's draws of the random source, and the gauge's release kick after
        // them, keep the winds and sways that follow what they have always been for a script.
        gun_->update(FixedStep::kStep);
        if (ShootBreath* breath = fireCtrl_->breath()) breath->update(FixedStep::kStep);
        if (paused) continue;
        stepWorld(world_);
        copyBodiesToNodes(world_);
        if (!practice_) GhostManager::i()->advance(FixedStep::kStep);
    }
    if (game.state == Game::Play && timer_) timer_->setTime(Game::wholeSeconds(game.getRaceTime()));
}

// --- controls ---------------------------------------------------------------------------------

void ShootScene::onJoystick(Joystick*, engine::Vec2 v) {
    // The vector is doubled into points per second: (30, 0) becomes 60, which the gun stores as 60
    // / 32 = 1.875 world units per second.
    gun_->setMoving(v * 2);
}

void ShootScene::onFireCtrl(ShootFireCtrl* sender, int action) {
    switch (action) {
        case ShootFireCtrl::BreathOn:
            gun_->setStability(true);
            // Every press trains the breath, in practice too; a new skill point lengthens the hold.
            if (User::i()->advanceBreathCount() && sender && sender->breath()) {
                sender->breath()->setDuration(User::i()->calcBreathDur());
            }
            break;
        case ShootFireCtrl::BreathOff:
            gun_->setStability(false);
            break;
        case ShootFireCtrl::Fire:
            trigShoot();
            break;
        default:
            break;
    }
}

// --- the series -------------------------------------------------------------------------------

void ShootScene::trigStart() {
    if (practice_ && timer_) timer_->setTime(0);
    seriesOver_ = false;
    pausedWhileFinishing_ = false;
    bullets_->setAllBulletsCnt(kBullets);
    targets_->reset();
    if (marks_) marks_->clear();
    // The kick in reset takes two draws before the wind takes its own. Swapping these lines would
    // change the wind and sway that a given seed produces.
    gun_->reset();
    // The remainder is 0 to 4, so the wind is -2 to 2: a draw of 13 leaves 3 and gives 1. The cast
    // comes before the subtraction because unsigned arithmetic would wrap below zero.
    wind_ = static_cast<int>(draw() % 5) - 2;
    if (flag_) flag_->setWind(wind_);
    gun_->setWind(wind_);
    if (practice_) Game::i()->start(Game::Shoot);
    setPauseEnabled(true);
}

// Handles one shot from start to end. The point is taken before the recoil is set, so a shot's own
// kick does not move its impact. A miss costs a time penalty in practice as well as in a race.
void ShootScene::trigShoot() {
    if (!bullets_->haveBullets()) return;
    Sound::i()->playFx(Sound::FxShot);
    playLater(0.5f, Sound::FxReload, 0, -1);
    const engine::Vec2 point = gun_->getShootPoint();
    const bool hit = targets_->shoot(point);
    markShot(point, hit);
    if (hit) {
        playLater(0.1f, Sound::FxHit, 0.75f, Sound::FxApplause);
    } else {
        Game::i()->addTimePenalty(kMissPenalty);
        playLater(0.1f, Sound::FxMiss, 0.75f, Sound::FxGameOver);
    }
    bullets_->decBulletsCnt();
    gun_->setRebound(kRecoil);
    // The series goes on only while cartridges are left and some target still stands; hitting the
    // last target ends it early.
    if (bullets_->haveBullets() && targets_->result.hitsCnt < ShootTargets::kTargetsCnt) return;
    seriesOver_ = true;
    // With the button off, no pause or restart can be started from it during the delay before
    // trigFinish.
    setPauseEnabled(false);
    runLater(1.0f, &ShootScene::trigFinish);
}

void ShootScene::trigFinish() {
    Game& game = *Game::i();
    // Undoes the pause made by onBackground before the clock is finished or paused again below.
    if (pausedWhileFinishing_) {
        game.resume();
        pausedWhileFinishing_ = false;
    }
    if (marks_) marks_->showAims();
    const int hits = targets_->result.hitsCnt;
    if (practice_) {
        game.addShootResult(hits);
        game.finish();
    } else {
        race_->stageFinished(hits, ShootTargets::coinsFor(hits));
        // The race's clock stands still while the result is shown; onResult resumes it when the
        // player goes on.
        game.pause();
        GhostManager::i()->stop();
    }
    // The shot numbers stay in view for 1.5 seconds first, so the result appears about 2.5 seconds
    // after the last shot.
    runLater(1.5f, &ShootScene::showResult);
}

void ShootScene::showResult() {
    RestrainScene* overlay = RestrainScene::create(practice_);
    if (!overlay) {
        // Logged by the overlay. Without it the player could not leave: go on as its resume.
        onResult(OverlayAction::Resume);
        return;
    }
    RestrainPane* pane = overlay->getPane();
    pane->setTargetsRes(targets_->result);
    pane->setMisses(ShootTargets::kTargetsCnt - targets_->result.hitsCnt);
    pane->setPaysCoins(paysCoins_);
    pane->setDuration(Game::i()->getDuration());
    overlay->onAction = [this](Overlay* sender, OverlayAction action) {
        onResult(action);
        // Removal comes last because it may free the overlay, and this closure with it.
        sender->removeFromParent();
    };
    overlay->showOver(this);
}

void ShootScene::onResult(OverlayAction action) {
    switch (action) {
        case OverlayAction::Quit:
            trigQuit();
            break;
        case OverlayAction::Restart:
            trigRestart();
            break;
        case OverlayAction::Resume:
            if (practice_) {
                // Practice has no race to go back to, so going on means leaving.
                trigQuit();
            } else {
                Game::i()->resume();
                Navigator::i()->pop(Navigator::Animation::None);
            }
            engine::logLine("finish -> Resume");
            break;
        default:
            break;
    }
}

// --- pause, restart, quit ---------------------------------------------------------------------

void ShootScene::trigPause() {
    Game::i()->pause();
    if (!practice_) GhostManager::i()->stop();
    // A frozen gun adds no force and draws no random numbers, while update still advances the
    // breath gauge. trigResume undoes the clock, the ghosts and this flag together, so a new pause
    // effect needs its counterpart there.
    gun_->isFrozen = true;
    PauseScene* pause = PauseScene::create();
    if (!pause) {
        // Logged by the overlay. A pause with no way back would hold the player: go on.
        trigResume();
        return;
    }
    pause->onAction = [this](Overlay* sender, OverlayAction action) {
        onPause(action);
        sender->removeFromParent();
    };
    pause->showOver(this);
}

void ShootScene::onPause(OverlayAction action) {
    switch (action) {
        case OverlayAction::Restart:
            trigRestart();
            engine::logLine("pause -> restart");
            break;
        case OverlayAction::Resume:
            trigResume();
            engine::logLine("pause -> resume");
            break;
        case OverlayAction::Quit:
            trigQuit();
            engine::logLine("pause -> quit");
            break;
        default:
            break;
    }
}

void ShootScene::trigResume() {
    Game::i()->resume();
    if (!practice_) GhostManager::i()->run();
    gun_->isFrozen = false;
}

void ShootScene::trigRestart() {
    Game::i()->reset();
    // A race cannot restart from the range alone: the Game is reset and this screen is popped.
    // Practice restarts in place.
    if (!practice_) {
        Navigator::i()->pop(Navigator::Animation::None);
        return;
    }
    // Pull gathered since the last world step would otherwise push the sight in the new series.
    world_.ClearForces();
    // A restart from the pause overlay does not pass through trigResume, so the sight is released
    // here.
    gun_->isFrozen = false;
    trigStart();
}

void ShootScene::trigQuit() {
    engine::logLine("O_O");
    Game& game = *Game::i();
    // Only a paused game is aborted; any other state is left as it is.
    if (game.state == Game::Pause) game.abort();
    Navigator::i()->pop(Navigator::Animation::CrossFade);
    // In a race the screen below the range is popped too, so quitting leaves the race and not just
    // the stage.
    if (!practice_) Navigator::i()->pop(Navigator::Animation::CrossFade);
}

// --- helpers ----------------------------------------------------------------------------------

// The target aimed at is the one nearest to the sight itself, before the wind carried the shot.
void ShootScene::markShot(engine::Vec2 landed, bool hit) {
    if (!marks_) return;
    // Taking the wind's shift off x gives back the point under the sight: a shot landing at x 130
    // with a correction of 30 was aimed at 100. This needs the correction that was in force when
    // the shot was fired.
    const int aimedAt = targets_->nearestTarget(landed - engine::Vec2(gun_->windCorr(), 0));
    marks_->addShot({landed, aimedAt, targets_->targetCentre(aimedAt), hit});
}

// The delay is an action on this scene, and the step is called on this same object when it runs
// out.
void ShootScene::runLater(float seconds, void (ShootScene::*step)()) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create([this, step] { (this->*step)(); })));
}

// A negative secondFx means one effect only. The second delay counts from the first effect, not
// from the call: 0.1 and 0.75 play at 0.1 and 0.85 seconds.
void ShootScene::playLater(float first, int firstFx, float second, int secondFx) {
    auto play = [](int fx) {
        // fx is captured by value because the effect plays after this method has returned.
        return engine::CallFunc::create([fx] { Sound::i()->playFx(static_cast<Sound::Id>(fx)); });
    };
    if (secondFx < 0) {
        runAction(engine::Sequence::create(engine::DelayTime::create(first), play(firstFx)));
        return;
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(first), play(firstFx),
                                       engine::DelayTime::create(second), play(secondFx)));
}

void ShootScene::setPauseEnabled(bool enabled) {
    if (pauseButton_) pauseButton_->setEnabled(enabled);
}

}  // namespace game
