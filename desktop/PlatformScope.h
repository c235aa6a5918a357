#pragma once
// The platform's life in an entry point (the desktop program, the headless driver's program,
// the layout preview): made at the top of main(), it closes what the program opened, once and
// in order, when it goes (or at close()):
//   1. the game's scenes: the director ends (every scene exits) and the pool drains, so nodes
//      let go of their sounds, fonts and textures while everything still works;
//   2. sound: every audio system still open is released (engine::audio::System::releaseAll);
//      the game's sound player lives on, as every singleton does, but calls into nothing;
//   3. fonts: every font is closed and the font library stopped (FontCache::closeAll);
//   4. video: the director's view goes (window or offscreen surface, with its renderer and
//      every texture upload), the view factory is reset and the image library stopped;
//   5. SDL itself (SDL_Quit).
// Singletons are never destroyed (engine/base/Singleton.h), so nothing of theirs runs after
// this; writes still queued on the I/O worker finish at exit as before. Main thread only.

namespace desktop {

class PlatformScope {
public:
    PlatformScope() = default;
    ~PlatformScope() { close(); }
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

    /// Closes everything as above; a second call does nothing.
    void close();
    bool isClosed() const { return closed_; }

private:
    bool closed_ = false;
};

}  // namespace desktop
