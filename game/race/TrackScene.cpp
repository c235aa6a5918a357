/*
 * Runs one race from the countdown to the result: it checks the course, gathers the layout's
 * widgets, builds the physics world and then moves everything from update. Widgets, contacts and
 * overlays report through callbacks that lead to the trig methods, which switch the shared Game
 * state. update reads that state to decide whether the world moves, so a transition takes effect
 * without stopping the scheduler. onEnter also runs when a screen pushed on top goes away, and
 * trigStart tells a fresh start from a return by Game's state and part.
 */
#include "game/race/TrackScene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/System.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutRule.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/Joystick.h"
#include "game/app/LoadingOvl.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/race/BodyNodes.h"
#include "game/race/FixedStep.h"
#include "game/race/Ghost.h"
#include "game/race/GhostManager.h"
#include "game/race/PauseScene.h"
#include "game/race/PhysicsScale.h"
#include "game/race/RaceSession.h"
#include "game/race/RaceSplits.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackBonus.h"
#include "game/race/TrackCoins.h"
#include "game/race/TrackLoop.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackTimer.h"
#include "game/race/TrackWrongWay.h"
#include "game/screens/rating/RatingScene.h"
#include "game/screens/results/ResultPane.h"
#include "game/screens/results/ResultScene.h"
#include "game/server/RequestClient.h"
#include "game/shoot/ShootScene.h"
#include "game/state/Game.h"
#include "game/state/OwnRuns.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr float kMovePushAbove = 0.2f;  // push above which the skiing sound plays

constexpr char kBrokenCourseText[] =
    "Трасса повреждена, по ней нельзя проехать. Выбери другую трассу или переустанови игру.";

// A missing map record, or one of another type, gives an empty map, so the caller has something to
// read in either case. The result refers into track or to the static map and must not be kept
// longer than track.
const engine::ValueMap& mapIn(const engine::ValueMap& track) {
    static const engine::ValueMap empty;
    auto found = track.find("map");
    return found != track.end() && found->second.getType() == engine::Value::Type::Map
               ? found->second.asValueMap()
               : empty;
}

// The layout rule of a node kept in the middle of its parent's width (its height as it is).
std::shared_ptr<const engine::LayoutRule> acrossTheMiddle() {
    // Built on first use and then shared; the const element type keeps one user from changing the
    // rule for the others.
    static const auto rule = [] {
        auto r = std::make_shared<engine::LayoutRule>();
        r->hcenter = 0;
        return r;
    }();
    return rule;
}

}  // namespace

// --- building --------------------------------------------------------------------------------

TrackScene* TrackScene::create(bool training, const engine::ValueMap& track, int competitionId) {
    return engine::createAutoreleased<TrackScene>(training, track, competitionId);
}

// The session and the course come first, because a refused course ends init before a layout or a
// world exists. The destructor can therefore meet a null map_ or world_ and tests both.
bool TrackScene::init(bool training, const engine::ValueMap& track, int competitionId) {
    if (!SceneController::init()) return false;
    track_ = track;
    session_ = std::make_shared<RaceSession>(training, track, competitionId);
    if (!readCourse()) return false;
    // The readers must be registered before addScreenLayout, since the loader builds the layout's
    // custom widgets through them.
    TrackCoinsReader::registerReader();
    TrackEndurReader::registerReader();
    TrackTimerReader::registerReader();
    TrackLoopReader::registerReader();
    ShootJoystickReader::registerReader();
    TrackForceCtrlReader::registerReader();
    TrackMapReader::registerReader();
    TrackStartReader::registerReader();
    TrackActorReader::registerReader();
    GhostReader::registerReader();
    root_ = addScreenLayout(this, kLayout);
    if (!root_) return false;

    wrongWay_ = std::make_unique<TrackWrongWay>(course_.route);
    wrongWay_->onReport = [this](bool wrong) {
        if (engine::Node* sign = root_->getChildByName("sprWrongWay")) sign->setVisible(wrong);
    };
    // This order is fixed: configureWidgets uses endur_, joystick_ and forceCtrl_ without a null
    // test, and buildWorld does the same with map_, so findWidgets has to fill them first.
    findWidgets(root_);
    configureWidgets(root_);
    buildWorld();

    Game::i()->reset();
    installCoinCounter();
    // The skier and the ghost are made by map_->configure inside buildWorld, so they can be handed
    // to GhostManager from here on. A training race keeps its ghost switched off.
    if (Ghost* ghost = map_->getGhost()) ghost->isEnabled = !isTraining();
    GhostManager::i()->prepare(map_->getGhost(), map_->getActor());
    map_->reset();
    startSplits();
    return true;
}

