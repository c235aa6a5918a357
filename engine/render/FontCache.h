#pragma once
// Open fonts, one per file and pixel size, shared by every label. Fonts are found through
// FileUtils' search paths and opened with SDL2_ttf, which needs no video driver, so text is
// measured headless too. A file that cannot be found or opened gives nullptr and ONE log line
// naming it ("[EE] Label: ..."); later requests retry silently. Main thread only.
// Singleton through i(); resetForTests() closes every font and forgets logged failures.

#include <memory>
#include <string>

#include "engine/base/Singleton.h"

struct _TTF_Font;  // SDL2_ttf's TTF_Font

namespace engine {

class FontCache {
public:
    /// The font used when a label names none.
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

    static FontCache& i();
    static void resetForTests();

    /// The font of the file (empty = kDefaultFont) at the pixel size (at least 1), owned by the
    /// cache; nullptr when missing or unreadable (logged once per file).
    _TTF_Font* getFont(const std::string& file, int pixelSize);
    size_t getOpenFontCount() const;
    /// Closes every font and undoes this cache's start of the font library (the platform's
    /// shutdown, before SDL stops). A later getFont starts again.
    void closeAll();

    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

private:
    friend class Singleton<FontCache>;
    FontCache();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
