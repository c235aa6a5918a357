/*
 * Shows a random hint over a screen and then carries on with what the player asked for. showThen()
 * drives it: it checks the setting, has pickHint() read the property list, builds the overlay,
 * fills in the texts and sets onAction before showing it. Problems with the hint only cost the
 * hint's texts, while a failed overlay goes straight to the start callable.
 */
#include "game/screens/settings/TipScene.h"

#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/System.h"
#include "game/screens/settings/TipPane.h"
#include "game/state/Settings.h"

namespace game {

namespace {

struct Hint {
    std::string title;
    std::string description;
};

// A missing key gives an empty string, which showThen() treats as "keep the layout's text".
std::string stringIn(const engine::ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? std::string() : found->second.asString();
}

// One hint of the kind, r mod n of its array; empty texts when there is none.
Hint pickHint(const std::string& kind) {
    const std::string path = engine::FileUtils::i().fullPathForFilename(TipScene::kTipsFile);
    if (path.empty()) {
        engine::log("[EE] Can't read property list %s: no such file", TipScene::kTipsFile);
        return {};
    }
    const engine::ValueMap tips = engine::plist::readMapFile(path);
    auto list = tips.find(kind);
    // A kind that is absent or is not an array counts as having no hints.
    if (list == tips.end() || list->second.getType() != engine::Value::Type::Vector) return {};
    const engine::ValueVector& hints = list->second.asValueVector();
    if (hints.empty()) return {};
    // The empty check above keeps this modulo from dividing by zero. With 4 hints, a random value
    // of 10 picks index 2.
    const engine::Value& entry = hints[engine::sys::random32() % hints.size()];
    if (entry.getType() != engine::Value::Type::Map) return {};
    // hints and entry refer into the local map tips, so the result carries its own strings out of
    // the function.
    return Hint{stringIn(entry.asValueMap(), "title"), stringIn(entry.asValueMap(), "description")};
}

}  // namespace

TipScene* TipScene::create() {
    return engine::createAutoreleased<TipScene>();
}

bool TipScene::init() {
    if (!Overlay::init()) return false;
    TipPaneReader::registerReader();
    pane_ = loadPane<TipPane>(kLayout, "TipPane");
    if (!pane_) return false;
    pane_->configure();
    pane_->onClick = [this](TipPane*, int tag) { answerTag(tag, {OverlayAction::Go, OverlayAction::Go}); };
    return true;
}

// pane_ needs no null check here or in setTitle(): init() fails without a pane, and create() then
// gives nullptr instead of an overlay.
void TipScene::setText(const std::string& text) {
    pane_->setText(text);
}

void TipScene::setTitle(const std::string& title) {
    pane_->setTitle(title);
}

void TipScene::showThen(engine::Node* parent, const std::string& kind, std::function<void()> start) {
    // Wrapping start in run puts the check for an empty callable in one place for all three paths
    // that call it.
    auto run = [start = std::move(start)] {
        if (start) start();
    };
    // Tested before pickHint(), so with tips off the property list is not read at all.
    if (!parent || !Settings::i()->isQuestEnabled()) {
        run();
        return;
    }
    const Hint hint = pickHint(kind);
    TipScene* overlay = create();
    if (!overlay) {
        engine::logLine("[EE] The tip overlay can't be shown; going on without it");
        run();
        return;
    }
    if (!hint.description.empty()) overlay->setText(hint.description);
    if (!hint.title.empty()) overlay->setTitle(hint.title);
    overlay->onAction = [run](Overlay* sender, OverlayAction action) {
        sender->removeFromParent();
        if (action == OverlayAction::Go) run();
    };
    overlay->showOver(parent);
}

}  // namespace game