bool TrackScene::isTraining() const {
    return session_->isTraining();
}

int TrackScene::getCompetitionId() const {
    return session_->competitionId();
}

ScreenControls TrackScene::controls() const {
    return {ControlContext::Race, joystick_, forceCtrl_, nullptr, butPause_};
}

// A broken course is refused before anything is built from it: the player stays on the
// screen that chose it, told by the alert, rather than race a course that cannot be finished.
std::optional<CourseRecord> TrackScene::courseOf(const engine::ValueMap& track) {
    std::string fault;
    std::optional<CourseRecord> course = CourseRecord::read(mapIn(track), &fault);
    if (course) {
        fault = course->findWrongTile().value_or("");
    } else {
        fault = "map record's " + fault;
    }
    // An empty fault implies that a course was read: the failure branch puts its own words in
    // front, so the text cannot be empty there. A record that reads well but names a wrong tile is
    // refused too.
    if (fault.empty()) return course;
    auto id = track.find("id_server");
    engine::log("[EE] The course of the track with server id \"%s\" is refused: its %s",
                id != track.end() ? id->second.asString().c_str() : "", fault.c_str());
    NativeAlert::showWithCallback("Frostvale", kBrokenCourseText, "OK", "", "", 0, nullptr);
    return std::nullopt;
}

bool TrackScene::readCourse() {
    std::optional<CourseRecord> course = courseOf(track_);
    if (!course) return false;
    course_ = std::move(*course);
    return true;
}

// A child that is absent or of another class gives null through dynamic_cast. The four widgets
// passed to standIn are replaced; the others stay null and are tested wherever they are used.
void TrackScene::findWidgets(engine::Node* root) {
    butPause_ = dynamic_cast<engine::ui::Button*>(root->getChildByName("butPause"));
    coinsView_ = dynamic_cast<TrackCoins*>(root->getChildByName("nodeCoins"));
    endur_ = dynamic_cast<TrackEndur*>(root->getChildByName("nodeEndur"));
    timer_ = dynamic_cast<TrackTimer*>(root->getChildByName("nodeTimer"));
    loop_ = dynamic_cast<TrackLoop*>(root->getChildByName("nodeLoop"));
    joystick_ = dynamic_cast<Joystick*>(root->getChildByName("nodeJoystick"));
    forceCtrl_ = dynamic_cast<TrackForceCtrl*>(root->getChildByName("nodeForceCtrl"));
    map_ = dynamic_cast<TrackMap*>(root->getChildByName("map"));
    // The scene cannot race without these; a layout that lacks one gets a bare one, so that
    // the rules below never meet a missing piece (logged once).
    auto standIn = [root](auto*& widget, auto* made, const char* name) {
        if (widget) return;
        engine::log("[EE] %s has no \"%s\" of its kind; a bare one stands in", kLayout, name);
        widget = made;
        root->addChild(widget);
    };
    // The bare object is created before standIn checks whether it is needed. When the layout has
    // its own widget, the spare one is never added to the tree.
    standIn(map_, TrackMap::create(), "map");
    standIn(endur_, TrackEndur::create(), "nodeEndur");
    standIn(forceCtrl_, TrackForceCtrl::create(), "nodeForceCtrl");
    standIn(joystick_, Joystick::create(), "nodeJoystick");
    txtGameState_ = dynamic_cast<engine::Label*>(root->getChildByName("txtGameState"));
    txtGameLoops_ = dynamic_cast<engine::Label*>(root->getChildByName("txtGameLoops"));
}

