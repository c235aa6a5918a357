/*
 * Builds the pause pane and passes each button's click on as a tag.
 */
#include "game/race/PausePane.h"

#include "engine/base/Log.h"
#include "game/app/PaneButtons.h"

namespace game {

PausePane* PausePane::create() {
    return engine::createAutoreleased<PausePane>();
}

bool PausePane::init() {
    onClick = nullptr;
    return engine::Node::init();
}

PausePane::~PausePane() {
    engine::logLine("~PausePane DESTRUCT");
}

void PausePane::configure() {
    // onClick is read when a click comes, so the owner may set it after configure.
    bindPaneButtons(this, {{"butClose", 0}, {"butRestart", 1}, {"butResume", 2}, {"butQuit", 3}},
                    [this](int tag) { tellOwner(this, onClick, tag); });
}

}  // namespace game
