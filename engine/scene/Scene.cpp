/*
 * Creates plain scenes and, in init, gives each the director's visible size at that moment.
 */
#include "engine/scene/Scene.h"

#include "engine/platform/Director.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::i().getVisibleSize());
    setFillsScreen(true);
    return true;
}

}  // namespace engine