void TrackScene::configureWidgets(engine::Node* root) {
    if (butPause_) {
        butPause_->addClickEventListener([this](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            if (Game::i()->state == Game::Play) trigPause();
        });
    }
    if (coinsView_) coinsView_->configure();
    endur_->configure();
    const float rate = RaceSession::endurDrainRate();
    // Recovery runs at a fifth of the drain: a drain rate of 10 gives a refill rate of 2.
    endur_->rateDown = rate;
    endur_->rateUp = rate / 5;
    endur_->onEvent = [this](TrackEndur* sender, TrackEndur::Event event) { onEndur(sender, event); };
    if (timer_) timer_->configure();
    if (loop_) loop_->configure();
    joystick_->configure();
    joystick_->onMove = [this](Joystick* sender, engine::Vec2 position) { onJoystick(sender, position); };
    forceCtrl_->configure();
    forceCtrl_->onEvent = [this](TrackForceCtrl* sender, TrackForceCtrl::Event event) {
        onForceCtrlEvent(sender, event);
    };
    forceCtrl_->canTurnOn = [this](TrackForceCtrl* sender, int value) {
        return onForceCtrlCan(sender, value);
    };
    // Optional in the layout. A click goes straight to trigFinish without passing the finish line,
    // and the button is hidden here.
    if (auto* finish = dynamic_cast<engine::ui::Button*>(root->getChildByName("butFinish"))) {
        finish->addClickEventListener([this](engine::Ref*) {
            if (Game::i()->state == Game::Play) trigFinish();
        });
        finish->setVisible(false);
    }
}

void TrackScene::buildWorld() {
    world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    world_->SetContactListener(this);
    auto id = track_.find("id_server");
    const int competitionId = getCompetitionId();
    // Competition 7 gives the key -7, a plain race on track 12 gives 12, and a track without an id
    // gives 0. The sign keeps a competition's ghost apart from that of a track with the same
    // number.
    const int ghostKey = competitionId != -1 ? -competitionId : (id != track_.end() ? id->second.asInt() : 0);
    map_->configure(ghostKey, course_, world_.get());
    finishLine_ = std::make_unique<TrackFinishLine>(*world_, course_.finishLine);
    // The list holds a plain pointer while finishLine_ owns the object, so the list has to be
    // emptied before finishLine_ is reset.
    contactHandlers_.push_back(finishLine_.get());
    finishLine_->onPass = [this](TrackFinishLine*, TrackFinishLine::PassType type, bool flag) {
        onLap(type, flag);
    };
}

// The order matters. GhostManager lets go of the skier while the map still has it. The listener
// and the handler list go next, since Box2D reports EndContact when a touching body is destroyed
// and would call into a scene half torn down. The finish line was built on the world and so goes
// before it.
TrackScene::~TrackScene() {
    wrongWay_.reset();
    if (map_) GhostManager::i()->release(map_->getActor());
    if (world_) world_->SetContactListener(nullptr);
    contactHandlers_.clear();
    finishLine_.reset();
    world_.reset();
    // The race's tiles and pictures are not wanted by the screens that follow: the cache's
    // references go (sprites still shown keep theirs).
    TrackMap::purgeCaches();
}

// --- on and off the screen ---------------------------------------------------------------------

void TrackScene::onEnter() {
    SceneController::onEnter();
    if (GameApp* app = GameApp::get()) {
        // The handler captures this, so onExit takes it back. Leaving for the background pauses a
        // race in play and leaves a countdown or a finished race alone.
        app->backgroundHandler = [this] {
            if (Game::i()->state == Game::Play) trigPause();
        };
    }
    scheduleUpdate();
    // The time spent away from the course must not be caught up as a burst of world steps in the
    // first frame.
    steps_.reset();
    // On return from the rating table the result overlay is still up; without this test a new
    // countdown would start beneath it.
    if (!isResultShown_) trigStart();
}

void TrackScene::onExit() {
    unscheduleUpdate();
    if (GameApp* app = GameApp::get()) app->backgroundHandler = nullptr;
    SceneController::onExit();
}

