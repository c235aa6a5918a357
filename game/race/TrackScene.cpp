#include "game/race/TrackScene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/System.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutRule.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/LoadingOvl.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/race/BodyNodes.h"
#include "game/race/Ghost.h"
#include "game/race/GhostManager.h"
#include "game/race/PauseScene.h"
#include "game/race/PhysicsScale.h"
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
#include "game/shoot/ShootJoystick.h"
#include "game/shoot/ShootScene.h"
#include "game/state/Game.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 10;
constexpr float kPi = 3.14159265358979f;
constexpr float kMovePushAbove = 0.2f;       // push above which the skiing sound plays
constexpr float kForceCanAbove = 0.3f;       // endurance needed to switch the force control on
constexpr double kTrainingArmFrom = 0.9;     // a press from this endurance may train speed
constexpr float kTrainingCountBelow = 0.1f;  // ... when it ends below this one

const char* const kDebugNames[5] = {"txtLinearVelocity", "txtLinearSpeed", "txtGameState", "txtGameLoops",
                                    "txtWrongWay"};
enum DebugLabel { kGameStateLabel = 2, kGameLoopsLabel = 3 };

constexpr char kBrokenCourseText[] =
    "Трасса повреждена, по ней нельзя проехать. Выбери другую трассу или переустанови игру.";

const engine::ValueMap& mapIn(const engine::ValueMap& track) {
    static const engine::ValueMap empty;
    auto found = track.find("map");
    return found != track.end() && found->second.getType() == engine::Value::Type::Map
               ? found->second.asValueMap()
               : empty;
}

