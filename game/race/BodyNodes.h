#pragma once
// The link between a Box2D body and the node it moves, on the course and on the range: the
// node is kept in the body's user data, always as an engine::Node* (stored through
// linkBodyToNode, so a widget of any base order reads back right), and after every world step
// each linked body puts its node where it is. The world owns the bodies and the tree the
// nodes: whoever destroys one first unlinks or destroys the body (TrackBonus::run, the race
// and range scenes' teardown). Plain functions, main thread only.

class b2Body;
struct b2BodyDef;
class b2World;

namespace engine {
class Node;
}

namespace game {

/// Degrees in a radian (a body's angle is counter-clockwise radians, a node's rotation
/// clockwise degrees).
constexpr float kDegreesPerRadian = 57.29578f;

/// The body made from `def` stands for `node` (not owned).
void linkBodyToNode(b2BodyDef& def, engine::Node* node);
/// The body stands for no node any more (copyBodiesToNodes leaves it alone).
void unlinkBody(b2Body* body);
/// The node a body stands for, or nullptr (a border, a finish line, an unlinked body).
engine::Node* nodeOfBody(b2Body* body);
/// After a step of the world: every linked body puts its node at the body's position (in
/// layout units) and turned by the body's angle.
void copyBodiesToNodes(b2World& world);

}  // namespace game
