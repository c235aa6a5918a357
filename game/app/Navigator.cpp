/*
 * Moves the game between screens by keeping a stack of them in step with the scene the director
 * runs. setRoot, push, change, pop and popTo choose the outgoing and incoming screen and hand
 * transition a completion. transition calls the will hooks, swaps the scene, runs the completion,
 * which calls the did hooks and edits the stack, and then tells the listener.
 * setRootWithoutDirector does the same bookkeeping itself, with no scene swap and no hooks for the
 * screens it drops.
 */
#include "game/app/Navigator.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionCrossFade.h"
#include "game/app/SceneController.h"

namespace game {

namespace {

constexpr float kCrossFadeSeconds = 0.2f;

}  // namespace

Navigator* Navigator::i() {
    return &engine::Singleton<Navigator>::get();
}

void Navigator::resetForTests() {
    // Calling i() here would create a navigator only to drop it, so an absent one stays absent.
    if (!engine::Singleton<Navigator>::exists()) return;
    i()->clear();  // the screens leave one by one, while the navigator still answers
    engine::Singleton<Navigator>::resetForTests();
}

SceneController* Navigator::bottom() const {
    return stack_.empty() ? nullptr : stack_.front().get();
}
SceneController* Navigator::top() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Navigator::clear() {
    stack_.clear();
}

// Runs after the stack edit, so the listener sees the final order. clear() does not call it, and
// an empty stack is not reported.
void Navigator::tellTop() {
    if (onTop_ && !stack_.empty()) onTop_(top());
}

// `from` is null when the stack is empty; `to` must not be null, which the callers ensure. The
// completion runs before this returns, so their lambdas can capture locals by reference.
template <class Completion>
void Navigator::transition(SceneController* from, SceneController* to, Animation animation,
                           Completion completion) {
    engine::logLine("----------->transition");
    const bool animated = animation != Animation::None;
    // CrossFade gives animated true and complete false, None the reverse. The did hooks follow
    // replaceScene directly, without waiting for the fade to end.
    const bool complete = animation != Animation::CrossFade;
    // The screens must outlive the completion, which may release them from the stack.
    engine::RefPtr<SceneController> keepFrom(from), keepTo(to);
    if (from) from->sceneWillDisappear(animated);
    to->sceneWillAppear(animated);
    // A screen that is shown again still sits in its former scene during the will hooks; this call
    // moves it to a new one.
    engine::Scene* scene = to->createScene();
    engine::Director& director = engine::Director::i();
    if (animation == Animation::CrossFade) {
        director.replaceScene(engine::TransitionCrossFade::create(kCrossFadeSeconds, scene));
    } else {
        director.replaceScene(scene);
    }
    completion(complete);
    tellTop();
    engine::logLine("-----------> End transition");
}

// Only the former top gets disappear hooks; the screens below it are released without them.
void Navigator::setRoot(SceneController* screen, Animation animation) {
    if (!screen) return;
    engine::log("----------> SetRoot : %s", screen->getDescription().c_str());
    SceneController* from = top();
    transition(from, screen, animation, [&](bool complete) {
        if (from) from->sceneDidDisappear(complete);
        screen->sceneDidAppear(complete);
        // This may drop the stack's reference to `from`, and to `screen` if it was already
        // stacked; the references held by transition keep both alive until it ends.
        stack_.clear();
        stack_.emplace_back(screen);
    });
    engine::logLine("----------> END SetRoot");
}

void Navigator::push(SceneController* screen, Animation animation) {
    if (!screen) return;
    engine::log("----------> push : %s", screen->getDescription().c_str());
    SceneController* from = top();
    transition(from, screen, animation, [&](bool complete) {
        if (from) from->sceneDidDisappear(complete);
        screen->sceneDidAppear(complete);
        // Added after the hooks: when B is pushed on [A], both did hooks still find A as top(),
        // and the listener is then told B.
        stack_.emplace_back(screen);
    });
    engine::logLine("----------> END push");
}

void Navigator::change(SceneController* screen, Animation animation) {
    if (!screen) return;
    engine::log("----------> change : %s", screen->getDescription().c_str());
    SceneController* from = top();
    transition(from, screen, animation, [&](bool complete) {
        // On an empty stack there is nothing to take off, and pop_back() would be undefined.
        if (from) {
            from->sceneDidDisappear(complete);
            stack_.pop_back();
        }
        screen->sceneDidAppear(complete);
        stack_.emplace_back(screen);
    });
    engine::logLine("----------> END change ");
}

void Navigator::pop(Animation animation) {
    engine::logLine("----------> pop");
    // Besides keeping the last screen, this guards the index below: size() is unsigned, so size()
    // - 2 would wrap around for 0 or 1.
    if (stack_.size() < 2) return;
    SceneController* from = top();
    SceneController* to = stack_[stack_.size() - 2].get();
    transition(from, to, animation, [&](bool complete) {
        from->sceneDidDisappear(complete);
        to->sceneDidAppear(complete);
        // Looks the screen up by pointer instead of taking the back, so the entry removed is
        // `from` even if a hook has changed the stack.
        auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& e) { return e.get() == from; });
        if (it != stack_.end()) stack_.erase(it);
    });
    engine::logLine("----------> END pop");
}

void Navigator::popTo(SceneController* screen, Animation animation) {
    if (!screen) return;
    engine::log("----------> popTo : %s", screen->getDescription().c_str());
    auto at = std::find_if(stack_.begin(), stack_.end(), [&](const auto& e) { return e.get() == screen; });
    if (stack_.size() < 2 || at == stack_.end() || screen == top()) return;
    SceneController* from = top();
    transition(from, screen, animation, [&](bool complete) {
        from->sceneDidDisappear(complete);
        // Searched again because `at` would be invalid if a hook had changed the vector.
        auto first =
            std::find_if(stack_.begin(), stack_.end(), [&](const auto& e) { return e.get() == screen; });
        // With [A, B, C, D] and popTo(B), C and D go and [A, B] stays. C gets no hooks, since it
        // was not on top.
        stack_.erase(first + 1, stack_.end());
        screen->sceneDidAppear(complete);
    });
    engine::logLine("----------> END popTo");
}

void Navigator::setRootWithoutDirector(SceneController* screen) {
    if (!screen) return;
    // The caller must hold `screen` itself: if the stack had its last reference, this would
    // destroy it. Unlike in the other operations, the stack is already updated when the hooks run.
    stack_.clear();
    stack_.emplace_back(screen);
    screen->sceneWillAppear(false);
    screen->sceneDidAppear(false);
    tellTop();
}

}  // namespace game