// The layout rule of a node kept in the middle of its parent's width (its height as it is).
std::shared_ptr<const engine::LayoutRule> acrossTheMiddle() {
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

bool TrackScene::init(bool training, const engine::ValueMap& track, int competitionId) {
    if (!SceneController::init()) return false;
    isTraining_ = training;
    track_ = track;
    competitionId_ = competitionId;
    if (!readCourse()) return false;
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
    findWidgets(root_);
    configureWidgets(root_);
    buildWorld();

    Game::i()->reset();
    installCoinCounter();
    if (Ghost* ghost = map_->getGhost()) ghost->isEnabled = !isTraining_;
    GhostManager::i()->prepare(map_->getGhost(), map_->getActor());
    map_->reset();
    return true;
}

ScreenControls TrackScene::controls() const {
    return {ControlContext::Race, joystick_, forceCtrl_, nullptr, butPause_};
}

// A broken course is refused before anything is built from it: the player stays on the
// screen that chose it, told by the alert, rather than race a course that cannot be finished.
bool TrackScene::readCourse() {
    std::string fault;
    std::optional<CourseRecord> course = CourseRecord::read(mapIn(track_), &fault);
    if (course) {
        fault = course->findWrongTile().value_or("");
    } else {
        fault = "map record's " + fault;
    }
    if (!fault.empty()) {
        auto id = track_.find("id_server");
        engine::log("[EE] The course of the track with server id \"%s\" is refused: its %s",
                    id != track_.end() ? id->second.asString().c_str() : "", fault.c_str());
        NativeAlert::showWithCallback("Frostvale", kBrokenCourseText, "OK", "", "", 0, nullptr);
        return false;
    }
    course_ = std::move(*course);
    return true;
}

void TrackScene::findWidgets(engine::Node* root) {
    butPause_ = dynamic_cast<engine::ui::Button*>(root->getChildByName("butPause"));
    coinsView_ = dynamic_cast<TrackCoins*>(root->getChildByName("nodeCoins"));
    endur_ = dynamic_cast<TrackEndur*>(root->getChildByName("nodeEndur"));
    timer_ = dynamic_cast<TrackTimer*>(root->getChildByName("nodeTimer"));
    loop_ = dynamic_cast<TrackLoop*>(root->getChildByName("nodeLoop"));
    joystick_ = dynamic_cast<ShootJoystick*>(root->getChildByName("nodeJoystick"));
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
    standIn(map_, TrackMap::create(), "map");
    standIn(endur_, TrackEndur::create(), "nodeEndur");
    standIn(forceCtrl_, TrackForceCtrl::create(), "nodeForceCtrl");
    standIn(joystick_, ShootJoystick::create(), "nodeJoystick");
    for (int i = 0; i < 5; ++i) {
        debugLabels_[i] = dynamic_cast<engine::Label*>(root->getChildByName(kDebugNames[i]));
        if (debugLabels_[i]) debugLabels_[i]->setVisible(false);
    }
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
    User& user = *User::i();
    const float rate = 10.0f / (2.0f * user.getEndur(false) + 10.0f + user.getLevel());
    endur_->rateDown = rate;
    endur_->rateUp = rate / 5;
    endur_->onEvent = [this](TrackEndur* sender, TrackEndur::Event event) { onEndur(sender, event); };
    if (timer_) timer_->configure();
    if (loop_) loop_->configure();
    joystick_->configure();
    joystick_->onMove = [this](ShootJoystick* sender, engine::Vec2 position) {
        onJoystick(sender, position);
    };
    forceCtrl_->configure();
    forceCtrl_->onEvent = [this](TrackForceCtrl* sender, TrackForceCtrl::Event event) {
        onForceCtrlEvent(sender, event);
    };
    forceCtrl_->canTurnOn = [this](TrackForceCtrl* sender, int value) {
        return onForceCtrlCan(sender, value);
    };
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
    const int ghostKey =
        competitionId_ != -1 ? -competitionId_ : (id != track_.end() ? id->second.asInt() : 0);
    map_->configure(ghostKey, course_, world_.get());
    finishLine_ = std::make_unique<TrackFinishLine>(*world_, course_.finishLine);
    contactHandlers_.push_back(finishLine_.get());
    finishLine_->onPass = [this](TrackFinishLine*, TrackFinishLine::PassType type, bool flag) {
        onLap(type, flag);
    };
}

TrackScene::~TrackScene() {
    wrongWay_.reset();
    GhostManager* ghosts = GhostManager::i();
    if (map_ && ghosts->getActor() == map_->getActor()) ghosts->stop();
    if (world_) world_->SetContactListener(nullptr);
    contactHandlers_.clear();
    finishLine_.reset();
    world_.reset();
    // The race's tiles and pictures are not wanted by the screens that follow: the cache's
    // references go (sprites still shown keep theirs).
    engine::TextureCache::i().removeAllTextures();
    engine::SpriteFrameCache::i().removeSpriteFrames();
}

// --- on and off the screen ---------------------------------------------------------------------

void TrackScene::onEnter() {
    SceneController::onEnter();
    if (GameApp* app = GameApp::get()) {
        app->backgroundHandler = [this] {
            if (Game::i()->state == Game::Play) trigPause();
        };
    }
    scheduleUpdate();  // after the children entered: the skier's update comes first
    if (!isResultShown_) trigStart();
}

void TrackScene::onExit() {
    unscheduleUpdate();
    if (GameApp* app = GameApp::get()) app->backgroundHandler = nullptr;
    SceneController::onExit();
}

// --- the frame ---------------------------------------------------------------------------------

void TrackScene::update(float) {
    Game& game = *Game::i();
    if (game.state != Game::Pause && game.part == Game::Track) {
        stepWorld();
        const engine::Vec2 skier = map_->getActor()->getPosition();
        lookForRange(skier);
        map_->setViewPointCenter(skier);
        wrongWay_->updatePosition(skier);
        if (game.state == Game::Play && timer_)
            timer_->setTime(engine::sys::nowSeconds() - game.startSeconds);
    } else if (!map_->isViewCurrent()) {
        // The window was resized under the pause overlay: the course fills it again at once.
        map_->setViewPointCenter(map_->getActor()->getPosition());
    }
    showDebugState();
}

void TrackScene::stepWorld() {
    world_->Step(kStep, kVelocityIterations, kPositionIterations);
    copyBodiesToNodes(*world_);
}

void TrackScene::lookForRange(engine::Vec2 skier) {
    Game& game = *Game::i();
    if (static_cast<long>(game.shootResults.size()) >= static_cast<long>(game.cntLoops) + 1) return;
    for (const engine::Vec2& place : course_.shootPlaces) {
        const engine::Vec2 d = place - skier;
        if (d.x * d.x + d.y * d.y > _kDistActorShooting * _kDistActorShooting) continue;
        TrackActor* actor = map_->getActor();
        actor->stop();
        actor->setPos(place, 3 * kPi / 4);
        trigShoot();
        return;
    }
}

void TrackScene::showDebugState() {
    const Game& game = *Game::i();
    if (game.state != shownState_) {
        shownState_ = game.state;
        if (debugLabels_[kGameStateLabel])
            debugLabels_[kGameStateLabel]->setString(Game::stateLabel(game.state));
    }
    if (game.cntLoops != shownLoops_) {
        shownLoops_ = game.cntLoops;
        if (debugLabels_[kGameLoopsLabel]) {
            char text[32];
            std::snprintf(text, sizeof text, "Game loops: %d", game.cntLoops);
            debugLabels_[kGameLoopsLabel]->setString(text);
        }
    }
    if (loop_) loop_->setCntLoops(game.cntLoops, game.cntLoopsTotal);
}

// --- contacts ----------------------------------------------------------------------------------

void TrackScene::BeginContact(b2Contact* contact) {
    const b2Body* skier = map_->getActor()->getBody();
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    if (skier && (a == skier || b == skier)) {
        if (auto* bonus = dynamic_cast<TrackBonus*>(nodeOfBody(a == skier ? b : a))) {
            bonus->run();
            if (bonus->getType() == TrackBonus::kTypeCoins) {
                Game& game = *Game::i();
                game.coins += getCoinsCost();
                if (game.onCoinsChanged) game.onCoinsChanged();
            }
        }
    }
    for (b2ContactListener* handler : contactHandlers_) handler->BeginContact(contact);
}

void TrackScene::EndContact(b2Contact* contact) {
    for (b2ContactListener* handler : contactHandlers_) handler->EndContact(contact);
}

int TrackScene::getCoinsCost() {
    if (coinsCost_ == 0) coinsCost_ = competitionId_ == -1 ? 2 : 6;
    return coinsCost_;
}

void TrackScene::onLap(TrackFinishLine::PassType type, bool flag) {
    Game& game = *Game::i();
    if (game.state != Game::Play || !flag) return;
    // cntLoops is -1 before the first crossing, so that crossing always counts.
    const bool stageDone =
        static_cast<long>(game.shootResults.size()) >= static_cast<long>(game.cntLoops) + 1;
    if (!stageDone) return;
    if (type == TrackFinishLine::Pass) {
        game.cntLoopsInc();
    } else if (game.cntLoops + 1 >= game.cntLoopsTotal) {
        trigFinish();
    }
}

// --- the race's transitions --------------------------------------------------------------------

void TrackScene::playAndPauseMove() {
    // The skiing sound is started paused: the joystick resumes it while the skier pushes.
    Sound::i()->playFx(Sound::FxMove);
    Sound::i()->pauseFx(Sound::FxMove);
}

void TrackScene::installCoinCounter() {
    Game::i()->onCoinsChanged = [this] {
        if (coinsView_) coinsView_->setCoins(User::i()->getCoins() + Game::i()->coins);
    };
}

void TrackScene::trigStart() {
    Game& game = *Game::i();
    if (game.state != Game::Wait && game.part == Game::Shoot) {
        playAndPauseMove();
        game.pswitch(Game::Track);
    } else {
        if (butPause_) butPause_->setEnabled(false);
        installCoinCounter();
        if (coinsView_) coinsView_->setCoins(User::i()->getCoins() + game.coins);
        map_->reset();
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
    wrongWay_->start();
    GhostManager::i()->run();
}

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
    wrongWay_->stop();
    map_->getActor()->heading = -kPi / 2;
    Sound::i()->stopFx(Sound::FxMove);
    Game::i()->pswitch(Game::Shoot);
    joystick_->reset();
    // Every competitor of a competition meets the same wind at the same stage.
    std::optional<uint32_t> fairWind;
    if (competitionId_ != -1) {
        fairWind = ShootScene::fairWindSeed(competitionId_, static_cast<int>(Game::i()->shootResults.size()));
    }
    ShootScene* stage = ShootScene::create(false, fairWind);
    if (!stage) {
        // The stage cannot be skipped: the race waits, paused, for the player to quit or restart.
        engine::logLine("[EE] The shooting stage can't be shown; the race is paused");
        Game::i()->pswitch(Game::Track);
        trigPause();
        return;
    }
    Navigator::i()->push(stage, Navigator::Animation::None);
}

void TrackScene::trigPause() {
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
    sender->removeFromParent();
}

void TrackScene::trigResume() {
    playAndPauseMove();
    Game::i()->resume();
    map_->getActor()->isHalted = false;
    wrongWay_->start();
    GhostManager::i()->run();
}

void TrackScene::trigRestart() {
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
    Game& game = *Game::i();
    game.finish();
    map_->getActor()->isFrozen = true;

    int reward = 0;
    auto coins = track_.find("coins");
    if (coins != track_.end() && !isTraining_) {
        // Without "coins" in the record nothing is credited, not even the coins collected.
        reward = coins->second.asInt() + game.coins;
        User::i()->addCoins(reward);
    }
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
    engine::WeakRef<LoadingOvl> overlay(loading);
    auto reply = [self, overlay, reward](const Error& error, int place,
                                         const std::vector<RatingsItem>& rows) {
        TrackScene* scene = self.get();
        if (!scene) return;
        if (LoadingOvl* shown = overlay.get()) shown->hide();
        scene->showResult(error, place, rows, reward);
    };
    if (isTraining_ || User::i()->isGuest()) {
        reply(Error{}, 1, {});
        return;
    }
    ResultsItem item;
    if (competitionId_ == -1) {
        auto id = track_.find("id_server");
        const bool text = id != track_.end() && id->second.getType() == engine::Value::Type::String;
        item.trackId = text ? id->second.asInt() : 1;
    } else {
        item.competitionId = competitionId_;
    }
    const Game& game = *Game::i();
    item.duration = game.getDuration();
    item.hits.assign(game.shootResults.begin(), game.shootResults.end());
    item.golds = reward;
    item.ghost = std::make_shared<const GhostPath>(GhostManager::i()->getRecording());
    RequestClient::i()->gameService().sendResults(item, reply);
}

void TrackScene::showResult(const Error& error, int place, const std::vector<RatingsItem>& rows, int reward) {
    if (error.code != Error::Success) {
        Navigator::i()->pop(Navigator::Animation::CrossFade);
        return;
    }
    User& user = *User::i();
    if (!isTraining_) {
        user.addXp(place, 0, competitionId_ != -1);
        map_->getActor()->isHalted = true;
        if (place <= 4) {
            user.setMoral(user.getMoral() + 0.25f);
        } else if (place > 10) {
            user.setMoral(0);
        }
    }
    user.advanceEndurCount();

    ResultScene* overlay = ResultScene::create();
    if (!overlay) {
        // Without its overlay the player could neither restart nor leave: leave at once.
        trigQuit();
        return;
    }
    ResultPane* pane = overlay->getPane();
    pane->setCoins(reward, 0);
    pane->setDuration(Game::i()->getDuration());
    pane->setShoot(Game::i()->shootResults);
    pane->setUserName(user.getNameFull());
    pane->setPlace(place);
    pane->setRBVisibility(!user.isGuest() && !isTraining_);
    overlay->onAction = [this, rows](Overlay* sender, OverlayAction action) {
        if (action == OverlayAction::Rating) {
            // The overlay stays: coming back from the table finds the result shown.
            if (!isTraining_) {
                Navigator::i()->push(RatingScene::create(false, rows), Navigator::Animation::CrossFade);
            }
            return;
        }
        isResultShown_ = false;
        if (action == OverlayAction::Restart) trigRestart();
        if (action == OverlayAction::Quit) trigQuit();
        sender->removeFromParent();
    };
    overlay->showOver(this);
    isResultShown_ = true;
}

// --- the race controls -------------------------------------------------------------------------

void TrackScene::onJoystick(ShootJoystick* sender, engine::Vec2 position) {
    const float magnSq = sender && sender->ctrlMagnSq > 0
                             ? sender->ctrlMagnSq
                             : ShootJoystick::_kCtrlMagn * ShootJoystick::_kCtrlMagn;
    const float push = std::min(1.0f, (position.x * position.x + position.y * position.y) / magnSq);
    TrackActor* actor = map_->getActor();
    actor->direction = position;
    actor->pushAmount = push;
    if (push > kMovePushAbove) {
        Sound::i()->resumeFx(Sound::FxMove);
    } else {
        Sound::i()->pauseFx(Sound::FxMove);
    }
}

bool TrackScene::onForceCtrlCan(TrackForceCtrl*, int value) {
    return value != 0 || endur_->value > kForceCanAbove;
}

void TrackScene::onForceCtrlEvent(TrackForceCtrl*, TrackForceCtrl::Event event) {
    TrackActor* actor = map_->getActor();
    User& user = *User::i();
    if (event == TrackForceCtrl::On) {
        const int speed = user.getSpeed(false);
        actor->forceExtRatio = (2.0f * speed + 5.0f) * 0.1f + 1.0f;
        if (!isSpeedTrainingArmed_)
            isSpeedTrainingArmed_ = static_cast<double>(endur_->value) >= kTrainingArmFrom;
        actor->setExtraForce(true);
        endur_->runDown();
        return;
    }
    actor->setExtraForce(false);
    endur_->runUp();
    if (endur_->value < kTrainingCountBelow && isSpeedTrainingArmed_) {
        user.advanceSpeedCount();
        isSpeedTrainingArmed_ = false;
    }
}

void TrackScene::onEndur(TrackEndur*, TrackEndur::Event event) {
    if (event == TrackEndur::Empty) forceCtrl_->turnOff();
}

}  // namespace game
