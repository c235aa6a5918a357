#pragma once
// The application object: the one place where the engine calls the game at the four moments of
// the process's life. The game derives its own application from this and creates exactly one;
// the platform then asks it for the GL context attributes (before any view exists), calls
// applicationDidFinishLaunching() once, and reports going to the background and back.
// Main thread only.

namespace engine {

/// Bits per channel and buffer of the drawing surface the platform should create.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class Application {
public:
    /// The application made last, or nullptr once that one is destroyed (or before any).
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Asked before the view exists. The default is 8 bits per colour channel and alpha,
    /// 24 depth and 8 stencil bits.
    virtual GLContextAttrs getGLContextAttrs() const { return {}; }
    /// Called once at launch, with the director ready; false = the launch failed and the
    /// platform quits.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The application leaves the screen (home button, incoming call).
    virtual void applicationDidEnterBackground() {}
    /// The application comes back to the screen.
    virtual void applicationWillEnterForeground() {}
};

}  // namespace engine
