#pragma once
// The application object: set-up at launch, the two lifecycle hooks, and the sign-in gate
// that screens use for actions that need an account. Exactly one exists; screens reach it
// through GameApp::get(). Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"

namespace game {

class GameApp : public engine::Application {
public:
    /// The running application, or nullptr when none (or another kind) was made.
    static GameApp* get();

    GameApp() = default;
    ~GameApp() override = default;

    /// The files under the asset root the game cannot start without (the profile's defaults,
    /// the character catalogue, the main menu's layout): a platform checks its runtime folder
    /// for them before the launch, so that a folder without the game's files is one clear error.
    static const std::vector<std::string>& startFiles();

    /// Red, green, blue, alpha 8 bits; depth 24; stencil 8.
    engine::GLContextAttrs getGLContextAttrs() const override;
    /// View, design resolution 960 × 640 (fixed height), 1/60 s frames, content scale 1,
    /// search path "res", the main menu as the first screen, the default player name for a
    /// guest, sound effects, the music of the screen on top, the keyboard and gamepad controls,
    /// and analytics. Then, when the player's files were found in trouble, one native alert
    /// titled "Frostvale" says so in English (startProblems). From then on the first save of
    /// the run that fails (SaveFailures) is told in one more such alert (kSaveFailedText).
    /// Returns true.
    bool applicationDidFinishLaunching() override;
    /// Runs the background handler (if set), pauses the music, then stops the frame loop.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop and the music; a race paused on the way out stays paused.
    void applicationWillEnterForeground() override;

    /// Runs onAuthorized at once for a signed-in player. A guest goes through the sign-in
    /// screen first, which runs onAuthorized after signing in and onCancel (if any) when the
    /// player leaves it. An empty onAuthorized is the caller's mistake: an assertion in debug
    /// builds; otherwise nothing happens (no screen, no call).
    void checkAuthAndExecute(std::function<void()> onAuthorized, std::function<void()> onCancel);

    /// Set by the race and shooting scenes while they are on screen, emptied when they leave.
    std::function<void()> backgroundHandler;

    /// What the launch tells the player, one paragraph each, or "" when all is well: the
    /// writable folder cannot be written; the profile could not be read (naming where it was
    /// kept, or saying that nothing is saved when it could not be kept); the settings could not
    /// be read (naming where they were kept).
    static std::string startProblems();
    /// The tag of that alert.
    static constexpr int kStartProblemsTag = 9001;
    /// What the alert of a failed save says, and its tag.
    static constexpr const char* kSaveFailedText =
        "The game could not save your progress or settings: the disk may be full. What changed "
        "from now on may be lost when the game closes.";
    static constexpr int kSaveFailedTag = 9002;

private:
    static constexpr const char* kAlertTitle = "Frostvale";
    /// From launch on, the music plays the loop of the screen on top of the stack.
    void followScreensWithMusic();
    /// Shows startProblems() in a native alert, when there are any.
    void tellStartProblems();
};

}  // namespace game
