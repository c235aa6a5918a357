#include "desktop/OffscreenView.h"

#include <cmath>

#include "engine/render/SdlRenderer.h"

namespace desktop {

std::unique_ptr<OffscreenView> OffscreenView::create(const std::string& title, engine::Size pixels,
                                                     float zoom) {
    auto renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(std::lround(pixels.width)),
                                                         static_cast<int>(std::lround(pixels.height)));
    if (!renderer) return nullptr;
    return std::unique_ptr<OffscreenView>(new OffscreenView(title, pixels, zoom, std::move(renderer)));
}

engine::View::Factory OffscreenView::factory(engine::Size pixels) {
    return [pixels](const std::string& title, const engine::Rect&,
                    float zoom) -> std::unique_ptr<engine::View> { return create(title, pixels, zoom); };
}

OffscreenView::OffscreenView(const std::string& title, engine::Size pixels, float zoom,
                             std::unique_ptr<engine::SdlRenderer> renderer)
    : View(title, pixels, zoom), renderer_(std::move(renderer)) {}

OffscreenView::~OffscreenView() = default;

engine::Renderer* OffscreenView::getRenderer() {
    return renderer_.get();
}

bool OffscreenView::saveScreenshot(const std::string& path) {
    return renderer_->saveScreenshot(path);
}

}  // namespace desktop
