/*
 * Ties a physics body to the scene node it drives by keeping the node's address in the body's user
 * data, and copies each linked body's place and turn to its node.
 */
#include "game/race/BodyNodes.h"

#include <box2d/box2d.h>

#include <cstdint>

#include "engine/scene/Node.h"
#include "game/race/PhysicsScale.h"

namespace game {

void linkBodyToNode(b2BodyDef& def, engine::Node* node) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
}

void unlinkBody(b2Body* body) {
    body->GetUserData().pointer = 0;
}

engine::Node* nodeOfBody(b2Body* body) {
    return reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
}

void copyBodiesToNodes(b2World& world) {
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = nodeOfBody(body);
        if (!node) continue;
        node->setPosition(toLayout(body->GetPosition()));
        // A quarter turn to the left, angle 1.5708, gives rotation -90.
        node->setRotation(-(body->GetAngle() * kDegreesPerRadian));
    }
}

}  // namespace game
