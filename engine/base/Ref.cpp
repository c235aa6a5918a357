#include "engine/base/Ref.h"

#include <new>

#include "engine/base/Singleton.h"

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) {
        anchor_.reset();
        delete this;
    }
}

std::weak_ptr<const void> Ref::weakAnchor() const {
    if (!anchor_) anchor_ = std::make_shared<char>(0);
    return anchor_;
}

Ref* Ref::autorelease() {
    AutoreleasePool::i().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::i() {
    return Singleton<AutoreleasePool>::get();
}

void AutoreleasePool::drain() {
    // A drain started by a destructor the drain runs would walk draining_ while it is swapped.
    assert(!inDrain_ && "AutoreleasePool::drain called while draining");
    if (inDrain_) return;
    inDrain_ = true;
    draining_.swap(objects_);
    for (Ref* object : draining_) {
        object->release();
    }
    draining_.clear();
    inDrain_ = false;
}

}  // namespace engine
