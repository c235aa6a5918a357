/*
 * Resolves a font name to a full path, then looks up that path and pixel size in a map; only a
 * miss starts the font library and opens the file. Pointers handed out stay valid until closeAll
 * or destruction.
 */
#include "engine/render/FontCache.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"

namespace engine {

struct FontCache::Impl {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;  // by full path and pixel size
    std::set<std::string> reported;                          // files whose failure was logged
    bool ttfReady = false;

    ~Impl() { closeAll(); }

    // Fonts must be closed before TTF_Quit. A second call does nothing, and `reported` survives,
    // so failures already logged stay silent.
    void closeAll() {
        for (auto& entry : fonts) TTF_CloseFont(entry.second);
        fonts.clear();
        if (ttfReady) TTF_Quit();  // TTF counts its inits; this undoes ours
        ttfReady = false;
    }

    void report(const std::string& file, const char* what, const char* reason) {
        // Keyed by the requested name alone: a failure at size 12 also silences one at size 20.
        if (!reported.insert(file).second) return;
        if (reason) {
            log("[EE] Label: %s \"%s\": %s", what, file.c_str(), reason);
        } else {
            log("[EE] Label: %s \"%s\"", what, file.c_str());
        }
    }
};

FontCache& FontCache::i() {
    return Singleton<FontCache>::get();
}

void FontCache::resetForTests() {
    Singleton<FontCache>::resetForTests();
}

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {}

FontCache::~FontCache() = default;

size_t FontCache::getOpenFontCount() const {
    return impl_->fonts.size();
}

TTF_Font* FontCache::getFont(const std::string& fileOrEmpty, int pixelSize) {
    // The conditional yields a temporary string, which the const reference keeps alive until
    // return.
    const std::string& file = fileOrEmpty.empty() ? std::string(kDefaultFont) : fileOrEmpty;
    if (pixelSize < 1) pixelSize = 1;
    std::string path = FileUtils::i().fullPathForFilename(file);
    if (path.empty()) {
        impl_->report(file, "font file not found", nullptr);
        return nullptr;
    }
    // Names that resolve to the same path share one font; sizes 0 and -3 both use the entry for 1.
    auto key = std::make_pair(path, pixelSize);
    auto found = impl_->fonts.find(key);
    if (found != impl_->fonts.end()) return found->second;
    if (!impl_->ttfReady) {
        if (TTF_Init() != 0) {
            impl_->report(file, "cannot start the font library for", TTF_GetError());
            return nullptr;
        }
        // Set only after success, so a failed start is tried again.
        impl_->ttfReady = true;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        impl_->report(file, "cannot open font file", TTF_GetError());
        return nullptr;
    }
    impl_->fonts.emplace(key, font);
    return font;
}

void FontCache::closeAll() {
    impl_->closeAll();
}

}  // namespace engine
