#pragma once
// The engine's message box: a title and a text the player must see, with one button to close
// it. How it is shown belongs to the platform, through an installable presenter:
// - the desktop program shows it inside the game window, over the running scene, without
//   holding up the frame loop (the box waits for its OK while frames go on);
// - the headless driver records it, so that scripts and tests can read it back;
// - with no presenter installed the log line below is all that happens.
// Whatever the presenter, every box writes one log line first:
//   "[II] MessageBox <title>: <text>"
// (line breaks in the title or text are written as spaces, so a box is always one line).
// show() returns at once in every case; nothing waits for the player.
//
// Texts are the game's own messages and the servers' replies; callers never put a password
// or a token into a box.
//
// Threads: main thread only (the thread that runs the frame loop), as are the presenters.
// Presenter is a process-wide setting: the platform installs it at start, before the
// application launches, and tests restore the default with setPresenter(nullptr).

#include <functional>
#include <string>

namespace engine {

class MessageBox {
public:
    /// Shows (or records) one box; called once per box, on the main thread, after the log line.
    using Presenter = std::function<void(const std::string& title, const std::string& text)>;

    /// Logs the box and hands it to the installed presenter.
    static void show(const std::string& title, const std::string& text);

    /// Installs the platform's presenter; an empty one restores the default (log only).
    /// A presenter may replace itself while it runs: the call in progress finishes.
    static void setPresenter(Presenter presenter);
    /// True while a presenter other than the default is installed.
    static bool hasPresenter();
};

}  // namespace engine
