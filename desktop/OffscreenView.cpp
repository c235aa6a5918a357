/*
 * Each view owns two renderers for its whole life, one that draws into the surface and one that
 * draws nothing, and the drawing mode decides which of them the Director gets. The factory goes
 * through create(), which makes the surface first, so no view exists without one.
 */
#include "desktop/OffscreenView.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"

namespace desktop {

std::unique_ptr<OffscreenView> OffscreenView::create(const std::string& title, engine::Size pixels,
                                                     float zoom, Drawing drawing) {
    // Rounded to the nearest whole pixel, not cut off: 959.6 becomes 960. The View base still gets
    // the size as passed.
    auto renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(std::lround(pixels.width)),
                                                         static_cast<int>(std::lround(pixels.height)));
    if (!renderer) return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<OffscreenView>(
        new OffscreenView(title, pixels, zoom, drawing, std::move(renderer)));
}

engine::View::Factory OffscreenView::factory(engine::Size pixels, Drawing drawing) {
    // Size and mode are captured by value, since the factory is called after this function has
    // returned.
    return [pixels, drawing](const std::string& title, const engine::Rect&,
                             float zoom) -> std::unique_ptr<engine::View> {
        return create(title, pixels, zoom, drawing);
    };
}

OffscreenView::OffscreenView(const std::string& title, engine::Size pixels, float zoom, Drawing drawing,
                             std::unique_ptr<engine::SdlRenderer> renderer)
    : View(title, pixels, zoom),
      drawing_(drawing),
      renderer_(std::move(renderer)),
      null_(std::make_unique<engine::NullRenderer>()) {}

// Defined here because destroying the renderers needs their full types, which the header only
// declares.
OffscreenView::~OffscreenView() = default;

engine::Renderer* OffscreenView::getRenderer() {
    if (drawing_ == Drawing::EveryFrame) return renderer_.get();
    return null_.get();
}

void OffscreenView::drawNow() {
    engine::Director::i().drawScene(*renderer_);
}

bool OffscreenView::saveScreenshot(const std::string& path) {
    if (engine::Director::i().getTotalFrames() == 0) {
        engine::log("[EE] No frame has run yet: no picture to write to %s", path.c_str());
        return false;
    }
    // When every frame is drawn, the surface already holds the last one.
    if (drawing_ == Drawing::OnRequest) drawNow();
    return renderer_->saveScreenshot(path);
}

}  // namespace desktop
