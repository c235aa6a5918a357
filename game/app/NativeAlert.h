#pragma once
// The platform's own alert dialog: a title, a message and up to three button titles go out; the
// button the player pressed comes back later, asynchronously, to a callback.
//
// Showing takes one of two roads, chosen at run time:
// - with a Java VM (engine::JniBridge::hasJavaVM()): the static Java method
//   com.frostvale.game.NativeAlert.showNativeAlert(String x5) -> String id; the Java class
//   reports the dismissal through its native alertDidDismiss(String id, int button);
// - without one (the desktop): the Presenter set with setPresenter() (an in-game alert, or the
//   headless driver's scripted answer), which reports through NativeAlert::alertDidDismiss().
// The table of pending alerts and the button translation are the same for both.
//
// Button constants reported back are Android's dialog constants: -1 positive, -2 negative,
// -3 neutral. The first title belongs to the negative button, the second to the positive and
// the third to the neutral one (buttonForTitle()); so a question asked as ("No", "Yes")
// confirms only on "Yes". An empty title means no such button.
//
// Threads: main thread only (the one running the frame loop). The Java side and the presenters
// report dismissals on that thread; the table has no lock.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace game {

class NativeAlert {
public:
    /// The button as the callback receives it.
    enum class ButtonType : int { Negative = -1, Neutral = 0, Positive = 1 };
    /// Receives (tag, button type) once, when the alert is dismissed.
    using Callback = std::function<void(int tag, ButtonType button)>;

    /// Android's dialog button constants, as reported to alertDidDismiss().
    static constexpr int kDialogPositive = -1;
    static constexpr int kDialogNegative = -2;
    static constexpr int kDialogNeutral = -3;

    /// What an alert shows.
    struct Texts {
        std::string title;
        std::string message;
        std::string first;
        std::string second;
        std::string third;
    };

    /// The desktop's way of showing an alert.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        /// Shows the alert and returns its id, unique among the pending alerts; nullopt when it
        /// cannot be shown. Later, on the main thread, the presenter reports the player's choice
        /// with NativeAlert::alertDidDismiss(id, buttonForTitle(index)) — never from inside
        /// present() itself.
        virtual std::optional<std::string> present(const Texts& texts) = 0;
    };

    /// Shows an alert. On success logs "nativeAlert showing <id>" and, when callback is set,
    /// keeps (tag, callback) under the id, replacing an entry with the same id. When the alert
    /// cannot be shown (no Java class or method, the Java call failed or gave no id, no
    /// presenter on the desktop, or the presenter declined) logs "nativeAlert :(" and the
    /// callback is never called.
    static void showWithCallback(const std::string& title, const std::string& message,
                                 const std::string& first, const std::string& second,
                                 const std::string& third, int tag, Callback callback);

    /// The player closed the alert with the dialog button constant button. Unknown id: logs
    /// "nativeAlert alertDidDismiss NO CALLBACK". Otherwise logs
    /// "nativeAlert alertDidDismiss <tag> (<id>) with <button type>", forgets the entry and
    /// calls its callback (the callback may show a new alert, even one with the same id).
    static void alertDidDismiss(const std::string& alertId, int button);

    /// The translation of a reported dialog constant: -1 -> Positive, -2 -> Negative, any other
    /// -> Neutral.
    static ButtonType buttonTypeFor(int dialogButton);
    /// The dialog constant of the button showing title number index (0 first, 1 second,
    /// 2 third): kDialogNegative, kDialogPositive, kDialogNeutral. Other indexes: neutral.
    static int buttonForTitle(int index);

    /// Sets the desktop presenter (not owned; it must outlive its use, nullptr removes it).
    /// Not consulted while a Java VM is set.
    static void setPresenter(Presenter* presenter);

    /// How many alerts wait for their dismissal with a callback.
    static size_t pendingCount();
    /// For tests: forgets the pending alerts and the presenter.
    static void resetForTests();

    /// The Java class, in JNI form.
    static constexpr const char* kJavaClass = "com/frostvale/game/NativeAlert";
};

}  // namespace game
