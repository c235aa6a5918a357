/*
 * Sizes itself in init() to the director's visible size, so a size set afterwards replaces it.
 */
#include "engine/scene/Layer.h"

#include "engine/platform/Director.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::i().getVisibleSize());
    setFillsScreen(true);
    return true;
}

}  // namespace engine
