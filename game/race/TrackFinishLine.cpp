/*
 * Detects crossings of a static sensor box by comparing the heights of a contact's two bodies when
 * it begins and when it ends. BeginContact stores the starting side under the other body's fixture
 * and reports Touch; EndContact takes that entry out and reports Pass only if the order has
 * flipped. Entries are removed even when no callback is set.
 */
#include "game/race/TrackFinishLine.h"

#include <algorithm>

#include "game/race/PhysicsScale.h"

namespace game {

TrackFinishLine::TrackFinishLine(b2World& world, const engine::Rect& rect) : world_(&world) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toMetres(
        engine::Vec2(rect.origin.x + rect.size.width * 0.5f, rect.origin.y + rect.size.height * 0.5f));
    body_ = world.CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox takes half extents: a width of 320 units gives 5 metres to each side of the centre.
    box.SetAsBox(rect.size.width * 0.5f * kMetresPerUnit, rect.size.height * 0.5f * kMetresPerUnit);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.isSensor = true;  // Box2D's defaults: friction 0.2, no bounce, no mass
    body_->CreateFixture(&fixture);
}

TrackFinishLine::~TrackFinishLine() {
    onPass = nullptr;
    world_->DestroyBody(body_);
}

bool TrackFinishLine::involvesLine(const b2Contact* contact) const {
    return contact->GetFixtureA()->GetBody() == body_ || contact->GetFixtureB()->GetBody() == body_;
}

const b2Fixture* TrackFinishLine::otherFixture(const b2Contact* contact) const {
    const b2Fixture* a = contact->GetFixtureA();
    return a->GetBody() == body_ ? contact->GetFixtureB() : a;
}

void TrackFinishLine::BeginContact(b2Contact* contact) {
    if (!onPass || !involvesLine(contact)) return;
    const bool below = contact->GetFixtureA()->GetBody()->GetPosition().y <=
                       contact->GetFixtureB()->GetBody()->GetPosition().y;
    const b2Fixture* other = otherFixture(contact);
    auto entry =
        std::find_if(wasBelow_.begin(), wasBelow_.end(), [other](const auto& e) { return e.first == other; });
    if (entry == wasBelow_.end()) {
        wasBelow_.emplace_back(other, below);
    } else {
        entry->second = below;
    }
    // The copy keeps the running function alive if it replaces or clears onPass.
    PassCallback callback = onPass;  // the lap rule may finish the race
    callback(this, Touch, below);
}

void TrackFinishLine::EndContact(b2Contact* contact) {
    if (!involvesLine(contact)) return;
    const b2Fixture* other = otherFixture(contact);
    auto entry =
        std::find_if(wasBelow_.begin(), wasBelow_.end(), [other](const auto& e) { return e.first == other; });
    if (entry == wasBelow_.end()) return;  // began while nobody listened
    const bool wasBelow = entry->second;
    // Erased before the callback runs, so the flag is read out first: erasing invalidates the
    // iterator.
    wasBelow_.erase(entry);
    if (!onPass) return;
    const float ay = contact->GetFixtureA()->GetBody()->GetPosition().y;
    const float by = contact->GetFixtureB()->GetBody()->GetPosition().y;
    PassCallback callback = onPass;
    // With the line at 10 and the skier going from 9 to 11, a skier as A gives true, a skier as B
    // false. Equal heights at the end report nothing.
    if (ay > by && wasBelow) {
        callback(this, Pass, true);
    } else if (ay < by && !wasBelow) {
        callback(this, Pass, false);
    }
}

}  // namespace game