// --- the frame ---------------------------------------------------------------------------------

// The frame's order. The controls came first: touches (and the keys and the pad acting as
// fingers) set the skier's direction and push before the scheduler runs. Then, on the course
// and not paused, for every fixed step the elapsed time asks: the skier's update, the world's
// step, the bodies copied to their nodes, the range check, the ghost. Then once a frame: the
// map scrolls to the skier and the wrong-way check gets its place; last the HUD.
void TrackScene::update(float dt) {
    if (isRacing()) {
        engine::Vec2 skier = map_->getActor()->getPosition();
        // isRacing is asked again before each step, because a step can reach a range or end in a
        // pause. The steps left over are then dropped rather than moving the world on. A short
        // frame may owe no step at all, and skier keeps the position read above.
        for (int n = steps_.advance(dt); n > 0 && isRacing(); --n) skier = stepRace();
        map_->setViewPointCenter(skier);
        wrongWay_->updatePosition(skier);
    } else {
        steps_.reset();  // paused or at a range: no time is owed to the world
        // The window was resized under the pause overlay: the course fills it again at once.
        if (!map_->isViewCurrent()) map_->setViewPointCenter(map_->getActor()->getPosition());
    }
    showHud();
}

// A countdown or a finished race is not excluded here: isFrozen and isHalted hold the skier then,
// while the map and the world go on.
bool TrackScene::isRacing() const {
    const Game& game = *Game::i();
    return game.state != Game::Pause && game.part == Game::Track;
}

// getPosition is current only after copyBodiesToNodes has followed the world's step, so the range
// check has to come after both. The returned position is read before lookForRange, which may move
// the skier onto a shooting place.
engine::Vec2 TrackScene::stepRace() {
    TrackActor* actor = map_->getActor();
    actor->update(FixedStep::kStep);
    stepWorld(*world_);
    copyBodiesToNodes(*world_);
    const engine::Vec2 skier = actor->getPosition();
    lookForRange(skier);
    GhostManager::i()->advance(FixedStep::kStep);
    return skier;
}

void TrackScene::lookForRange(engine::Vec2 skier) {
    if (!session_->stageDue()) return;
    for (const engine::Vec2& place : course_.shootPlaces) {
        const engine::Vec2 d = place - skier;
        // Squares are compared, which saves a root: an offset of (30, 40) counts as 2500 against
        // the squared limit. The first place near enough in the course's order is taken.
        if (d.x * d.x + d.y * d.y > _kDistActorShooting * _kDistActorShooting) continue;
        TrackActor* actor = map_->getActor();
        // The skier is stopped before being put on the place, then turned to three quarters of pi,
        // 135 degrees. The return after trigShoot keeps a second place nearby from opening another
        // stage.
        actor->stop();
        actor->setPos(place, 3 * kPiF / 4);
        trigShoot();
        return;
    }
}

void TrackScene::showHud() {
    const Game& game = *Game::i();
    // Play alone is not enough, since the state can still be Play at a range, where the part is
    // Shoot and the shown time should stand.
    if (timer_ && game.state == Game::Play && isRacing())
        timer_->setTime(Game::wholeSeconds(game.getRaceTime()));
    if (loop_) loop_->setCntLoops(game.cntLoops, game.cntLoopsTotal);
    // The two text labels are rewritten on a change of value, so an ordinary frame formats no text
    // for them.
    if (game.state != shownState_) {
        shownState_ = game.state;
        if (txtGameState_) txtGameState_->setString(Game::stateLabel(game.state));
    }
    if (game.cntLoops != shownLoops_) {
        shownLoops_ = game.cntLoops;
        if (txtGameLoops_) {
            char text[32];
            std::snprintf(text, sizeof text, "Game loops: %d", game.cntLoops);
            txtGameLoops_->setString(text);
        }
    }
}

// --- contacts ----------------------------------------------------------------------------------

