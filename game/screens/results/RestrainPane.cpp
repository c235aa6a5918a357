/*
 * Fills the pane shown after a shooting series and passes its button clicks to the owner.
 * configure() binds the buttons and picks the visible ones by mode; the other setters look up
 * their nodes on each call and keep no state. setTargetsRes() and setPaysCoins() write the same
 * coin label, so the later call decides its text.
 */
#include "game/screens/results/RestrainPane.h"

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/results/RaceFigures.h"

namespace game {

RestrainPane* RestrainPane::create() {
    return engine::createAutoreleased<RestrainPane>();
}

bool RestrainPane::init() {
    if (!engine::Node::init()) return false;
    engine::logLine("RestrainPane initialized");
    return true;
}

void RestrainPane::configure(bool practice) {
    bindPaneButtons(this, {{"butClose", 0}, {"butRestart", 1}, {"butResume", 2}, {"butQuit", 3}},
                    [this](int tag) {
                        // Logged before the owner is told, because the callback may remove the
                        // pane.
                        engine::log("CLICK -> %i", tag);
                        tellOwner(this, onResult, tag);
                    });
    // "butResume" isn't in this list, so it keeps the layout's visibility in both modes.
    for (const char* name : {"butClose", "butRestart", "butQuit"}) {
        if (engine::Node* button = findDescendant(name)) button->setVisible(practice);
    }
    engine::logLine("RestrainPane configured");
}

void RestrainPane::setTargetsRes(const ShootTargets::TargetsResult& result) {
    for (int i = 0; i < ShootTargets::kTargetsCnt; ++i) {
        if (engine::Node* mark = findDescendant("sprTarg" + std::to_string(i))) {
            // A mask of binary 00101 shows marks 0 and 2 and hides the other three.
            mark->setVisible((result.hitsMask >> i) & 1);
        }
    }
    setNodeText(findDescendant("txtCoinsVal"), std::to_string(ShootTargets::coinsFor(result.hitsCnt)));
}

void RestrainPane::setMisses(int misses) {
    setNodeText(findDescendant("txtMissVal"), figures::misses(misses));
}

void RestrainPane::setPaysCoins(bool pays) {
    if (engine::Node* coin = findDescendant("sprCoin")) coin->setVisible(pays);
    if (!pays) setNodeText(findDescendant("txtCoinsVal"), figures::kNoCoins);
}

void RestrainPane::setDuration(int64_t duration) {
    // Whole seconds, rounded down: 75.9 s becomes 75, shown as minute "1" and second "15". Hours
    // are dropped, so 3700 s shows "1" and "40".
    const long seconds = duration > 0 ? static_cast<long>(duration / 1'000'000'000) : 0;
    char text[24];
    std::snprintf(text, sizeof text, "%02ld", seconds % 60);
    setNodeText(findDescendant("txtTimeSec"), text);
    std::snprintf(text, sizeof text, "%ld", (seconds / 60) % 60);
    setNodeText(findDescendant("txtTimeMin"), text);
}

}  // namespace game
