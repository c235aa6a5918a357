// The application object and the view set-up a launch performs.

#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "tests/support/Headless.h"

namespace {

using engine::Director;
using engine::Size;

// Sets up its view the way a game's launch does.
class LaunchingApp : public engine::Application {
public:
    int launches = 0, backgrounds = 0, foregrounds = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director& d = Director::i();
        if (!d.getView())
            d.setView(engine::View::createWithRect("Window", engine::Rect(0, 0, 960, 640), 1.0f));
        d.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        d.setAnimationInterval(1.0 / 60);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::i().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::i().startAnimation();
    }
};

TEST(ApplicationTest, TheApplicationMadeIsTheInstanceUntilItGoes) {
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        LaunchingApp app;
        EXPECT_EQ(engine::Application::getInstance(), &app);
        engine::GLContextAttrs attrs = app.getGLContextAttrs();
        EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
        EXPECT_EQ(attrs.depthBits, 24);
        EXPECT_EQ(attrs.stencilBits, 8);
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

TEST(ApplicationTest, ALaunchWithoutAViewMakesOneTheSizeOfTheScreen) {
    testsupport::Headless::Options options;
    options.frame = {1920, 1080};
    options.design = {0, 0};
    testsupport::Headless run(options);
    LaunchingApp app;
    ASSERT_TRUE(run.launch(app));
    ASSERT_NE(Director::i().getView(), nullptr);
    EXPECT_EQ(Director::i().getView()->getTitle(), "Window");
    EXPECT_EQ(Director::i().getFrameSize(), Size(1920, 1080));
    EXPECT_NEAR(Director::i().getVisibleSize().width, 1137.78f, 0.01f);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::i().isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::i().isAnimating());
}

TEST(ApplicationTest, AViewThePlatformMadeFirstIsKept) {
    testsupport::Headless run;
    Director::i().setView(std::make_unique<engine::HeadlessView>("Platform", Size(1280, 1024)));
    engine::View* platformView = Director::i().getView();
    LaunchingApp app;
    ASSERT_TRUE(run.launch(app));
    EXPECT_EQ(Director::i().getView(), platformView);
    EXPECT_EQ(Director::i().getVisibleSize(), Size(800, 640));
}

TEST(ApplicationTest, ViewsComeFromTheInstalledFactory) {
    std::string asked;
    engine::View::setFactory([&](const std::string& title, const engine::Rect& rect, float zoom) {
        asked = title + " " + std::to_string(static_cast<int>(rect.size.width)) + " " +
                std::to_string(static_cast<int>(zoom * 10));
        return std::make_unique<engine::HeadlessView>(title, Size(100, 50), zoom);
    });
    auto view = engine::View::createWithRect("Mine", engine::Rect(0, 0, 960, 640), 1.5f);
    EXPECT_EQ(asked, "Mine 960 15");
    EXPECT_EQ(view->getFrameSize(), Size(100, 50));
    engine::View::setFactory(nullptr);
    view = engine::View::createWithRect("Default", engine::Rect(0, 0, 320, 200), 1.0f);
    EXPECT_EQ(view->getFrameSize(), Size(320, 200)) << "the headless default takes the rectangle's size";
}

}  // namespace
