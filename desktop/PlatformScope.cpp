/*
 * Shuts the platform down once, users of a resource before the resource itself.
 */
#include "desktop/PlatformScope.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/audio/System.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/render/FontCache.h"

namespace desktop {

void PlatformScope::close() {
    if (closed_) return;
    // Set before the work starts, so a call to close() from within the shutdown returns at once.
    closed_ = true;
    engine::Director& director = engine::Director::i();
    director.end();
    engine::AutoreleasePool::i().drain();
    (void)engine::audio::System::releaseAll();
    engine::FontCache::i().closeAll();
    director.setView(nullptr);
    engine::View::setFactory(nullptr);
    IMG_Quit();
    SDL_Quit();
}

}  // namespace desktop
