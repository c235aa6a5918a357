/*
 * Shows an alert through Java or through the desktop presenter and routes the later answer back to
 * the caller. Both roads yield an id, under which the tag and callback wait in one table. The
 * dismissal, arriving from Java's native call or from the presenter, looks up that id, removes the
 * entry, translates the button and runs the callback.
 */
#include "game/app/NativeAlert.h"

#include <map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/JniBridge.h"

namespace game {

using engine::JniBridge;
using engine::LocalRef;

namespace {

// What is needed to answer the caller once the alert closes; stored only for alerts that have a
// callback.
struct Pending {
    int tag = 0;
    NativeAlert::Callback callback;
};

// Pending alerts by id, and the desktop presenter. Main thread only (see the header).
std::map<std::string, Pending>& pendingAlerts() {
    // Allocated once and never freed, so no static destructor can take the table away from a late
    // call at exit.
    static auto* table = new std::map<std::string, Pending>;
    return *table;
}
NativeAlert::Presenter* g_presenter = nullptr;

// The Java road: NativeAlert.showNativeAlert(title, message, first, second, third) -> id.
std::optional<std::string> showInJava(const NativeAlert::Texts& texts) {
    JNIEnv* env = JniBridge::env();
    const LocalRef<jclass> alertClass = JniBridge::findClass(env, NativeAlert::kJavaClass);
    if (!alertClass) return std::nullopt;
    jmethodID show = env->GetStaticMethodID(alertClass.get(), "showNativeAlert",
                                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                            "Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    // The exception is cleared first: a failed lookup leaves one pending, and most JNI calls are
    // not allowed until it is gone.
    if (JniBridge::clearException(env) || show == nullptr) return std::nullopt;

    const LocalRef<jstring> title = JniBridge::toJava(env, texts.title);
    const LocalRef<jstring> message = JniBridge::toJava(env, texts.message);
    const LocalRef<jstring> first = JniBridge::toJava(env, texts.first);
    const LocalRef<jstring> second = JniBridge::toJava(env, texts.second);
    const LocalRef<jstring> third = JniBridge::toJava(env, texts.third);
    // One failed string conversion gives up the whole alert before Java is called.
    if (!title || !message || !first || !second || !third) return std::nullopt;

    const LocalRef<jstring> id(env, static_cast<jstring>(env->CallStaticObjectMethod(
                                        alertClass.get(), show, title.get(), message.get(), first.get(),
                                        second.get(), third.get())));
    if (JniBridge::clearException(env) || !id) return std::nullopt;
    return JniBridge::toUtf8(env, id.get());
}

std::optional<std::string> present(const NativeAlert::Texts& texts) {
    if (JniBridge::hasJavaVM()) return showInJava(texts);
    if (g_presenter == nullptr) return std::nullopt;
    return g_presenter->present(texts);
}

}  // namespace

void NativeAlert::showWithCallback(const std::string& title, const std::string& message,
                                   const std::string& first, const std::string& second,
                                   const std::string& third, int tag, Callback callback) {
    const std::optional<std::string> id = present(Texts{title, message, first, second, third});
    if (!id) {
        engine::log("nativeAlert %s", ":(");
        return;
    }
    engine::log("nativeAlert showing %s", id->c_str());
    // Stored only after present() has returned the id. A dismissal reported from inside present()
    // would find no entry, and the callback would then stay in the table.
    if (callback) pendingAlerts()[*id] = Pending{tag, std::move(callback)};
}

void NativeAlert::alertDidDismiss(const std::string& alertId, int button) {
    auto& table = pendingAlerts();
    const auto found = table.find(alertId);
    if (found == table.end()) {
        engine::log("nativeAlert alertDidDismiss NO CALLBACK");
        return;
    }
    // Moved out before the erase, which destroys the table's entry; the callback then runs from
    // this local copy.
    const Pending entry = std::move(found->second);
    // Forgotten before the callback runs, so that an alert the callback shows under the same
    // id keeps its own entry.
    table.erase(found);
    const ButtonType type = buttonTypeFor(button);
    // Logs the translated type, not the reported constant: a negative press arrives as -2 and is
    // logged as -1, which as a dialog constant would mean positive.
    engine::log("nativeAlert alertDidDismiss %i (%s) with %i", entry.tag, alertId.c_str(),
                static_cast<int>(type));
    entry.callback(entry.tag, type);
}

NativeAlert::ButtonType NativeAlert::buttonTypeFor(int dialogButton) {
    switch (dialogButton) {
        case kDialogPositive:
            return ButtonType::Positive;
        case kDialogNegative:
            return ButtonType::Negative;
        // Takes -3 and also any value that is not a known constant.
        default:
            return ButtonType::Neutral;
    }
}

// For titles ("No", "Yes"), pressing "Yes" is index 1, which gives -1 here and Positive from
// buttonTypeFor(); "No" is index 0, giving -2 and Negative.
int NativeAlert::buttonForTitle(int index) {
    switch (index) {
        case 0:
            return kDialogNegative;
        case 1:
            return kDialogPositive;
        default:
            return kDialogNeutral;
    }
}

void NativeAlert::setPresenter(Presenter* presenter) {
    g_presenter = presenter;
}

size_t NativeAlert::pendingCount() {
    // Alerts shown without a callback are not counted, even while they are on screen.
    return pendingAlerts().size();
}

void NativeAlert::resetForTests() {
    // Dropped callbacks are not called; a later dismissal of such an alert is only logged.
    pendingAlerts().clear();
    g_presenter = nullptr;
}

extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_NativeAlert_alertDidDismiss(JNIEnv* env,
                                                                                      jclass /*alert*/,
                                                                                      jstring alertId,
                                                                                      jint button) {
    NativeAlert::alertDidDismiss(JniBridge::toUtf8(env, alertId), button);
}

}  // namespace game
