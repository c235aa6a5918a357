/*
 * Copies the current character from the User profile into the pane's widgets and writes style
 * purchases and selections back. configure must run before the pane enters the scene, because it
 * caches the children that reloadData fills. Each onEnter then reloads everything and rebuilds the
 * carousel, and onExit stops the per-frame check. In between, update compares the view's page with
 * lastPage_ to keep the arrows right, while clicks on pages and switches return through onBuy and
 * onStyleSel, which read the style index from the sender's tag.
 */
#include "game/screens/character/CharacterPane.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/NodeText.h"
#include "game/screens/character/CharacterIndic.h"
#include "game/screens/character/CharacterPage.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/character/SwitchNode.h"
#include "game/screens/store/Purchase.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

int costOf(const engine::ValueMap& style) {
    return User::getIntValue(style, "cost", 0);
}

// Returns a reference into the entry, so the entry must outlive it; callers pass the member
// entry_, not a temporary. The static empty vector keeps the reference valid when there is no
// "styles" key.
const engine::ValueVector& stylesOf(const engine::ValueMap& entry) {
    auto it = entry.find("styles");
    static const engine::ValueVector kNone;
    return it != entry.end() ? it->second.asValueVector() : kNone;
}

}  // namespace

CharacterPane* CharacterPane::create() {
    return engine::createAutoreleased<CharacterPane>();
}

bool CharacterPane::init() {
    if (!engine::Node::init()) return false;
    // Registered here so that the loader knows these classes by the time buildStylePages loads the
    // page layouts.
    CharacterPageReader::registerReader();
    CharacterIndicReader::registerReader();
    SwitchNodeReader::registerReader();
    ItemsPageViewReader::registerReader();
    return true;
}

void CharacterPane::configure() {
    if (auto* name = dynamic_cast<engine::Label*>(findDescendant("txtName"))) {
        name->setDimensions(kNameWidth, name->getDimensions().height);
    }
    sprLevelInd_ = dynamic_cast<engine::Sprite*>(findDescendant("sprLevelInd"));
    pageView_ = dynamic_cast<ItemsPageView*>(findDescendant("pvCharacter"));
    if (pageView_) pageView_->configure();
    butPrev_ = dynamic_cast<engine::ui::Button*>(findDescendant("butPrev"));
    butNext_ = dynamic_cast<engine::ui::Button*>(findDescendant("butNext"));
    if (butPrev_) {
        butPrev_->setEnabled(false);
        // The arrows only ask the view to scroll. Their own enabled state follows once update sees
        // the page index change, so the listeners check the range themselves.
        butPrev_->addClickEventListener([this](engine::Ref*) {
            if (pageView_ && pageView_->getCurrentPageIndex() > 0) {
                pageView_->scrollToPage(pageView_->getCurrentPageIndex() - 1);
            }
        });
    }
    if (butNext_) {
        butNext_->setEnabled(true);
        butNext_->addClickEventListener([this](engine::Ref*) {
            if (pageView_ &&
                pageView_->getCurrentPageIndex() + 1 < static_cast<int>(pageView_->getPages().size())) {
                pageView_->scrollToPage(pageView_->getCurrentPageIndex() + 1);
            }
        });
    }

    User& user = *User::i();
    // The position in these arrays is the indicator's tag. The names, the maxima here and in
    // reloadData, the values in showAbilities and the Ability enum must all keep the same order.
    static constexpr const char* kNames[] = {"indicEndur", "indicBreath", "indicSpeed", "indicMoral"};
    const int maxima[] = {user.getEndurMax(), user.getBreathMax(), user.getSpeedMax(), kMoralMax};
    for (int tag = 0; tag < 4; ++tag) {
        auto* indic = dynamic_cast<CharacterIndic*>(findDescendant(kNames[tag]));
        indics_[static_cast<size_t>(tag)] = indic;
        if (!indic) continue;
        indic->configure();
        indic->setMax(maxima[tag]);
        // The tag also selects the bar's base width, so it has to be set before the first
        // setValue: a full bar is 8 + 178 = 186 wide for tag 0 and 21 + 178 = 199 for tag 3.
        indic->setTag(tag);
        indic->onAdd = [this](CharacterIndic* sender) {
            if (onAdd) onAdd(this, sender->getTag());
        };
    }
}

void CharacterPane::setCharName(const std::string& name) {
    setNodeText(findDescendant("txtName"), name);
}

