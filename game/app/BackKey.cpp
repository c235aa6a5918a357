/*
 * Turns each call from Java into a key-down and key-up pair, so the key is not left held.
 */
#include "game/app/BackKey.h"

#include <jni.h>

#include "engine/event/ControlInput.h"

namespace game {

void BackKey::press() {
    engine::ControlInput& input = engine::ControlInput::i();
    input.keyDown(engine::Key::Back);
    input.keyUp(engine::Key::Back);
}

}  // namespace game

extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_BackKey_pressed(JNIEnv* /*env*/, jclass /*cls*/) {
    game::BackKey::press();
}
