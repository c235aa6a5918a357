/*
 * Relies wholly on the base timing, since update stays the empty default.
 */
#include "engine/action/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    return createAutoreleased<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const {
    return create(getDuration());
}

}  // namespace engine
