// Linked into every test program (not into the harness library, whose unused objects the
// linker would drop): tests need no display and no sound card. SDL reads these on start; a
// driver chosen in the caller's environment is kept.

#include <cstdlib>

namespace {

const bool kDummyDrivers = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
