/*
 * Builds the rating screen from its layout, hands the rows to the pane and lets the close button
 * pop the screen.
 */
#include "game/screens/rating/RatingScene.h"

#include "engine/ui/Button.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/rating/RatingPane.h"
#include "game/state/Sound.h"

namespace game {

RatingScene* RatingScene::create(bool overall, const std::vector<RatingsItem>& rows) {
    return engine::createAutoreleased<RatingScene>(overall, rows);
}

bool RatingScene::init(bool overall, const std::vector<RatingsItem>& rows) {
    if (!SceneController::init()) return false;
    overall_ = overall;
    // Registered before the layout is loaded, because the cast below needs the loader to have
    // built a RatingPane.
    RatingPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    pane_ = root ? dynamic_cast<RatingPane*>(root->findDescendant("paneRating")) : nullptr;
    // Still a success: the screen exists but stays empty, and getPane() returns null.
    if (!pane_) return true;
    pane_->configure(overall, rows);
    if (auto* close = dynamic_cast<engine::ui::Button*>(pane_->findDescendant("butClose"))) {
        close->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
    }
    return true;
}

}  // namespace game
