#pragma once
// The start/finish line: a static Box2D sensor box that tells the race scene how the skier
// touches and passes it. The race scene passes every contact of its world on to it.
//
// Reports (onPass(line, type, flag)), for contacts that involve the line's body; A and B are
// the bodies of the contact's first and second fixture, as Box2D orders them:
//   Touch  when a contact begins; flag = A.y <= B.y at that moment;
//   Pass   when a contact ends with A and B on the other sides than where it began: flag true
//          when A began at or below B and ends above it, false for the opposite; nothing when
//          the contact ends on the side it began (touching and backing off).
// The flag is kept per contact, that is per fixture of the skier (its box and its larger
// circle touch the line as two contacts, in opposite fixture orders). With the skier's body
// (box made before circle, both before the line) a crossing in either direction gives exactly
// one Touch and one Pass with the flag true; the lap rule reads only those.
//
// The world must outlive the line. Main thread only, outside the world's step except for the
// contact calls the step makes.

#include <box2d/box2d.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

namespace game {

class TrackFinishLine : public b2ContactListener {
public:
    enum PassType : int { Touch = 0, Pass = 1 };
    using PassCallback = std::function<void(TrackFinishLine* sender, PassType type, bool flag)>;

    /// A static body at the rectangle's centre / 32 with one sensor box of half its size / 32
    /// (friction 0.2, restitution 0, density 0, default collision filter). `rect` in layout units.
    TrackFinishLine(b2World& world, const engine::Rect& rect);
    /// Removes the body from the world (onPass is emptied first: the removal ends contacts).
    ~TrackFinishLine() override;
    TrackFinishLine(const TrackFinishLine&) = delete;
    TrackFinishLine& operator=(const TrackFinishLine&) = delete;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    b2Body* getBody() const { return body_; }

    /// The race scene's lap rule; empty: contacts are not looked at.
    PassCallback onPass;

private:
    bool involvesLine(const b2Contact* contact) const;
    // The skier's fixture of a contact with the line (the one that is not the line's).
    const b2Fixture* otherFixture(const b2Contact* contact) const;

    b2World* world_;
    b2Body* body_;
    // "A began at or below B", per fixture touching the line now.
    std::vector<std::pair<const b2Fixture*, bool>> wasBelow_;
};

}  // namespace game
