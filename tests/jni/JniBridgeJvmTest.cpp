/*
 * These tests run the JNI bridge against a real VM: text conversion both ways, exception clearing,
 * class lookup, global references and thread attachment. What the bridge produces is checked by
 * plain JNI calls or by helper Java classes where possible, so that two bridge errors cannot
 * cancel out. The fixture also ends a test with a failure when a Java exception is left pending or
 * the VM printed a warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/JniBridge.h"
#include "tests/jni/Jvm.h"

namespace {

using engine::GlobalRef;
using engine::JniBridge;
using engine::LocalRef;
using jvmtest::env;

class JniBridgeJvm : public jvmtest::JvmTest {};

// Copies the raw UTF-16 units with plain JNI calls, so toJava is judged without the help of
// toUtf8. An empty string gives an empty vector.
std::vector<jchar> unitsOf(jstring text) {
    std::vector<jchar> units(static_cast<size_t>(env()->GetStringLength(text)));
    env()->GetStringRegion(text, 0, static_cast<jsize>(units.size()), units.data());
    return units;
}

TEST_F(JniBridgeJvm, StringsRoundTripAsUtf16) {
    struct Case {
        std::string utf8;
        std::vector<jchar> utf16;
    };
    // The bytes F0 9F 8E BF are U+1F3BF. Less 0x10000 that is 0xF3BF, whose upper bits 0x3C and
    // lower ten bits 0x3BF give the pair D83C DFBF. The last case passes its length, since the
    // literal alone would end at the zero byte.
    const Case cases[] = {
        {"", {}},
        {"Frostvale", {'F', 'r', 'o', 's', 't', 'v', 'a', 'l', 'e'}},
        {"Игрок", {0x418, 0x433, 0x440, 0x43E, 0x43A}},
        {"ski \xF0\x9F\x8E\xBF", {'s', 'k', 'i', ' ', 0xD83C, 0xDFBF}},  // outside the basic plane
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const LocalRef<jstring> java = JniBridge::toJava(env(), c.utf8);
        ASSERT_TRUE(java);
        EXPECT_EQ(unitsOf(java.get()), c.utf16);
        EXPECT_EQ(JniBridge::toUtf8(env(), java.get()), c.utf8);
    }
}

TEST_F(JniBridgeJvm, MalformedTextBecomesReplacementCharacters) {
    // In these cases each bad byte gives its own U+FFFD, so C0 AF becomes two of them and the
    // valid '!' after it survives.
    const std::pair<std::string, std::vector<jchar>> cases[] = {
        {"\xC3", {0xFFFD}},                                      // cut short
        {"\xC0\xAF!", {0xFFFD, 0xFFFD, '!'}},                    // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        {"\x80x", {0xFFFD, 'x'}},                                // stray continuation byte
    };
    for (const auto& [utf8, utf16] : cases) {
        const LocalRef<jstring> java = JniBridge::toJava(env(), utf8);
        ASSERT_TRUE(java);
        EXPECT_EQ(unitsOf(java.get()), utf16) << utf8.size() << " bytes";
    }
    const jchar lone[] = {'a', 0xD800, 'b'};
    const LocalRef<jstring> java(env(), env()->NewString(lone, 3));
    // A lone surrogate has no UTF-8 form and comes back as EF BF BD, which is U+FFFD. The literal
    // is split because 'b' is a hex digit and would join the \xBD escape.
    EXPECT_EQ(JniBridge::toUtf8(env(), java.get()),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(JniBridge::toUtf8(env(), nullptr), "");
}

TEST_F(JniBridgeJvm, ClearExceptionReportsAndClearsOnce) {
    // A failed FindClass leaves a Java exception pending, which is what the first clearException
    // must find and the second must not.
    LocalRef<jclass> missing(env(), env()->FindClass("com/frostvale/test/NoSuchClass"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(JniBridge::clearException(env()));
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_FALSE(JniBridge::clearException(env()));
}

TEST_F(JniBridgeJvm, FindClassReachesAppClassesFromABootLoadedCaller) {
    jvmtest::inBootFrame([](JNIEnv* bootEnv) {
        LocalRef<jclass> direct(bootEnv, bootEnv->FindClass("com/frostvale/test/TestContext"));
        // The failed lookup left an exception pending, and findClass must not start its JNI calls
        // with one.
        bootEnv->ExceptionClear();
        EXPECT_FALSE(direct);
        EXPECT_TRUE(JniBridge::findClass(bootEnv, "com/frostvale/test/TestContext"));
        EXPECT_FALSE(JniBridge::findClass(bootEnv, "com/frostvale/test/NoSuchClass"));
        EXPECT_FALSE(bootEnv->ExceptionCheck());
    });
}

TEST_F(JniBridgeJvm, GlobalRefKeepsItsObjectUntilReset) {
    GlobalRef<jobject> kept;
    LocalRef<jobject> weak;
    {
        const LocalRef<jobject> object = jvmtest::newBareContext();
        weak = jvmtest::weakRef(object.get());
        kept = GlobalRef<jobject>(env(), object.get());
    }
    // The inner block has dropped the local reference, so the global one alone keeps the object
    // alive, and the move must hand it over without releasing it.
    GlobalRef<jobject> moved(std::move(kept));
    EXPECT_FALSE(kept);
    ASSERT_FALSE(jvmtest::collected(weak.get()));
    moved.reset();
    EXPECT_TRUE(jvmtest::collected(weak.get()));
}

// Probes.threadsNamed(name) through the given thread's environment.
int threadsNamed(JNIEnv* e, const char* name) {
    const LocalRef<jclass> probes(e, e->FindClass("com/frostvale/test/Probes"));
    jmethodID method = e->GetStaticMethodID(probes.get(), "threadsNamed", "(Ljava/lang/String;)I");
    const LocalRef<jstring> javaName = JniBridge::toJava(e, name);
    const jint count = e->CallStaticIntMethod(probes.get(), method, javaName.get());
    return JniBridge::clearException(e) ? -1 : count;
}

TEST_F(JniBridgeJvm, NewThreadIsAttachedAndDetachedWhenItEnds) {
    ASSERT_EQ(JniBridge::env(), env()) << "the main thread is the VM's own";
    bool sameEnvTwice = false;
    int namedWhileAlive = 0;
    std::thread worker([&] {
        JNIEnv* workerEnv = JniBridge::env();
        // Returning early leaves the flag false and the count 0, so the checks after join report
        // the failure on the main thread.
        if (workerEnv == nullptr || workerEnv == env()) return;
        sameEnvTwice = JniBridge::env() == workerEnv;
        namedWhileAlive = threadsNamed(workerEnv, "engine-native");
    });
    worker.join();
    EXPECT_TRUE(sameEnvTwice);
    EXPECT_EQ(namedWhileAlive, 1);
    EXPECT_EQ(threadsNamed(env(), "engine-native"), 0) << "the ended thread is still attached";
}

}  // namespace
