/*
 * Only the duration is passed on, because init supplies the end opacity.
 */
#include "engine/action/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    return createAutoreleased<FadeOut>(duration);
}

FadeOut* FadeOut::clone() const {
    return create(getDuration());
}

}  // namespace engine
