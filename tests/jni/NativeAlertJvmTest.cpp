/*
 * Tests native alerts end to end through a Java class that records what it was asked to show and
 * lets a test play the player's answer. A test fixes the id Java will return, shows an alert, then
 * dismisses that id, which travels back through the native alertDidDismiss to the callback. The id
 * is the link between the two halves: it is chosen before showing and must be the same when
 * dismissing. Results are read from the recorded texts, the Answer filled by the callback and the
 * captured log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/NativeAlert.h"
#include "tests/jni/Jvm.h"

using namespace game;

namespace {

using engine::JniBridge;
using engine::LocalRef;
using engine::LogCapture;
using jvmtest::env;

// Drives the stand-in com.frostvale.game.NativeAlert.
class NativeAlertJvm : public jvmtest::JvmTest {
protected:
    // The base runs first because it checks that the VM exists and clears the pending alerts. The
    // class must be found before callStatic can use it, and its static state lasts as long as the
    // VM, so it is reset for each test.
    void SetUp() override {
        JvmTest::SetUp();
        alertClass_ = jvmtest::findClass(NativeAlert::kJavaClass);
        callStatic("reset", "()V");
    }

    void callStatic(const char* name, const char* signature) {
        jmethodID method = env()->GetStaticMethodID(alertClass_.get(), name, signature);
        ASSERT_NE(method, nullptr) << name;
        env()->CallStaticVoidMethod(alertClass_.get(), method);
        jvmtest::expectNoException();
    }

    // Expects a field that exists, as the lookup result goes straight into the JNI call.
    void setStaticBoolean(const char* name, bool value) {
        jfieldID field = env()->GetStaticFieldID(alertClass_.get(), name, "Z");
        env()->SetStaticBooleanField(alertClass_.get(), field, value ? JNI_TRUE : JNI_FALSE);
    }

    // showNativeAlert answers id from now on (nullptr: answers null).
    void answerWithId(const char* id) {
        // The flag is separate from the value because null is itself a possible answer and so
        // cannot mean that no id was fixed.
        setStaticBoolean("fixedId", true);
        jfieldID field = env()->GetStaticFieldID(alertClass_.get(), "fixedIdValue", "Ljava/lang/String;");
        const LocalRef<jstring> text = JniBridge::toJava(env(), id != nullptr ? id : "");
        env()->SetStaticObjectField(alertClass_.get(), field, id != nullptr ? text.get() : nullptr);
    }

    // The player's answer, through the Java class's native alertDidDismiss.
    void dismissFromJava(const char* id, int button) {
        // The native method and the callback run inside this Java call, so the tests can read the
        // Answer as soon as it returns.
        jmethodID dismiss = env()->GetStaticMethodID(alertClass_.get(), "dismiss", "(Ljava/lang/String;I)V");
        ASSERT_NE(dismiss, nullptr);
        const LocalRef<jstring> javaId = JniBridge::toJava(env(), id);
        env()->CallStaticVoidMethod(alertClass_.get(), dismiss, javaId.get(), static_cast<jint>(button));
        jvmtest::expectNoException();
    }

    // Every alert the Java class was asked to show, as its five texts.
    std::vector<std::vector<std::string>> shown() {
        jfieldID field = env()->GetStaticFieldID(alertClass_.get(), "shown", "Ljava/util/List;");
        const LocalRef<jobject> list(env(), env()->GetStaticObjectField(alertClass_.get(), field));
        const LocalRef<jclass> listClass(env(), env()->GetObjectClass(list.get()));
        jmethodID size = env()->GetMethodID(listClass.get(), "size", "()I");
        jmethodID get = env()->GetMethodID(listClass.get(), "get", "(I)Ljava/lang/Object;");
        std::vector<std::vector<std::string>> result;
        const jint count = jvmtest::checked(env()->CallIntMethod(list.get(), size));
        // The references made in a round are scoped to it, so a long list does not pile up local
        // references in the VM.
        for (jint k = 0; k < count; ++k) {
            const LocalRef<jobjectArray> texts(
                env(),
                static_cast<jobjectArray>(jvmtest::checked(env()->CallObjectMethod(list.get(), get, k))));
            std::vector<std::string> row;
            for (jsize t = 0; t < env()->GetArrayLength(texts.get()); ++t) {
                const LocalRef<jstring> text(
                    env(), static_cast<jstring>(env()->GetObjectArrayElement(texts.get(), t)));
                // A null text would also read as "", so the rows cannot tell a missing text from
                // an empty one.
                row.push_back(JniBridge::toUtf8(env(), text.get()));
            }
            result.push_back(row);
        }
        return result;
    }

    LocalRef<jclass> alertClass_;
};

// The count is what shows whether an answer arrived at all, since the default button, Neutral, is
// also a valid answer.
struct Answer {
    int tag = 0;
    NativeAlert::ButtonType button = NativeAlert::ButtonType::Neutral;
    int calls = 0;
};

// The callback keeps a reference, so the Answer must still exist when the alert is dismissed.
NativeAlert::Callback recordInto(Answer& answer) {
    return [&answer](int tag, NativeAlert::ButtonType button) {
        answer.tag = tag;
        answer.button = button;
        ++answer.calls;
    };
}

TEST_F(NativeAlertJvm, ShowsThroughJavaAndReportsTheAnswerOnce) {
    answerWithId("id-42");
    Answer answer;
    LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "Are you sure you want to sign out?", "Нет", "Да", "", 7,
                                  recordInto(answer));
    const std::vector<std::vector<std::string>> expected = {
        {"Frostvale", "Are you sure you want to sign out?", "Нет", "Да", ""}};
    EXPECT_EQ(shown(), expected);
    // Showing must not answer by itself; the callback waits for the dismissal.
    EXPECT_EQ(answer.calls, 0);

    // The id leads back to tag 7, and the dialog's -1 turns into Positive, which the log writes as
    // 1: "7 (id-42) with 1".
    dismissFromJava("id-42", -1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.tag, 7);
    EXPECT_EQ(answer.button, NativeAlert::ButtonType::Positive);

    // The first dismissal used up the entry for this id, so the same id now finds no callback and
    // the count stays at 1.
    dismissFromJava("id-42", -1);
    EXPECT_EQ(answer.calls, 1);
    const std::vector<std::string> lines = {"nativeAlert showing id-42",
                                            "nativeAlert alertDidDismiss 7 (id-42) with 1",
                                            "nativeAlert alertDidDismiss NO CALLBACK"};
    EXPECT_EQ(log.lines(), lines);
}

TEST_F(NativeAlertJvm, TranslatesTheDialogButtonsJavaReports) {
    // The value 4 is none of the three dialog buttons and falls back to Neutral. For both Neutral
    // rows the button alone would prove nothing, so the count is checked too.
    const std::pair<int, NativeAlert::ButtonType> table[] = {
        {-1, NativeAlert::ButtonType::Positive},
        {-2, NativeAlert::ButtonType::Negative},
        {-3, NativeAlert::ButtonType::Neutral},
        {4, NativeAlert::ButtonType::Neutral},
    };
    for (const auto& [reported, type] : table) {
        SCOPED_TRACE(reported);
        // The same id serves all four rounds, which works because each dismissal removes its entry
        // before the next alert is shown.
        answerWithId("a");
        Answer answer;
        NativeAlert::showWithCallback("t", "m", "No", "Yes", "Later", 1, recordInto(answer));
        dismissFromJava("a", reported);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.button, type);
    }
}

TEST_F(NativeAlertJvm, WithoutCallbackTheDismissalOnlyLogsNoCallback) {
    answerWithId("quiet");
    LogCapture log;
    // A null callback still shows the alert and logs its id. It leaves nothing to call, so the
    // dismissal logs the same line as an unknown id would.
    NativeAlert::showWithCallback("t", "m", "OK", "", "", 0, nullptr);
    EXPECT_EQ(shown().size(), 1u);
    dismissFromJava("quiet", -1);
    const std::vector<std::string> lines = {"nativeAlert showing quiet",
                                            "nativeAlert alertDidDismiss NO CALLBACK"};
    EXPECT_EQ(log.lines(), lines);
}

TEST_F(NativeAlertJvm, JavaFailureOrNoIdShowsNothing) {
    const char* kinds[] = {"throws", "null id"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        // Both kinds run in one test, so the setting that makes Java throw in the first round must
        // not carry over into the second.
        callStatic("reset", "()V");
        if (std::string(kind) == "throws")
            setStaticBoolean("fail", true);
        else
            answerWithId(nullptr);
        Answer answer;
        LogCapture log;
        NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 3, recordInto(answer));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert :("});
        // No id means no dismissal can ever arrive, so the callback must not be kept waiting.
        EXPECT_EQ(NativeAlert::pendingCount(), 0u);
        EXPECT_FALSE(env()->ExceptionCheck());
    }
}

TEST_F(NativeAlertJvm, FindsTheAppClassWhereFindClassCannot) {
    // As on a native thread of an Android app: the caller's loader does not see the class.
    answerWithId("from-boot");
    Answer answer;
    LogCapture log;
    jvmtest::inBootFrame([&](JNIEnv* bootEnv) {
        LocalRef<jclass> direct(bootEnv, bootEnv->FindClass(NativeAlert::kJavaClass));
        // The lookup was meant to fail and left an exception pending; it has to go before
        // showWithCallback makes its own JNI calls.
        bootEnv->ExceptionClear();
        EXPECT_FALSE(direct) << "the probe's loader must not see the app's classes";
        NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 5, recordInto(answer));
    });
    EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert showing from-boot"});
    // The alert was shown from the boot frame but is answered outside it, so the stored callback
    // must not depend on the frame that registered it.
    dismissFromJava("from-boot", -2);
    EXPECT_EQ(answer.button, NativeAlert::ButtonType::Negative);
}

TEST_F(NativeAlertJvm, DesktopPresenterIsNotAskedWhileAVmIsSet) {
    // Its id differs from the Java one, so the log line would also give away an alert shown by the
    // wrong side.
    struct CountingPresenter : NativeAlert::Presenter {
        int asked = 0;
        std::optional<std::string> present(const NativeAlert::Texts&) override {
            ++asked;
            return "desktop";
        }
    } presenter;
    NativeAlert::setPresenter(&presenter);
    answerWithId("java");
    LogCapture log;
    NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 0, nullptr);
    EXPECT_EQ(presenter.asked, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert showing java"});
    // The presenter is a local object, so the pointer to it must be withdrawn before the test
    // returns.
    NativeAlert::setPresenter(nullptr);
}

}  // namespace