void CharacterPane::setLevel(int level, float share) {
    if (sprLevelInd_) {
        engine::Rect rect = sprLevelInd_->getTextureRect();
        // A share of 0.5 gives 42 + 272.5 = 314.5. The share is used as given, so the caller keeps
        // it within 0 to 1. The percentage below is rounded, so 0.996 reads "100%" while the bar
        // is still slightly short.
        rect.size.width = kLevelBarBase + share * kLevelBarSpan;
        sprLevelInd_->setTextureRect(rect);
    }
    setNodeText(findDescendant("txtLevelVal"), std::to_string(level));
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f%%", static_cast<double>(share * 100));
    setNodeText(findDescendant("lvlValue"), percent);
}

// The order matters: the maxima go in before showAbilities, because setValue divides by them, and
// selectedStyle_ is read before buildStylePages, which uses it for the switches and the starting
// page.
void CharacterPane::reloadData() {
    User& user = *User::i();
    setCharName(user.getNameFull());
    setLevel(user.getLevel(), user.getXpPart());
    // The maxima belong to the current character, which the store may have changed.
    const int maxima[] = {user.getEndurMax(), user.getBreathMax(), user.getSpeedMax(), kMoralMax};
    for (int tag = 0; tag < 4; ++tag) {
        if (indics_[static_cast<size_t>(tag)]) indics_[static_cast<size_t>(tag)]->setMax(maxima[tag]);
    }
    showAbilities();
    selectedStyle_ = user.getStyle();
    buildStylePages();
}

void CharacterPane::showAbilities() {
    User& user = *User::i();
    // The first three values are asked for with raw = false, whereas updateAddButtons compares the
    // raw points. Morale is a fraction, scaled to a maximum of 100 and truncated, so 0.759 shows
    // as 75.
    const int values[] = {user.getEndur(false), user.getBreath(false), user.getSpeed(false),
                          static_cast<int>(user.getMoral() * kMoralMax)};
    for (int tag = 0; tag < 4; ++tag) {
        if (indics_[static_cast<size_t>(tag)]) indics_[static_cast<size_t>(tag)]->setValue(values[tag]);
    }
    char points[48];
    std::snprintf(points, sizeof points, "Очки навыков: %d", user.getSp());
    setNodeText(findDescendant("txtSp"), points);
    updateAddButtons();
}

void CharacterPane::updateAddButtons() {
    User& user = *User::i();
    // A guest trains nothing (the profile raises no skill without an account).
    const bool anyPoint = user.getSp() > 0 && !user.isGuest();
    // CharacterScene::onAdd applies the same test on raw points before it spends one, so the
    // buttons and the spending rule must be changed together.
    const bool below[] = {user.getEndur(true) < user.getEndurMax(),
                          user.getBreath(true) < user.getBreathMax(),
                          user.getSpeed(true) < user.getSpeedMax()};
    for (int tag = 0; tag < 3; ++tag) {
        if (indics_[static_cast<size_t>(tag)])
            indics_[static_cast<size_t>(tag)]->setButAddEnabled(anyPoint && below[tag]);
    }
}

