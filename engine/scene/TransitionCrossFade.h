#pragma once
// A transition in which the incoming scene fades in over the outgoing one: the incoming scene's
// opacity goes from 0 to what it was, evenly over the duration (the opacity cascade fades its
// nodes with it), while the outgoing scene stays as it is beneath. The navigator's cross-fade
// is TransitionCrossFade::create(0.2f, scene): 12 frames at 60 frames per second.

#include <cstdint>

#include "engine/scene/TransitionScene.h"

namespace engine {

class TransitionCrossFade : public TransitionScene {
public:
    /// nullptr (with an assertion) when incoming is null or a transition.
    static TransitionCrossFade* create(float duration, Scene* incoming);
    bool init(float duration, Scene* incoming);
    const char* className() const override { return "TransitionCrossFade"; }

protected:
    void onProgress(float t) override;
    void onFinish() override;

private:
    bool saved_ = false;
    uint8_t inOpacity_ = 255;  // the incoming scene's own opacity before the fade
};

}  // namespace engine
