#pragma once
// The simple interval actions: a wait, fades of the target's opacity and straight moves of
// its position. Each takes a fixed duration (engine/action/ActionInterval.h for the timing
// rules), is made by its static create(...) already marked for automatic release, and clones
// to a fresh action of the same parameters. Main thread only.

#include <cstdint>

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Waits: does nothing for `duration` seconds (the gaps of a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
};

// Changes the target's own opacity from what it is at the start to `opacity` over `duration`
// seconds, evenly (rounded to the nearest step). Ends exactly at `opacity`. Children follow
// through the opacity cascade.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    uint8_t from_ = 255, to_ = 255;
};

// Fades the target to full opacity (255) from its opacity at the start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
};

// Fades the target to full transparency (0) from its opacity at the start.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
};

// Moves the target in a straight line from where it is at the start to `position` (in its
// parent's space) over `duration` seconds, at even speed. Ends exactly at `position`.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    Vec2 start_, end_;
};

// Moves the target by `delta` (in its parent's space) over `duration` seconds, at even speed.
// Moves made by others meanwhile (another MoveBy, a touch drag) add to it: the action shifts
// the target by its own share each step rather than placing it.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    Vec2 delta_;
    Vec2 start_;     // where the move would start, given what others moved since
    Vec2 previous_;  // where this action last placed the target
};

}  // namespace engine