void CharacterPane::buildStylePages() {
    if (!pageView_) return;
    const auto& pages = pageView_->getPages();
    // The position is taken once, before the pages are removed. On later rebuilds the view holds
    // pages made here instead of the template, and templateSeen_ keeps the first reading.
    if (!templateSeen_ && !pages.empty() && !pages.front()->getChildren().empty()) {
        templatePos_ = pages.front()->getChildren().front()->getPosition();
        templateSeen_ = true;
    }
    pageView_->removeAllPages();

    User& user = *User::i();
    // Kept in a member because styles refers into it and onBuy reads the price from it long after
    // this method has returned.
    entry_ = user.getCharConf(user.getCharId());
    const engine::ValueVector& styles = stylesOf(entry_);
    for (size_t i = 0; i < styles.size(); ++i) {
        auto* page =
            dynamic_cast<CharacterPage*>(engine::LayoutLoader::i().createNode(CharacterPage::kLayout));
        if (!page) continue;  // the loader said why
        const engine::ValueMap& style = styles[i].asValueMap();
        const int tag = static_cast<int>(i);
        page->configure();
        page->setTag(tag);
        page->setPosition(templatePos_);
        auto icon = style.find("icon");
        if (icon != style.end()) page->setImage(icon->second.asString());
        const int cost = costOf(style);
        page->setCost(cost);
        // A style costing 0 or less is available whatever the purchase record says; one costing
        // 200 is locked until it is bought.
        page->setState(cost >= 1 && !user.isCharStyleBought(tag) ? CharacterPage::State::Locked
                                                                 : CharacterPage::State::Available);
        page->onBuy = [this](CharacterPage* sender) { onBuy(sender); };
        if (SwitchNode* selection = page->getSwitch()) {
            // The state and the tag are set before onChange is connected, so this setup cannot be
            // taken for a player's selection.
            selection->setOn(tag == selectedStyle_);
            selection->setTag(tag);
            selection->onChange = [this](SwitchNode* sender, bool on) { onStyleSel(sender, on); };
        }
        // The page is wrapped in a panel before it goes into the view; pageAt relies on this and
        // takes the panel's first child.
        auto* panel = engine::ui::Layout::create();
        panel->addChild(page);
        pageView_->addPage(panel);
    }
    pageView_->setCurrentPageIndex(selectedStyle_);
    lastPage_ = 0;
    // Called directly because update reacts only to a changed index and would miss a rebuild that
    // ends on the same page number. lastPage_ is then aligned so that the next frame does not
    // repeat the work.
    onPageChangedTo(pageView_, pageView_->getCurrentPageIndex());
    lastPage_ = pageView_->getCurrentPageIndex();
}

// Null covers a missing view, an index out of range and an empty panel, so a selected style that
// has no page can be passed in.
CharacterPage* CharacterPane::pageAt(int i) const {
    if (!pageView_ || i < 0 || i >= static_cast<int>(pageView_->getPages().size())) return nullptr;
    const auto& children = pageView_->getPages()[static_cast<size_t>(i)]->getChildren();
    return children.empty() ? nullptr : dynamic_cast<CharacterPage*>(children.front());
}

void CharacterPane::onPageChangedTo(engine::Ref*, int index) {
    // Without a view or pages this is -1, which disables both arrows. With three pages it is 2:
    // page 0 enables only next, page 1 both, page 2 only previous.
    const int last = pageView_ ? static_cast<int>(pageView_->getPages().size()) - 1 : -1;
    const bool noPages = last < 0;
    if (butPrev_) butPrev_->setEnabled(!noPages && index > 0);
    if (butNext_) butNext_->setEnabled(!noPages && index < last);
}

// Polls the index each frame, so a page change is noticed however it came about.
void CharacterPane::update(float) {
    if (!pageView_) return;
    const int current = pageView_->getCurrentPageIndex();
    if (current == lastPage_) return;
    lastPage_ = current;
    onPageChangedTo(pageView_, current);
}

void CharacterPane::onEnter() {
    engine::Node::onEnter();
    // Reloading before scheduling means that the first update already finds the new pages and a
    // matching lastPage_.
    reloadData();
    scheduleUpdate();
}

void CharacterPane::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

void CharacterPane::onBuy(engine::Ref* sender) {
    Sound::i()->playFx(Sound::FxButton);
    auto* page = dynamic_cast<CharacterPage*>(sender);
    if (!page) return;
    const engine::ValueVector& styles = stylesOf(entry_);
    const int tag = page->getTag();
    if (tag < 0 || tag >= static_cast<int>(styles.size())) return;
    // Payment comes before any change: when it is refused, the page stays locked and nothing is
    // recorded. Buying does not select the style; it only enables the switch, which the player
    // then turns on.
    if (!payCoins(costOf(styles[static_cast<size_t>(tag)].asValueMap()))) return;
    page->setState(CharacterPage::State::Available);
    User::i()->setCharStyleBought(tag, true);
}

// The new switch state is not needed, because the tag decides. With style 0 selected, a click on
// style 2 switches page 0 off and stores 2; a click on style 0 itself is turned back on.
void CharacterPane::onStyleSel(engine::Ref* sender, bool) {
    auto* selection = dynamic_cast<SwitchNode*>(sender);
    if (!selection) return;
    const int index = selection->getTag();
    if (index == selectedStyle_) {
        selection->setOn(true);  // the selected style cannot be switched off
        return;
    }
    if (CharacterPage* previous = pageAt(selectedStyle_)) {
        if (SwitchNode* old = previous->getSwitch()) old->setOn(false);
    }
    selectedStyle_ = index;
    User::i()->setStyle(index);
}

}  // namespace game
