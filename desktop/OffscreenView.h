#pragma once
// A view without a window that still draws: an offscreen software surface of a fixed size in
// pixels, drawn by an SdlRenderer. Needs no display and no video driver. The desktop program's
// headless picture, the headless driver and the layout preview make their views with it.
// Main thread only.

#include <memory>
#include <string>

#include "engine/platform/View.h"

namespace engine {
class SdlRenderer;
}

namespace desktop {

class OffscreenView final : public engine::View {
public:
    /// A view of pixels.width × pixels.height; nullptr (the renderer logs why) when the
    /// surface cannot be made.
    static std::unique_ptr<OffscreenView> create(const std::string& title, engine::Size pixels,
                                                 float zoom = 1.0f);
    /// A View::Factory that makes offscreen views of `pixels`, whatever rectangle is asked for
    /// (the simulated screen decides the size, as a phone's screen would).
    static engine::View::Factory factory(engine::Size pixels);

    ~OffscreenView() override;

    bool isReady() const override { return true; }
    engine::Renderer* getRenderer() override;
    engine::SdlRenderer& sdlRenderer() { return *renderer_; }

    /// Writes the last finished frame to a PNG file; false (logged) on failure.
    [[nodiscard]] bool saveScreenshot(const std::string& path);

private:
    OffscreenView(const std::string& title, engine::Size pixels, float zoom,
                  std::unique_ptr<engine::SdlRenderer> renderer);
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

}  // namespace desktop
