/*
 * Shows one competition and takes the player from the begin button to its race. init() copies the
 * data and fills the pane; start() makes the cheap local checks and requests the ghost download;
 * its reply leads to race(), which checks again and then charges. Because the reply comes later,
 * whatever start() found out about the coins, the tracks or this screen may have changed by then.
 */
#include "game/screens/compet/CompetScene.h"

#include <algorithm>

#include "engine/base/System.h"
#include "engine/platform/MessageBox.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/race/TrackScene.h"
#include "game/screens/compet/CompetPane.h"
#include "game/server/RequestClient.h"
#include "game/state/Database.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr const char* kTitle = "Frostvale";

}  // namespace

CompetScene* CompetScene::create(const Competition& competition, const std::vector<RatingsItem>& rows) {
    return engine::createAutoreleased<CompetScene>(competition, rows);
}

Competition CompetScene::placeholder() {
    return Competition{};  // id -1, track 1, no name, price 0, times 0, no prizes
}

std::string CompetScene::firstPrize(const Competition& competition) {
    // The prizes may come in any order; the first one with position 1 wins.
    for (const PrizeData& prize : competition.prizes) {
        if (prize.position == 1) return prize.desc;
    }
    return {};
}

size_t CompetScene::trackIndex(int trackId, size_t count) {
    // With 6 tracks, id 0 gives index 0, id 3 gives 2 and id 9 gives 5. A count of 0 would put the
    // upper bound below the lower one, which std::clamp does not allow.
    const long long id = std::clamp<long long>(trackId, 1, static_cast<long long>(count));
    return static_cast<size_t>(id - 1);
}

bool CompetScene::init(const Competition& competition, const std::vector<RatingsItem>& rows) {
    if (!SceneController::init()) return false;
    competition_ = competition;
    rows_ = rows;
    CompetPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    pane_ = root ? dynamic_cast<CompetPane*>(root->findDescendant("competNode")) : nullptr;
    // Still a success: the screen exists without a pane, and getPane() returns null.
    if (!pane_) return true;
    pane_->configure(rows_);
    pane_->setDtBeg(competition_.dtBeg);
    pane_->setDtEnd(competition_.dtEnd);
    pane_->setCoins(competition_.price);
    pane_->setTitle(competition_.name);
    pane_->setPrizeDescr(firstPrize(competition_));
    // Hiding the panel also hides the begin button inside it, so the placeholder cannot be started
    // by a click.
    const bool listed = competition_.id != -1;
    if (engine::Node* panel = pane_->findDescendant("PanelCompet")) panel->setVisible(listed);
    if (engine::Node* none = pane_->findDescendant("txtNone")) none->setVisible(!listed);
    pane_->onAction = [this](CompetPane*, int tag) {
        if (tag == CompetPane::Close) Navigator::i()->pop(Navigator::Animation::CrossFade);
        if (tag == CompetPane::Begin) start();
    };
    return true;
}

void CompetScene::start() {
    if (engine::sys::nowNanos() < competition_.dtBeg) {
        engine::MessageBox::show(kTitle, kNotStarted);
        return;
    }
    if (User::i()->getCoins() < competition_.price) {
        engine::MessageBox::show(kTitle, kNoFunds);
        return;
    }
    // The tracks table is checked before anything is taken: a data error costs nothing.
    const engine::ValueVector* list = Database::i()->trackList();
    // The empty check also meets trackIndex()'s need for a count above 0.
    if (!list || list->empty()) return;
    const size_t track = trackIndex(competition_.trackId, list->size());

    engine::RefPtr<LoadingOvl> loading(LoadingOvl::create());
    if (loading) loading->show(this);
    // The callback holds the screen weakly, so a pending download does not keep it alive, while
    // the overlay is held strongly and can be hidden whenever the reply comes.
    engine::WeakRef<CompetScene> self(this);
    RequestClient::i()->gameService().updateGhostTrajectory(
        competition_.id,
        [self, loading, track](const Error& error, const std::string&) {
            // Hidden before any return, so that no outcome leaves the overlay up.
            if (loading) loading->hide();
            if (!self || Navigator::i()->top() != self.get()) return;
            if (!error.ok()) {
                // Without the competition's ghost and server the race could not count: take
                // nothing rather than a fee for a race that goes nowhere.
                engine::MessageBox::show(kTitle, kNotLoaded);
                return;
            }
            self.get()->race(track);
        },
        true);
}

void CompetScene::race(size_t track) {
    User& user = *User::i();
    if (user.getCoins() < competition_.price) {  // spent meanwhile: nothing is taken
        engine::MessageBox::show(kTitle, kNoFunds);
        return;
    }
    const engine::ValueVector* list = Database::i()->trackList();
    // The list is fetched anew, so the index from start() is checked against its present size, and
    // the entry must be a map before asValueMap() reads it.
    if (!list || track >= list->size() || list->at(track).getType() != engine::Value::Type::Map) return;
    // Created before the charge: if there is no scene, the coins stay.
    TrackScene* scene = TrackScene::create(false, list->at(track).asValueMap(), competition_.id);
    if (!scene) return;
    user.addCoins(-competition_.price);
    user.setCompet(competition_);
    // Comes last because it replaces this screen; no member is used after it.
    Navigator::i()->change(scene, Navigator::Animation::CrossFade);
}

}  // namespace game
