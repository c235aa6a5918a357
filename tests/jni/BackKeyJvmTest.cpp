// The Android back key through the app's own Java class: BackKey.press() reaches the library's
// native pressed(), which reports a press and release of the back key to the engine's controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/ControlInput.h"
#include "game/app/BackKey.h"
#include "tests/jni/Jvm.h"

namespace {

struct Keys : engine::ControlListener {
    Keys() { engine::ControlInput::i().addListener(this); }
    ~Keys() override { engine::ControlInput::i().removeListener(this); }
    void onControlEvent(const engine::ControlEvent& e) override {
        heard.push_back(std::string(e.type == engine::ControlEvent::Type::KeyDown ? "down " : "up ") +
                        engine::keyName(e.key));
    }
    std::vector<std::string> heard;
};

class BackKeyJvm : public jvmtest::JvmTest {};

TEST_F(BackKeyJvm, APressInJavaIsThePressAndReleaseOfTheBackKey) {
    engine::ControlInput::i().reset();
    Keys keys;
    const engine::LocalRef<jclass> cls = jvmtest::findClass(game::BackKey::kJavaClass);
    jmethodID press = jvmtest::env()->GetStaticMethodID(cls.get(), "press", "()V");
    ASSERT_NE(press, nullptr);
    jvmtest::env()->CallStaticVoidMethod(cls.get(), press);  // no executor: on this thread
    jvmtest::expectNoException();
    engine::ControlInput::i().dispatchPending();
    EXPECT_EQ(keys.heard, (std::vector<std::string>{"down AC Back", "up AC Back"}));

    game::BackKey::press();  // the same from the library's side
    engine::ControlInput::i().dispatchPending();
    EXPECT_EQ(keys.heard.size(), 4u);
}

}  // namespace
