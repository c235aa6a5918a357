/*
 * Wraps a surface as a counted texture in RGBA32 and, at the end of its life, gives up the
 * renderer's upload before the pixels.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

Texture* Texture::createWithSurface(SDL_Surface* surface, std::string key) {
    RefPtr<Texture> texture = makeWithSurface(surface, std::move(key));
    if (!texture) return nullptr;
    // This extra reference is the one autorelease later drops; the local RefPtr gives up its own
    // on return.
    texture->retain();
    texture->autorelease();
    return texture.get();
}

RefPtr<Texture> Texture::makeWithSurface(SDL_Surface* surface, std::string key) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // Freed before the check, so the caller's surface is consumed even when conversion fails.
        SDL_FreeSurface(surface);
        if (!converted) {
            log("[EE] Texture: cannot convert the pixels of \"%s\": %s", key.c_str(), SDL_GetError());
            return nullptr;
        }
        surface = converted;
    }
    auto* texture = new (std::nothrow) Texture(surface, std::move(key));
    if (!texture) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    RefPtr<Texture> held(texture);
    // Must follow the RefPtr's construction, or the count would reach zero and destroy the
    // texture.
    texture->release();  // the RefPtr's reference is now the only one
    return held;
}

Texture::Texture(SDL_Surface* rgbaSurface, std::string key)
    : width_(rgbaSurface->w), height_(rgbaSurface->h), path_(std::move(key)), surface_(rgbaSurface) {}

Texture::~Texture() {
    // Also removes this texture from the renderer's set, whose destructor would otherwise write
    // through a dangling pointer.
    if (uploadOwner_) uploadOwner_->dropUpload(this);
    if (release_) {
        release_(surface_);
    } else {
        SDL_FreeSurface(surface_);
    }
}

Size Texture::getContentSize() const {
    float scale = Director::i().getContentScaleFactor();
    // Avoids dividing by zero; at scale 2, 200 pixels give 100 units.
    if (scale <= 0) scale = 1;
    return Size(width_ / scale, height_ / scale);
}

}  // namespace engine