void TrackScene::BeginContact(b2Contact* contact) {
    // Box2D calls this from inside the world's step, while the world is locked. Nothing reached
    // from here may create, destroy or move a body.
    const b2Body* skier = map_->getActor()->getBody();
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    if (skier && (a == skier || b == skier)) {
        // Box2D promises no order for the two fixtures, so the skier may be either body and the
        // other one is looked at. A body whose node is no TrackBonus falls through the cast.
        if (auto* bonus = dynamic_cast<TrackBonus*>(nodeOfBody(a == skier ? b : a))) {
            bonus->run();
            if (bonus->getType() == TrackBonus::kTypeCoins) session_->addCoins(session_->coinsCost());
        }
    }
    // Contacts are passed on unfiltered, those without the skier included, so a handler has to
    // pick out its own.
    for (b2ContactListener* handler : contactHandlers_) handler->BeginContact(contact);
}

void TrackScene::EndContact(b2Contact* contact) {
    for (b2ContactListener* handler : contactHandlers_) handler->EndContact(contact);
}

void TrackScene::onLap(TrackFinishLine::PassType type, bool flag) {
    if (session_->lapDone(type, flag) == RaceSession::Lap::Finish) trigFinish();
}

// --- the race's transitions --------------------------------------------------------------------

void TrackScene::playAndPauseMove() {
    // The skiing sound is started paused: the joystick resumes it while the skier pushes.
    Sound::i()->playFx(Sound::FxMove);
    Sound::i()->pauseFx(Sound::FxMove);
}

void TrackScene::installCoinCounter() {
    Game::i()->onCoinsChanged = [this] {
        // The counter shows the stored coins plus those of this race: 120 stored and 5 picked up
        // give 125.
        if (coinsView_) coinsView_->setCoins(User::i()->getCoins() + Game::i()->coins);
    };
}

void TrackScene::trigStart() {
    Game& game = *Game::i();
    // A race past Wait with the part Shoot is coming back from its stage: the part is switched
    // back and the map is not reset, so the skier goes on from the range. Any other case is a
    // fresh start with a countdown.
    if (game.state != Game::Wait && game.part == Game::Shoot) {
        playAndPauseMove();
        game.pswitch(Game::Track);
        showSplit(std::exchange(rangeSplit_, std::nullopt));  // the range's split, now the HUD is back
    } else {
        if (butPause_) butPause_->setEnabled(false);
        installCoinCounter();
        if (coinsView_) coinsView_->setCoins(User::i()->getCoins() + game.coins);
        map_->reset();
        // Both flags hold the skier during the countdown, and onStart clears them together.
        map_->getActor()->isFrozen = true;
        map_->getActor()->isHalted = true;
        if (timer_) timer_->setTime(0);
        auto* countdown =
            dynamic_cast<TrackStart*>(engine::LayoutLoader::i().createNode(TrackStart::kLayout));
        if (countdown) {
            countdown->configure();
            countdown->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            countdown->setPosition(engine::Director::i().getVisibleSize().width * 0.5f, kStartY);
            countdown->setLayoutRule(acrossTheMiddle());  // a resized window re-centres it
            countdown->run([this](TrackStart* sender, TrackStart::Event event) { onStart(sender, event); });
            addChild(countdown);
        } else {
            // Without its countdown the race would never start: it starts at once.
            engine::log("[EE] %s gives no TrackStart; the race starts without a countdown",
                        TrackStart::kLayout);
            onStart(nullptr, TrackStart::Go);
        }
    }
    // Needed by both branches, as trigShoot stopped the wrong-way check and a pause before a
    // restart stopped the ghost as well.
    wrongWay_->start();
    GhostManager::i()->run();
}

// Done merely removes the countdown node; any other event starts the race. sender is null when
// trigStart calls this directly for want of a countdown.
void TrackScene::onStart(TrackStart* sender, TrackStart::Event event) {
    if (event == TrackStart::Done) {
        if (sender) sender->removeFromParent();
        return;
    }
    if (butPause_) butPause_->setEnabled(true);
    map_->getActor()->isFrozen = false;
    map_->getActor()->isHalted = false;
    Game::i()->start(Game::Track);
    playAndPauseMove();
}

