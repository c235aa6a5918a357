// The Facebook sign-in over the app's Java SocialPlugin, in a real JVM: the library's calls reach
// the provider the app installs, and the provider's reports come back through the natives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/social/Facebook.h"
#include "game/social/JavaSocialPlugin.h"
#include "tests/jni/Jvm.h"

using namespace game;

namespace {

using engine::JniBridge;
using engine::LocalRef;
using jvmtest::env;

constexpr const char* kProvider = "com/frostvale/test/ScriptedSocialProvider";

// One entry is added for each callback, so the number of outcomes also shows whether a login
// reported exactly once.
struct Outcome {
    std::string email, error;
    bool cancelled = false;
};

// Plays both ends of a sign-in: login() starts it from the library's side, answerLogin() and
// answerApi() give the provider's replies, and outcomes collects what the caller hears. install()
// must come before setField() and calls(), which work on the object in provider_.
class SocialPluginJvm : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        SocialPlugin::setCurrentForTests(std::make_unique<JavaSocialPlugin>());
        Facebook::resetForTests();
    }
    // The VM outlives the test, so the scripted provider is taken off the Java side here, or the
    // next test would still find it. The base class goes last so that its checks for exceptions
    // and VM warnings also cover this clean-up.
    void TearDown() override {
        Facebook::resetForTests();
        SocialPlugin::setCurrentForTests(nullptr);
        install(false);
        JvmTest::TearDown();
    }

    // A new ScriptedSocialProvider attached to the Java plug-in (or none).
    void install(bool withProvider) {
        const LocalRef<jclass> cls = jvmtest::findClass(kProvider);
        jmethodID installMethod =
            env()->GetStaticMethodID(cls.get(), "install", "(Z)Lcom/frostvale/test/ScriptedSocialProvider;");
        // Keeps the very object the plug-in talks to, so that setField() can script it and calls()
        // can read what it recorded.
        provider_ =
            LocalRef<jobject>(env(), jvmtest::checked(env()->CallStaticObjectMethod(
                                         cls.get(), installMethod, withProvider ? JNI_TRUE : JNI_FALSE)));
    }

    // For object fields only. The signature must be the field's exact type descriptor, such as
    // "[Ljava/lang/String;" for a String array, since the lookup matches name and type together.
    void setField(const char* name, const char* signature, jobject value) {
        const LocalRef<jclass> cls = jvmtest::findClass(kProvider);
        env()->SetObjectField(provider_.get(), env()->GetFieldID(cls.get(), name, signature), value);
    }

    // Copies the provider's Java list of recorded calls into C++ strings, in order. A request for
    // the profile, for example, appears as "api:me:GET:me".
    std::vector<std::string> calls() {
        const LocalRef<jclass> cls = jvmtest::findClass(kProvider);
        const LocalRef<jobject> list(
            env(), env()->GetObjectField(provider_.get(),
                                         env()->GetFieldID(cls.get(), "calls", "Ljava/util/List;")));
        const LocalRef<jclass> listClass(env(), env()->GetObjectClass(list.get()));
        jmethodID size = env()->GetMethodID(listClass.get(), "size", "()I");
        jmethodID get = env()->GetMethodID(listClass.get(), "get", "(I)Ljava/lang/Object;");
        std::vector<std::string> result;
        // Both the size and the element go through checked(), so an exception in either fails the
        // test where it happens. Each element's local reference is released at the end of its
        // pass.
        for (jint k = 0; k < jvmtest::checked(env()->CallIntMethod(list.get(), size)); ++k) {
            const LocalRef<jstring> call(
                env(), static_cast<jstring>(jvmtest::checked(env()->CallObjectMethod(list.get(), get, k))));
            result.push_back(JniBridge::toUtf8(env(), call.get()));
        }
        return result;
    }

    // An empty message is passed as an empty Java string, not as null. The tests read outcomes
    // directly afterwards with no dispatch step, so the report has to arrive within this call.
    void answerLogin(bool ok, const std::string& message) {
        const LocalRef<jclass> cls = jvmtest::findClass(kProvider);
        jmethodID answer = env()->GetStaticMethodID(cls.get(), "answerLogin", "(ZLjava/lang/String;)V");
        const LocalRef<jstring> text = JniBridge::toJava(env(), message);
        env()->CallStaticVoidMethod(cls.get(), answer, ok ? JNI_TRUE : JNI_FALSE, text.get());
        jvmtest::expectNoException();
    }

    void answerApi(const std::string& tag, const std::string& json) {
        const LocalRef<jclass> cls = jvmtest::findClass(kProvider);
        jmethodID answer =
            env()->GetStaticMethodID(cls.get(), "answerApi", "(Ljava/lang/String;Ljava/lang/String;)V");
        const LocalRef<jstring> javaTag = JniBridge::toJava(env(), tag);
        const LocalRef<jstring> javaJson = JniBridge::toJava(env(), json);
        env()->CallStaticVoidMethod(cls.get(), answer, javaTag.get(), javaJson.get());
        jvmtest::expectNoException();
    }

    void login() {
        // The callback captures the fixture, so it may run only while the fixture is alive.
        Facebook::i()->login(
            [this](Facebook*, const std::string& email, const std::string& error, bool cancelled) {
                outcomes.push_back({email, error, cancelled});
            });
    }

    // A local reference, released when the fixture is destroyed; that is before the environment's
    // TearDown destroys the VM.
    LocalRef<jobject> provider_;
    std::vector<Outcome> outcomes;
};

