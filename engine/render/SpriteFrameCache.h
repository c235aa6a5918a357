#pragma once
// Sprite frames by name, so several sprites and animations share one texture's parts. The
// cache holds one reference to each frame (and so to its texture). Main thread only.
// Singleton through i(); resetForTests() gives a fresh one.

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Texture;

class SpriteFrameCache {
public:
    static SpriteFrameCache& i();
    static void resetForTests();

    /// Stores the frame under the name, replacing a frame of that name. A null frame or an
    /// empty name is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of the name, or nullptr.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    /// Drops every frame of the texture (e.g. before the texture leaves the TextureCache).
    void removeSpriteFramesFromTexture(Texture* texture);
    /// Drops every frame.
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

}  // namespace engine