void TrackScene::trigShoot() {
    // The split is measured on arrival but kept, because the stage is about to cover the HUD.
    // trigStart shows it on return and empties rangeSplit_, so it appears once.
    rangeSplit_ = splits_.atRange(Game::i()->getRaceTime());
    wrongWay_->stop();
    map_->getActor()->heading = -kPiF / 2;
    Sound::i()->stopFx(Sound::FxMove);
    Game::i()->pswitch(Game::Shoot);
    joystick_->reset();
    // Every competitor of a competition meets the same wind at the same stage.
    std::optional<uint32_t> fairWind;
    if (getCompetitionId() != -1) {
        // The number of results so far serves as the stage number, 0 when there are none. Outside
        // a competition fairWind stays empty.
        fairWind =
            ShootScene::fairWindSeed(getCompetitionId(), static_cast<int>(Game::i()->shootResults.size()));
    }
    ShootScene* stage = ShootScene::create(false, session_, fairWind);
    if (!stage) {
        // The stage cannot be skipped: the race waits, paused, for the player to quit or restart.
        engine::logLine("[EE] The shooting stage can't be shown; the race is paused");
        Game::i()->pswitch(Game::Track);
        trigPause();
        return;
    }
    stage->setPaysCoins(!isTraining());
    Navigator::i()->push(stage, Navigator::Animation::None);
}

void TrackScene::trigPause() {
    // The overlay is made before anything is stopped. Should that fail, the race simply runs on; a
    // paused race without its overlay would offer no way to resume.
    PauseScene* overlay = PauseScene::create();
    if (!overlay) return;  // logged by its layout; see the file comment
    wrongWay_->stop();
    GhostManager::i()->stop();
    Sound::i()->stopFx(Sound::FxMove);
    Game::i()->pause();
    map_->getActor()->isHalted = true;
    overlay->onAction = [this](Overlay* sender, OverlayAction action) { onPause(sender, action); };
    overlay->showOver(this);
}

void TrackScene::onPause(Overlay* sender, OverlayAction action) {
    switch (action) {
        case OverlayAction::Restart:
            trigRestart();
            break;
        case OverlayAction::Resume:
            trigResume();
            break;
        case OverlayAction::Quit:
            trigQuit();
            break;
        default:
            break;
    }
    // Removal comes last, since the action runs on behalf of this overlay; it goes whichever
    // action was chosen.
    sender->removeFromParent();
}

// Takes back what trigPause did. isFrozen is left alone because a pause does not set it.
void TrackScene::trigResume() {
    playAndPauseMove();
    Game::i()->resume();
    map_->getActor()->isHalted = false;
    wrongWay_->start();
    GhostManager::i()->run();
}

void TrackScene::trigRestart() {
    splits_.restart();
    // Game has to be reset before trigStart, which reads the state and part to choose its branch.
    // Left as they were after a stage, they could be taken for a return from the range.
    Game::i()->reset();
    GhostManager::i()->reset();
    map_->getActor()->isHalted = false;
    world_->ClearForces();
    trigStart();
}

void TrackScene::trigQuit() {
    engine::log(">>>>>>>> _chWrongWay->stop() %s", "");
    wrongWay_->stop();
    engine::log(">>>>>>>> Game* game = Game::i(); %s", "");
    Game& game = *Game::i();
    // The result overlay leads here too, with a race that is already over; abort is kept for one
    // left from the pause.
    if (game.state == Game::Pause) {
        engine::log(">>>>>>>> game->abort(); %s", "");
        game.abort();
    }
    engine::log(">>>>>>>> QUIT %s", "");
    Navigator::i()->pop(Navigator::Animation::CrossFade);
}

void TrackScene::trigFinish() {
    wrongWay_->stop();
    GhostManager::i()->stop();
    Sound::i()->stopFx(Sound::FxMove);
    if (butPause_) butPause_->setEnabled(false);
    // The reward is worked out once and carried through the delay to the result, so the upload and
    // the overlay use the same number.
    const int reward = session_->finish();
    // update keeps running during kResultDelay, so the skier has to be held until the result comes
    // up.
    map_->getActor()->isFrozen = true;
    showSplit(splits_.atFinish(Game::i()->getRaceTime()));
    keepOwnRun();
    runAction(engine::Sequence::create(engine::DelayTime::create(kResultDelay),
                                       engine::CallFunc::create([this, reward] { resultStep(reward); })));
}

