/*
 * Turns server answers into screens pushed over the main menu. Requests go out through
 * RequestClient, and the reply callbacks hide the loading overlay, if there is one, and decide
 * whether anything is pushed. What a later step needs (the overlay, the first competition, the
 * stored id) is captured by value, because the function that sent the request may have returned by
 * then. The competition stored in User decides whether a prize is still owed: it is read before
 * the request and again in the reply.
 */
#include "game/screens/main/MenuOnline.h"

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/screens/compet/CompetScene.h"
#include "game/screens/prize/WinScene.h"
#include "game/screens/rating/RatingScene.h"
#include "game/server/RequestClient.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr float kDelay = 0.2f;

/// Runs `then` on `node` after the menu's short delay.
void later(engine::Node* node, std::function<void()> then) {
    // The wait and the call are one sequence run by `node`, and `then` is moved into it, so
    // whatever it captured lives as long as the action does.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(kDelay),
                                             engine::CallFunc::create(std::move(then))));
}

// The RefPtr lets callbacks keep the overlay until their reply comes. It is null when creation
// failed, which hide() accepts, so callers need no check of their own.
engine::RefPtr<LoadingOvl> showLoading(engine::Node* over) {
    engine::RefPtr<LoadingOvl> loading(LoadingOvl::create());
    if (loading) loading->show(over);
    return loading;
}

void hide(const engine::RefPtr<LoadingOvl>& loading) {
    if (loading) loading->hide();
}

void pushCompetition(const Competition& competition, const std::vector<RatingsItem>& rows) {
    Navigator::i()->push(CompetScene::create(competition, rows), Navigator::Animation::CrossFade);
}

}  // namespace

void openCompetitions() {
    engine::RefPtr<engine::Node> menu(Navigator::i()->bottom());
    if (!menu) return;
    engine::RefPtr<LoadingOvl> loading = showLoading(menu.get());
    later(menu.get(), [loading] {
        RequestClient::i()->gameService().competitions(
            [loading](const Error& error, const std::vector<Competition>& list) {
                if (!error.ok()) return hide(loading);
                if (list.empty()) {
                    hide(loading);
                    return pushCompetition(CompetScene::placeholder(), {});
                }
                // Copied because `list` is only a reference parameter of this callback, while the
                // results reply still needs the competition later.
                const Competition first = list.front();
                RequestClient::i()->gameService().results(
                    first.id, [loading, first](const Error&, const std::vector<RatingsItem>& rows) {
                        // The overlay has stayed up through both requests and goes just before the
                        // push.
                        hide(loading);
                        pushCompetition(first, rows);
                    });
            });
    });
}

void openRating(engine::Node* menu) {
    engine::RefPtr<LoadingOvl> loading = showLoading(menu);
    RequestClient::i()->gameService().ratings(
        [loading](const Error& error, const std::vector<RatingsItem>& rows) {
            // Comes before the error test, so that a failed request takes the overlay away too.
            hide(loading);
            if (error.ok())
                Navigator::i()->push(RatingScene::create(true, rows), Navigator::Animation::CrossFade);
        });
}

std::optional<int> placeOf(const std::vector<RatingsItem>& rows, int serverId) {
    // With user ids 7, 4, 4 and serverId 4 the first match is n = 1, which gives place 2; the
    // second 4 is not reached.
    for (size_t n = 0; n < rows.size(); ++n) {
        if (rows[n].userId == serverId) return static_cast<int>(n) + 1;
    }
    return std::nullopt;
}

std::optional<PrizeData> prizeFor(const Competition& competition, int place) {
    // A place without an entry is an ordinary outcome: with prizes for positions 1 and 2, place 5
    // runs through the loop and gets nothing.
    for (const PrizeData& prize : competition.prizes) {
        if (prize.position == place) return prize;
    }
    return std::nullopt;
}

void askStoredCompetition(engine::Node* menu) {
    User& user = *User::i();
    if (!user.checkStoredCompet()) return;
    const std::optional<Competition> stored = user.getCompet();
    if (!stored) return;
    const int id = stored->id;
    engine::WeakRef<engine::Node> weakMenu(menu);
    RequestClient::i()->gameService().checkCompet(
        id, [weakMenu, id](const Error& error, bool finished, const Competition& competition,
                           const std::vector<RatingsItem>& rows) {
            engine::Node* shown = weakMenu.get();
            if (!error.ok() || !finished || !shown) return;  // a menu that is gone asks again later
            User& user = *User::i();
            const std::optional<Competition> now = user.getCompet();
            if (!now || now->id != id) return;  // answered already: the prize is not given twice
            // Cleared before the place and prize are worked out, so a finished competition that
            // brings this player nothing is forgotten as well.
            user.ClearCompet();
            const std::optional<int> place = placeOf(rows, user.getServerId());
            const std::optional<PrizeData> prize = place ? prizeFor(competition, *place) : std::nullopt;
            if (!prize) return;
            // The optionals are unwrapped into values here, since the reply's references may not
            // last through the delay. `now` was copied before ClearCompet, so the competition can
            // still be handed to the screen.
            later(shown, [place = *place, prize = *prize, stored = *now] {
                WinScene* win = WinScene::create(place, prize);
                // Set before the push, so the screen knows what to store again however soon it is
                // left.
                if (win) win->setUnclaimed(stored);
                Navigator::i()->push(win, Navigator::Animation::CrossFade);
            });
        });
}

}  // namespace game
