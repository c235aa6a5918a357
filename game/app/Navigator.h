#pragma once
// The screen stack. Every screen is shown, stacked and dismissed through these operations,
// which replace the director's running scene (at once or with a 0.2 s cross-fade) and call the
// screens' appear/disappear hooks. The stack holds a reference to each screen on it.
// Singleton, created empty on first use, never destroyed. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"

namespace game {

class SceneController;

class Navigator {
public:
    enum class Animation { None = 0, CrossFade = 1 };

    static Navigator* i();
    /// Empties the stack without touching the director, then drops the navigator and its top
    /// listener (the next i() makes a fresh one). Tests only.
    static void resetForTests();

    /// Releases every screen, then makes `screen` the only one.
    void setRoot(SceneController* screen, Animation animation);
    /// Puts `screen` on top.
    void push(SceneController* screen, Animation animation);
    /// Replaces the top screen with `screen` (like push on an empty stack).
    void change(SceneController* screen, Animation animation);
    /// Removes the top screen; never the last one.
    void pop(Animation animation);
    /// Removes every screen above `screen`; nothing when it is not on the stack or on top.
    void popTo(SceneController* screen, Animation animation);
    /// Makes `screen` the only entry without replacing the running scene (the caller already
    /// runs a scene that holds it); calls its will- and did-appear hooks with false.
    void setRootWithoutDirector(SceneController* screen);

    /// Told the screen on top (never null) after every change of the stack, once the stack
    /// holds its new screens; one listener (the application's music follows the screens
    /// through it). Empty removes it. The listener must not change the stack.
    void setTopListener(std::function<void(SceneController* top)> listener) { onTop_ = std::move(listener); }

    /// The screen at the bottom of the stack (the main menu), or nullptr.
    SceneController* bottom() const;
    /// The screen on top, or nullptr.
    SceneController* top() const;
    size_t size() const { return stack_.size(); }

private:
    template <class Completion>
    void transition(SceneController* from, SceneController* to, Animation animation, Completion completion);
    void clear();
    void tellTop();

    std::vector<engine::RefPtr<SceneController>> stack_;
    std::function<void(SceneController*)> onTop_;
};

}  // namespace game