void TrackScene::resultStep(int reward) {
    LoadingOvl* loading = LoadingOvl::create();
    if (loading) {
        loading->show(this);
        loading->setLocalZOrder(Overlay::kOverlayZ);
    }
    // A reply that comes after the race left touches nothing of it.
    engine::WeakRef<TrackScene> self(this);
    // loading may be null here; the reply tests the weak reference before hiding anything, which
    // also covers an overlay removed in the meantime.
    engine::WeakRef<LoadingOvl> overlay(loading);
    auto reply = [self, overlay, reward](const Error& error, int place,
                                         const std::vector<RatingsItem>& rows) {
        TrackScene* scene = self.get();
        if (!scene) return;
        if (LoadingOvl* shown = overlay.get()) shown->hide();
        scene->showResult(error, place, rows, reward);
    };
    // A race that is not uploaded takes the same path as a server reply: success, place 1 and no
    // table rows, delivered at once.
    if (!session_->uploads()) {
        reply(Error{}, 1, {});
        return;
    }
    ResultsItem item = session_->resultsItem(reward);
    // The recording is copied into the item, so the request does not depend on what GhostManager
    // does with its own afterwards.
    item.ghost = std::make_shared<const GhostPath>(GhostManager::i()->getRecording());
    RequestClient::i()->gameService().sendResults(item, reply);
}

void TrackScene::showResult(const Error& error, int place, const std::vector<RatingsItem>& rows, int reward) {
    if (error.ok() && place < 1) {
        // A reply without a place ("user_position" absent or no number) cannot be credited: the
        // rules would read place -1 as better than the first. It is a reply the game cannot read.
        engine::logLine("[EE] Server data format error: the result's reply has no \"user_position\".");
        engine::MessageBox::show("Frostvale", "Incorrect date format");
    }
    // Any failure leaves the race without a result overlay. Past this point place is at least 1,
    // which session_->rate relies on.
    if (error.code != Error::Success || place < 1) {
        Navigator::i()->pop(Navigator::Animation::CrossFade);
        return;
    }
    session_->rate(place);
    if (!isTraining()) map_->getActor()->isHalted = true;

    ResultScene* overlay = ResultScene::create();
    if (!overlay) {
        // Without its overlay the player could neither restart nor leave: leave at once.
        trigQuit();
        return;
    }
    const User& user = *User::i();
    ResultPane* pane = overlay->getPane();
    pane->setCoins(reward, 0);
    pane->setDuration(Game::i()->getDuration());
    pane->setShoot(Game::i()->shootResults);
    pane->setLaps(Game::i()->lapEnds, Game::i()->getDuration());
    pane->setMisses(Game::i()->shootResults);
    pane->setPaysCoins(!isTraining());
    pane->setUserName(user.getNameFull());
    pane->setPlace(place);
    pane->setRBVisibility(!user.isGuest() && !isTraining());
    // rows is captured by copy, because the reply's list may be gone by the time the player opens
    // the table.
    overlay->onAction = [this, rows](Overlay* sender, OverlayAction action) {
        if (action == OverlayAction::Rating) {
            // The overlay stays: coming back from the table finds the result shown.
            if (!isTraining()) {
                Navigator::i()->push(RatingScene::create(false, rows), Navigator::Animation::CrossFade);
            }
            return;
        }
        // Cleared as the result is left, so that a later onEnter starts a race again instead of
        // waiting behind a result.
        isResultShown_ = false;
        if (action == OverlayAction::Restart) trigRestart();
        if (action == OverlayAction::Quit) trigQuit();
        sender->removeFromParent();
    };
    overlay->showOver(this);
    isResultShown_ = true;
}

// --- split times and the player's own run ----------------------------------------------------

