#pragma once
// The pane of the character screen (node "nodePane" of "csd/Character/CharacterScene.csb"):
// the player's name "txtName", the level "txtLevelVal" with the experience bar "sprLevelInd"
// (42 + share x 545 wide) and its percentage "lvlValue", the free skill points "txtSp", the
// four ability bars (CharacterIndic: "indicEndur" tag 0, "indicBreath" 1, "indicSpeed" 2,
// "indicMoral" 3), and the style carousel "pvCharacter" (an ItemsPageView) with its arrows
// "butPrev" and "butNext". Every time the pane comes on the screen it reloads all of it from
// the profile (a character chosen in the store shows on return).
//
// Styles: one page (CharacterPage) per style of the current character's catalogue entry, at
// the place of the layout's template page (the first child of the view's first page, which is
// dropped). A style that costs at least 1 and is not bought is Locked; its buy button pays
// through payCoins (game/screens/store/Purchase.h) and marks the style bought. The selected
// style's switch is on; switching another style on selects it (User::setStyle) and switches the
// previous one off; the selected style's switch cannot be switched off.
//
// Add buttons: with no free skill points, or for a guest (who trains nothing), the three
// trainable abilities' buttons are disabled;
// otherwise each is enabled exactly while its points are below its maximum. The morale add
// button is never enabled or disabled by code. Built by CharacterPaneReader (registered as
// "CharacterPaneReader"). Main thread only.

#include <array>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class CharacterIndic;
class CharacterPage;
class ItemsPageView;
class SwitchNode;

class CharacterPane : public engine::Node {
public:
    enum Ability : int { Endur = 0, Breath = 1, Speed = 2, Moral = 3 };
    /// Told (pane, indicator tag) when an add button is clicked.
    using AddCallback = std::function<void(CharacterPane* sender, int tag)>;

    static constexpr float kNameWidth = 242;
    static constexpr float kLevelBarBase = 42;
    static constexpr float kLevelBarSpan = 545;
    static constexpr int kMoralMax = 100;

    static CharacterPane* create();
    /// Registers the readers of the pane's parts (pages, indicators, switches, page view).
    bool init() override;
    const char* className() const override { return "CharacterPane"; }

    /// Finds the children, binds the arrows and the indicators (maxima from the profile).
    void configure();
    /// Fills everything from the profile (see the top).
    void reloadData();
    void setCharName(const std::string& name);
    /// Level label and experience bar for a level and its share (0 to 1).
    void setLevel(int level, float share);
    /// The indicators' values and the add buttons, from the profile.
    void showAbilities();
    /// The arrows for the page shown (both disabled without pages).
    void onPageChangedTo(engine::Ref* sender, int index);
    void onBuy(engine::Ref* sender);
    void onStyleSel(engine::Ref* sender, bool on);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    CharacterIndic* indicator(Ability ability) const { return indics_[ability]; }
    ItemsPageView* getPageView() const { return pageView_; }
    /// The page of style i, or null.
    CharacterPage* pageAt(int i) const;
    int getSelectedStyle() const { return selectedStyle_; }

    AddCallback onAdd;

private:
    void buildStylePages();
    void updateAddButtons();

    engine::ValueMap entry_;  // the current character's catalogue entry, copied at each reload
    int selectedStyle_ = 0;
    engine::Sprite* sprLevelInd_ = nullptr;  // the pane's children; the tree owns them
    ItemsPageView* pageView_ = nullptr;
    int lastPage_ = 0;
    engine::ui::Button* butPrev_ = nullptr;
    engine::ui::Button* butNext_ = nullptr;
    std::array<CharacterIndic*, 4> indics_{};
    engine::Vec2 templatePos_;
    bool templateSeen_ = false;
};

class CharacterPaneReader : public WidgetReader<CharacterPane, CharacterPaneReader> {
public:
    static constexpr const char* kName = "CharacterPaneReader";
};

}  // namespace game
