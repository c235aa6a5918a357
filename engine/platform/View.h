#pragma once
// The surface the game is shown on: a desktop window, an Android surface or, headless, nothing
// at all. The director owns the installed view (Director::setView).
//
// Views are made through a factory that the platform installs: the desktop program installs
// one that opens a window, the headless driver and the tests keep the default, which makes a
// HeadlessView. The game asks for "a window titled ... with this rectangle" and does not know
// which it gets. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

class Renderer;

class View {
public:
    /// Makes a view; nullptr when it cannot be made (the factory logs why).
    using Factory =
        std::function<std::unique_ptr<View>(const std::string& title, const Rect& rect, float zoom)>;

    /// Installs the platform's factory; an empty one restores the headless default.
    static void setFactory(Factory factory);
    /// A view titled `title` whose frame is rect's size in pixels, shown enlarged by
    /// `frameZoomFactor` where the platform can (desktop windows). Made by the installed factory.
    static std::unique_ptr<View> createWithRect(const std::string& title, const Rect& rect,
                                                float frameZoomFactor);

    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::string& getTitle() const { return title_; }
    /// The drawing surface's size in pixels.
    Size getFrameSize() const { return frameSize_; }
    /// A window that was resized reports its new size here (and tells the director).
    virtual void setFrameSize(Size pixels) { frameSize_ = pixels; }
    float getFrameZoomFactor() const { return zoom_; }
    /// True once the surface exists and can be drawn to (or, headless, at once).
    virtual bool isReady() const = 0;
    /// What the scene is drawn through; nullptr draws nothing. Owned by the view.
    virtual Renderer* getRenderer() { return nullptr; }
    /// Hands the platform's pending input to TouchInput and reports whether the user asked to
    /// quit (false) — called by the platform's loop once per frame.
    virtual bool pollEvents() { return true; }

protected:
    View(std::string title, Size frameSize, float zoom);

private:
    std::string title_;
    Size frameSize_;
    float zoom_;
};

/// A view without a surface: has a frame size and a title, draws nothing, reads no input.
/// The default for tests and the headless driver.
class HeadlessView : public View {
public:
    HeadlessView(std::string title, Size frameSize, float zoom = 1.0f)
        : View(std::move(title), frameSize, zoom) {}
    bool isReady() const override { return true; }
};

}  // namespace engine