// Only a single race on a track keeps the player's own runs and compares with them: a training
// race has no ghost, a competition race its own.
bool TrackScene::isSingleRace() const {
    return !isTraining() && getCompetitionId() == -1;
}

void TrackScene::startSplits() {
    // Stays null for training and competition races and may be null without a stored run; the
    // splits then start from an empty list.
    const std::vector<int64_t>* ghost = nullptr;
    if (isSingleRace()) ghost = OwnRuns::i()->raceGhostSplits(trackKeyOf(track_));
    splits_.start(ghost ? *ghost : std::vector<int64_t>());
    splitLabel_ = dynamic_cast<engine::Label*>(root_->getChildByName("txtSplit"));
    if (splitLabel_) splitLabel_->setVisible(false);
}

void TrackScene::showSplit(std::optional<int64_t> difference) {
    if (!difference || !splitLabel_) return;
    splitLabel_->setString(RaceSplits::text(*difference));
    // A positive difference means slower than the compared run: 300 gets the behind colour, while
    // -300 and an exact 0 get the ahead colour.
    splitLabel_->setTextColor(*difference > 0 ? kBehindColor : kAheadColor);
    splitLabel_->setVisible(true);
    // Without this, the hiding still pending from an earlier split would cut the new one short.
    splitLabel_->stopAllActions();
    splitLabel_->runAction(engine::Sequence::create(
        engine::DelayTime::create(RaceSplits::kShownFor),
        engine::CallFunc::create([label = splitLabel_] { label->setVisible(false); })));
}

// trigFinish calls this after taking the finish split and stopping GhostManager, so the times and
// the recorded path belong to the completed race. offer decides whether the run is kept.
void TrackScene::keepOwnRun() {
    if (!isSingleRace()) return;
    OwnRuns::Run run;
    run.time = Game::i()->getRaceTime();
    run.splits = splits_.times();
    run.path = GhostManager::i()->getRecording();
    if (OwnRuns::i()->offer(trackKeyOf(track_), std::move(run)))
        engine::logLine("[II] A new best run of the track");
}

// --- the race controls -------------------------------------------------------------------------

void TrackScene::onJoystick(Joystick* sender, engine::Vec2 position) {
    // pushOf takes the squared reach of the stick, so a reach of 50 is passed as 2500. A missing
    // sender, or one whose value is not positive, falls back to the default reach.
    const float magnSq =
        sender && sender->ctrlMagnSq > 0 ? sender->ctrlMagnSq : Joystick::_kCtrlMagn * Joystick::_kCtrlMagn;
    const float push = RaceSession::pushOf(position, magnSq);
    TrackActor* actor = map_->getActor();
    actor->direction = position;
    actor->pushAmount = push;
    // A push of exactly 0.2 stays silent. The effect is resumed and paused rather than restarted,
    // so trigStart or trigResume must have begun it through playAndPauseMove.
    if (push > kMovePushAbove) {
        Sound::i()->resumeFx(Sound::FxMove);
    } else {
        Sound::i()->pauseFx(Sound::FxMove);
    }
}

bool TrackScene::onForceCtrlCan(TrackForceCtrl*, int value) {
    return RaceSession::forceAllowed(value, endur_->value);
}

void TrackScene::onForceCtrlEvent(TrackForceCtrl*, TrackForceCtrl::Event event) {
    TrackActor* actor = map_->getActor();
    if (event == TrackForceCtrl::On) {
        // The ratio is taken from the endurance left at this moment and set before the extra force
        // is switched on, so the force does not begin with the ratio of an earlier use.
        actor->forceExtRatio = session_->forceOn(endur_->value);
        actor->setExtraForce(true);
        endur_->runDown();
        return;
    }
    actor->setExtraForce(false);
    endur_->runUp();
    session_->forceOff(endur_->value);
}

void TrackScene::onEndur(TrackEndur*, TrackEndur::Event event) {
    // Running empty just turns the control off; ending the skier's extra force and starting the
    // refill belong to the control's own event, in onForceCtrlEvent.
    if (event == TrackEndur::Empty) forceCtrl_->turnOff();
}

}  // namespace game
