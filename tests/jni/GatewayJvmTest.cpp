/*
 * Runs Gateway against a Java VM to check how it reads the device id and removes the splash screen
 * through the Android context it keeps. Tests usually create a context, hand it over from the Java
 * side, call Gateway, and compare the result and the log with exact lines. The kept context
 * outlives a single call, and each initialize replaces it. The first two tests need no context to
 * be kept when they start.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/Gateway.h"
#include "tests/jni/Jvm.h"

using namespace game;

namespace {

using engine::LocalRef;
using engine::LogCapture;
using jvmtest::env;

class GatewayJvm : public jvmtest::JvmTest {};

TEST_F(GatewayJvm, BeforeInitializeGivesFallbackAndLogsMissingContext) {
    LogCapture log;
    EXPECT_EQ(Gateway::getDeviceId(), "000000000000000");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[EE] Can't find class of context"});
}

TEST_F(GatewayJvm, OnLoadBeforeInitializeOnlyLogs) {
    LogCapture log;
    Gateway::onLoad();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[EE] Can't find class of context"});
}

TEST_F(GatewayJvm, ReadsAndroidIdThroughTheContextsResolver) {
    const LocalRef<jobject> context = jvmtest::newTestContext("9774d56d682e549c");
    jvmtest::initializeGatewayFromJava(context.get());
    LogCapture log;
    EXPECT_EQ(Gateway::getDeviceId(), "9774d56d682e549c");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GatewayJvm, ReadsAndroidIdFromAThreadTheVmHasNotSeen) {
    const LocalRef<jobject> context = jvmtest::newTestContext("b1c2");
    jvmtest::initializeGatewayFromJava(context.get());
    std::string id;
    // The new thread has no JNI environment yet, and one from another thread may not be used, so
    // Gateway has to obtain its own. The join comes before the id is read.
    std::thread worker([&] { id = Gateway::getDeviceId(); });
    worker.join();
    EXPECT_EQ(id, "b1c2");
}

// The kept context is replaced on Java's thread while the game reads it on its own; run under
// ThreadSanitizer, an unguarded read shows here.
TEST_F(GatewayJvm, ReplacingTheContextWhileAnotherThreadReadsIt) {
    // Global references, because a local one is valid only on the thread that created it and both
    // contexts are used on the second thread.
    const engine::GlobalRef<jobject> a(env(), jvmtest::newTestContext("aaaa").get());
    const engine::GlobalRef<jobject> b(env(), jvmtest::newTestContext("bbbb").get());
    // Done before the thread starts, so the very first read already finds a context and can't
    // return the fallback.
    Gateway::initialize(env(), a.get());
    std::thread java([&] {
        JNIEnv* own = engine::JniBridge::env();
        for (int k = 0; k < 200; ++k) Gateway::initialize(own, (k % 2 ? a : b).get());
    });
    for (int k = 0; k < 200; ++k) {
        const std::string id = Gateway::getDeviceId();
        // The reader may meet either context, but the id must belong wholly to one of them.
        EXPECT_TRUE(id == "aaaa" || id == "bbbb") << id;
    }
    java.join();
}

struct FailureCase {
    const char* name;
    const char* androidId;
    // When bare is set, the context is made without using androidId or withResolver, so their
    // values in that row have no effect.
    bool bare;
    bool withResolver;
    const char* line;
};

TEST_F(GatewayJvm, EachFailureLogsItsLineAndGivesTheFallback) {
    const FailureCase cases[] = {
        {"no getContentResolver", "x", true, true,
         "[EE] Can't find method id of \"getContentResolver\" method of context class"},
        {"no resolver", "x", false, false, "[EE] Can't get content resolver object"},
        {"no android_id", nullptr, false, true, "[EE] Can't get \"android_id\" value"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalRef<jobject> context =
            c.bare ? jvmtest::newBareContext() : jvmtest::newTestContext(c.androidId, c.withResolver);
        jvmtest::initializeGatewayFromJava(context.get());
        // Starts after initialize, so the comparison sees only the lines logged by getDeviceId.
        LogCapture log;
        EXPECT_EQ(Gateway::getDeviceId(), "000000000000000");
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        // A failed method lookup leaves a Java exception pending, and most JNI calls are not
        // allowed until it is cleared.
        EXPECT_FALSE(env()->ExceptionCheck());
    }
}

TEST_F(GatewayJvm, MissingSecureSettingsClassGivesEmptyId) {
    // Code called from a boot-loaded class cannot see the stand-in android.provider.Settings.
    const LocalRef<jobject> context = jvmtest::newTestContext("present");
    jvmtest::initializeGatewayFromJava(context.get());
    LogCapture log;
    // A starting value that differs from both possible results, so the check below proves that the
    // call ran. This failure gives an empty id, unlike those above, which give the fallback.
    std::string id = "unset";
    jvmtest::inBootFrame([&](JNIEnv*) { id = Gateway::getDeviceId(); });
    EXPECT_EQ(id, "");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[EE] Can't find class android.provider.Settings.Secure"});
}

TEST_F(GatewayJvm, SecondInitializeReplacesAndReleasesTheFirstContext) {
    // Holds a weak reference to the first context. Once the inner block ends, the local reference
    // is gone and only the one Gateway keeps can hold the object.
    LocalRef<jobject> weakFirst;
    {
        const LocalRef<jobject> first = jvmtest::newTestContext("first");
        weakFirst = jvmtest::weakRef(first.get());
        jvmtest::initializeGatewayFromJava(first.get());
    }
    ASSERT_FALSE(jvmtest::collected(weakFirst.get())) << "the kept context must stay alive";
    EXPECT_EQ(Gateway::getDeviceId(), "first");

    const LocalRef<jobject> second = jvmtest::newTestContext("second");
    jvmtest::initializeGatewayFromJava(second.get());
    EXPECT_EQ(Gateway::getDeviceId(), "second");
    EXPECT_TRUE(jvmtest::collected(weakFirst.get())) << "the first context's reference was not released";
}

TEST_F(GatewayJvm, OnLoadCallsRemoveSplashOnTheKeptContext) {
    const LocalRef<jobject> context = jvmtest::newTestContext("id");
    jvmtest::initializeGatewayFromJava(context.get());
    LogCapture log;
    Gateway::onLoad();
    EXPECT_EQ(jvmtest::intField(context.get(), "removeSplashCalls"), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GatewayJvm, OnLoadWithoutRemoveSplashLogsIt) {
    const LocalRef<jobject> context = jvmtest::newBareContext();
    jvmtest::initializeGatewayFromJava(context.get());
    LogCapture log;
    Gateway::onLoad();
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "[EE] Can't find method id of \"removeSplash\" method of context class"});
}

TEST_F(GatewayJvm, ExceptionFromRemoveSplashIsNotLeftPending) {
    const LocalRef<jobject> context = jvmtest::newTestContext("id", true, true);
    jvmtest::initializeGatewayFromJava(context.get());
    Gateway::onLoad();
    EXPECT_FALSE(env()->ExceptionCheck());
    // The call was counted although it threw, so the exception came from inside the method. The
    // next line shows that the kept context still works afterwards.
    EXPECT_EQ(jvmtest::intField(context.get(), "removeSplashCalls"), 1);
    EXPECT_EQ(Gateway::getDeviceId(), "id");
}

}  // namespace
