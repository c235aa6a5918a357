/*
 * Clones from the duration alone, since init fixes the end opacity.
 */
#include "engine/action/FadeIn.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    return createAutoreleased<FadeIn>(duration);
}

FadeIn* FadeIn::clone() const {
    return create(getDuration());
}

}  // namespace engine
