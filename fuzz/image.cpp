// The image header check on any bytes: what it reads is what the decoder then makes. When the
// header gives a size the game takes (1 to kMaxImageSide each way), the bytes are decoded as
// the texture cache decodes a file (as the format of its header); a picture that decodes has
// exactly the declared size, so no file can pass the check with one size and be decoded at
// another.

#include <SDL.h>
#include <SDL_image.h>

#include <optional>
#include <string_view>

#include "engine/base/ImageHeader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<engine::ImageHeader> declared = engine::imageHeaderFrom(bytes);
    if (!declared) return 0;
    FUZZ_CHECK(declared->format == engine::ImageFormat::Png ? bytes.substr(1, 3) == "PNG"
                                                            : bytes.substr(0, 2) == "\xFF\xD8");
    if (declared->width == 0 || declared->height == 0 || declared->width > engine::kMaxImageSide ||
        declared->height > engine::kMaxImageSide)
        return 0;
    SDL_RWops* in = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* picture =
        declared->format == engine::ImageFormat::Png ? IMG_LoadPNG_RW(in) : IMG_LoadJPG_RW(in);
    SDL_RWclose(in);
    if (!picture) return 0;
    const bool same = static_cast<uint32_t>(picture->w) == declared->width &&
                      static_cast<uint32_t>(picture->h) == declared->height;
    SDL_FreeSurface(picture);
    FUZZ_CHECK(same);
    return 0;
}
