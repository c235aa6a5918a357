/*
 * Maps names to counted frame references in one shared table, so a frame stays alive at least as
 * long as its entry.
 */
#include "engine/render/SpriteFrameCache.h"

#include <memory>

#include "engine/base/Singleton.h"

namespace engine {
SpriteFrameCache& SpriteFrameCache::i() {
    return Singleton<SpriteFrameCache>::get();
}

void SpriteFrameCache::resetForTests() {
    Singleton<SpriteFrameCache>::resetForTests();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    // The caller gets a plain pointer without a reference of its own; removing or replacing the
    // entry may destroy the frame.
    return found == frames_.end() ? nullptr : found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
}

}  // namespace engine
