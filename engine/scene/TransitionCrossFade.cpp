/*
 * Fades the incoming scene by scaling its own opacity with the progress, and restores it at the
 * end.
 */
#include "engine/scene/TransitionCrossFade.h"

#include <cmath>

namespace engine {

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* incoming) {
    return createAutoreleased<TransitionCrossFade>(duration, incoming);
}

bool TransitionCrossFade::init(float duration, Scene* incoming) {
    return initWithDuration(duration, incoming);
}

void TransitionCrossFade::onProgress(float t) {
    Scene* in = getInScene();
    // Read once, before the first change; a later read would return an already faded value.
    if (!saved_) {
        inOpacity_ = in->getOpacity();
        saved_ = true;
    }
    in->setOpacity(static_cast<uint8_t>(std::lround(static_cast<float>(inOpacity_) * t)));
}

void TransitionCrossFade::onFinish() {
    if (saved_) getInScene()->setOpacity(inOpacity_);
}

}  // namespace engine
