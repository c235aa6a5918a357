#pragma once
// A view without a window that still draws: an offscreen software surface of a fixed size in
// pixels, drawn by an SdlRenderer. Needs no display and no video driver. The desktop program's
// headless picture, the headless driver and the layout preview make their views with it.
//
// Drawing: a view that draws every frame hands the Director its SdlRenderer. One that draws on
// request hands it a NullRenderer instead, so frames cost no pixels (the scene, its layout
// and its touches behave the same: drawing changes no state), and draws the running scene into
// the surface only when a picture is asked for (saveScreenshot, drawNow).
// Main thread only.

#include <memory>
#include <string>

#include "engine/platform/View.h"

namespace engine {
class NullRenderer;
class SdlRenderer;
}  // namespace engine

namespace desktop {

class OffscreenView final : public engine::View {
public:
    enum class Drawing {
        EveryFrame,  ///< every frame is drawn into the surface
        OnRequest,   ///< frames go through the null renderer; pictures are drawn when asked for
    };

    /// A view of pixels.width × pixels.height; nullptr (the renderer logs why) when the
    /// surface cannot be made.
    static std::unique_ptr<OffscreenView> create(const std::string& title, engine::Size pixels,
                                                 float zoom = 1.0f, Drawing drawing = Drawing::EveryFrame);
    /// A View::Factory that makes offscreen views of `pixels`, whatever rectangle is asked for
    /// (the simulated screen decides the size, as a phone's screen would).
    static engine::View::Factory factory(engine::Size pixels, Drawing drawing = Drawing::EveryFrame);

    ~OffscreenView() override;

    bool isReady() const override { return true; }
    /// The SdlRenderer when drawing every frame, else the null renderer.
    engine::Renderer* getRenderer() override;
    engine::SdlRenderer& sdlRenderer() { return *renderer_; }
    Drawing drawing() const { return drawing_; }

    /// Draws the running scene as it stands into the surface (Director::drawScene).
    void drawNow();
    /// Writes a picture to a PNG file: the last frame drawn when drawing every frame; on
    /// request, the running scene drawn now (what the last frame showed, plus what changed at
    /// once since, such as typed text). False (logged) when no frame has run yet (there is
    /// nothing to show: never a black picture) or the file cannot be written.
    [[nodiscard]] bool saveScreenshot(const std::string& path);

private:
    OffscreenView(const std::string& title, engine::Size pixels, float zoom, Drawing drawing,
                  std::unique_ptr<engine::SdlRenderer> renderer);
    Drawing drawing_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::NullRenderer> null_;
};

}  // namespace desktop