TEST_F(SocialPluginJvm, ASignInGoesThroughTheProviderAndBack) {
    install(true);
    const LocalRef<jclass> stringClass(env(), env()->FindClass("java/lang/String"));
    LocalRef<jobjectArray> granted(env(), env()->NewObjectArray(1, stringClass.get(), nullptr));
    const LocalRef<jstring> email = JniBridge::toJava(env(), "email");
    env()->SetObjectArrayElement(granted.get(), 0, email.get());
    // Must be set before the login: the provider is asked for its permissions along the way, and
    // this array is what it has to offer.
    setField("granted", "[Ljava/lang/String;", granted.get());

    login();
    answerLogin(true, "");
    answerApi("me", R"({"email":"ann@example.org"})");

    // Checks the order as well as the calls: the permissions are read after the login and before
    // the profile is requested, and the e-mail address comes from the answer to that request.
    EXPECT_EQ(calls(), (std::vector<std::string>{"init", "isLoggedIn", "login", "getPermissionList",
                                                 "api:me:GET:me"}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].email, "ann@example.org");
    EXPECT_EQ(outcomes[0].error, "");
    EXPECT_EQ(SocialPlugin::current().getUserID(), "fb-42");
    EXPECT_EQ(SocialPlugin::current().getAccessToken(), "fb-access");
}

TEST_F(SocialPluginJvm, WithoutAProviderTheLoginFailsWithTheReason) {
    install(false);
    login();
    // No answer was sent, so the single outcome must have been reported by login() itself.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, SocialPlugin::kNotAvailable);
    EXPECT_FALSE(outcomes[0].cancelled);
}

TEST_F(SocialPluginJvm, AJavaExceptionIsTheOutcomesErrorText) {
    install(true);
    const LocalRef<jstring> failOn = JniBridge::toJava(env(), "login");
    setField("failOn", "Ljava/lang/String;", failOn.get());
    login();
    ASSERT_EQ(outcomes.size(), 1u);
    // The expected text has the form of Throwable.toString(): class name, colon, message. The
    // check after it makes sure the exception was also cleared on the Java side's return, not just
    // copied into the text.
    EXPECT_EQ(outcomes[0].error, "java.lang.IllegalStateException: login refused");
    EXPECT_FALSE(env()->ExceptionCheck());
}

}  // namespace
