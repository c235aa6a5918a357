#pragma once
// An image in memory, ready to draw. Created by the TextureCache (from image files) or by
// text rendering; shared by the sprites that show it (a Ref). Main thread only.
// Its pixels live wherever the active renderer keeps them; with no renderer only its size is
// known, which is all that layout and hit tests need.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture : public Ref {
public:
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The content size in design units (pixels / content scale).
    Size getContentSize() const;
    /// The file it was loaded from, or a descriptive key for generated textures.
    const std::string& getPath() const { return path_; }

    /// Renderer-private handle (the renderer that made it knows its type).
    void* getNativeHandle() const { return native_; }

protected:
    Texture(int width, int height, std::string path, void* native)
        : width_(width), height_(height), path_(std::move(path)), native_(native) {}

    int width_, height_;
    std::string path_;
    void* native_;
};

}  // namespace engine
