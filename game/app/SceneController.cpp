#include "game/app/SceneController.h"

#include "engine/scene/Scene.h"

namespace game {

engine::Scene* SceneController::createScene() {
    engine::Scene* scene = engine::Scene::create();
    removeFromParent(false);  // a controller leaving its old scene keeps its actions and schedules
    scene->addChild(this);
    return scene;
}

}  // namespace game
