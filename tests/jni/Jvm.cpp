/*
 * Runs one embedded Java VM for the whole test program and gives the JNI tests their helpers. main
 * registers a global environment whose SetUp creates the VM, binds the library's exported natives
 * to their Java classes and then hands the VM to engine::JniBridge; TearDown takes this apart
 * again. The helpers work through the single stored JNIEnv, so they belong on the thread that
 * created the VM. What the VM prints is collected in a locked string, which the JvmTest fixture
 * clears before a test and searches for complaints after it.
 */
#include "tests/jni/Jvm.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "game/app/Gateway.h"
#include "game/app/NativeAlert.h"

using namespace game;

using engine::LocalRef;

namespace jvmtest {

namespace {

JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;

std::mutex g_outputMutex;  // guards g_output: the VM may print from its own threads
std::string g_output;

// Installed through the "vfprintf" option. Text beyond 2047 bytes is cut in the buffer, but the
// full length is returned, as vfprintf would. Formatting happens before the lock is taken, so the
// lock covers only the append.
jint JNICALL captureVmOutput(FILE* /*stream*/, const char* format, va_list args) {
    char buffer[2048];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output += buffer;
    return length;
}

// Borrowed from the caller of inBootFrame and set only while its Java call runs. A global is
// needed because run() has the signature ()V and can carry no argument.
const std::function<void(JNIEnv*)>* g_bootTask = nullptr;

void JNICALL runBootTask(JNIEnv* env, jclass /*probe*/) {
    if (g_bootTask != nullptr) (*g_bootTask)(env);
}

// Binds a native method to the library's function exported under its JNI name, so the name
// itself is under test.
bool bindExported(JNIEnv* env, const char* className, const char* method, const char* signature,
                  const char* symbol) {
    // RTLD_DEFAULT searches the running program and its loaded libraries, so a function linked
    // into the executable is found only if it is in the dynamic symbol table.
    void* function = dlsym(RTLD_DEFAULT, symbol);
    if (function == nullptr) {
        ADD_FAILURE() << "the program exports no " << symbol;
        return false;
    }
    LocalRef<jclass> cls(env, env->FindClass(className));
    if (!cls) {
        // Prints the pending lookup error and clears it, so that later JNI calls are allowed
        // again.
        env->ExceptionDescribe();
        ADD_FAILURE() << "no class " << className;
        return false;
    }
    JNINativeMethod native{const_cast<char*>(method), const_cast<char*>(signature), function};
    return env->RegisterNatives(cls.get(), &native, 1) == JNI_OK;
}

class JvmEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + JNI_TEST_CLASSES;
        std::string bootPath = std::string("-Xbootclasspath/a:") + JNI_BOOT_CLASSES;
        // The options below hold bare pointers into classPath and bootPath, so both strings must
        // stay alive until JNI_CreateJavaVM has returned.
        std::vector<JavaVMOption> options = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>(bootPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals alone
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An option the VM does not know makes the creation fail instead of being dropped
        // silently.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, &env, &args), JNI_OK) << "no JVM";
        g_env = static_cast<JNIEnv*>(env);

        ASSERT_TRUE(bindExported(g_env, "com/frostvale/game/Gateway", "initialize",
                                 "(Landroid/content/Context;)V",
                                 "Java_com_frostvale_game_Gateway_initialize"));
        ASSERT_TRUE(bindExported(g_env, "com/frostvale/game/NativeAlert", "alertDidDismiss",
                                 "(Ljava/lang/String;I)V",
                                 "Java_com_frostvale_game_NativeAlert_alertDidDismiss"));
        ASSERT_TRUE(bindExported(g_env, "com/frostvale/game/BackKey", "pressed", "()V",
                                 "Java_com_frostvale_game_BackKey_pressed"));
        for (const char* report : {"onLoginResult", "onPermissionResult"}) {
            // The joined symbol name is a temporary; it lives until bindExported has returned,
            // which is as long as it is used.
            ASSERT_TRUE(
                bindExported(g_env, "com/frostvale/game/SocialPlugin", report, "(ZLjava/lang/String;)V",
                             (std::string("Java_com_frostvale_game_SocialPlugin_") + report).c_str()));
        }
        ASSERT_TRUE(bindExported(g_env, "com/frostvale/game/SocialPlugin", "onApiResult",
                                 "(Ljava/lang/String;Ljava/lang/String;)V",
                                 "Java_com_frostvale_game_SocialPlugin_onApiResult"));
        LocalRef<jclass> probe(g_env, g_env->FindClass("com/frostvale/test/BootProbe"));
        ASSERT_TRUE(probe) << "BootProbe is not on the boot class path";
        JNINativeMethod run{const_cast<char*>("run"), const_cast<char*>("()V"),
                            reinterpret_cast<void*>(&runBootTask)};
        ASSERT_EQ(g_env->RegisterNatives(probe.get(), &run, 1), JNI_OK);

        // Comes last: an ASSERT that fails above leaves SetUp early, and the bridge then never
        // gets the VM.
        engine::JniBridge::setJavaVM(g_vm);
    }

    void TearDown() override {
        // The gateway is reset while the bridge still has a running VM, because Java references
        // can be released only through a live one. g_vm is null here if the creation failed.
        Gateway::resetForTests();
        engine::JniBridge::setJavaVM(nullptr);
        if (g_vm != nullptr) g_vm->DestroyJavaVM();
        g_vm = nullptr;
        g_env = nullptr;
    }
};

}  // namespace

JNIEnv* env() {
    return g_env;
}

std::string vmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output;
}

void clearVmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output.clear();
}

// The call is synchronous, so a pointer to the caller's task is enough. An exception left by the
// task is reported but not cleared here; JvmTest::TearDown clears it.
void inBootFrame(const std::function<void(JNIEnv*)>& task) {
    const LocalRef<jclass> probe = findClass("com/frostvale/test/BootProbe");
    jmethodID run = env()->GetStaticMethodID(probe.get(), "run", "()V");
    ASSERT_NE(run, nullptr);
    g_bootTask = &task;
    env()->CallStaticVoidMethod(probe.get(), run);
    g_bootTask = nullptr;
    EXPECT_FALSE(env()->ExceptionCheck()) << "the boot frame ended with an exception";
}

void expectNoException() {
    if (env()->ExceptionCheck()) {
        env()->ExceptionDescribe();  // prints and clears
        ADD_FAILURE() << "a Java call threw";
    }
}

// On failure the result is an empty reference and no exception stays pending; newObject tests for
// the empty reference before it goes on.
LocalRef<jclass> findClass(const char* name) {
    LocalRef<jclass> cls(env(), env()->FindClass(name));
    if (!cls) {
        env()->ExceptionClear();
        ADD_FAILURE() << "no class " << name;
    }
    return cls;
}

// A null androidId reaches the constructor as Java null, while "" arrives as an empty Java string,
// so tests can tell the two apart.
LocalRef<jobject> newTestContext(const char* androidId, bool withResolver, bool splashThrows) {
    const LocalRef<jstring> id = engine::JniBridge::toJava(env(), androidId != nullptr ? androidId : "");
    return newObject("com/frostvale/test/TestContext", "(Ljava/lang/String;ZZ)V",
                     androidId != nullptr ? id.get() : nullptr, static_cast<jboolean>(withResolver),
                     static_cast<jboolean>(splashThrows));
}

LocalRef<jobject> newBareContext() {
    return newObject("com/frostvale/test/BareContext", "()V");
}

void initializeGatewayFromJava(jobject context) {
    const LocalRef<jobject> gateway = newObject("com/frostvale/game/Gateway", "()V");
    const LocalRef<jclass> cls(env(), env()->GetObjectClass(gateway.get()));
    jmethodID initialize = env()->GetMethodID(cls.get(), "initialize", "(Landroid/content/Context;)V");
    ASSERT_NE(initialize, nullptr);
    env()->CallVoidMethod(gateway.get(), initialize, context);
    expectNoException();
}

// Returns -1 for a missing field, but the test has already been failed by then, so a real -1
// cannot be mistaken for it.
int intField(jobject obj, const char* name) {
    const LocalRef<jclass> cls(env(), env()->GetObjectClass(obj));
    jfieldID field = env()->GetFieldID(cls.get(), name, "I");
    if (field == nullptr) {
        env()->ExceptionClear();
        ADD_FAILURE() << "no int field " << name;
        return -1;
    }
    return env()->GetIntField(obj, field);
}

namespace {
jmethodID probesMethod(const LocalRef<jclass>& probes, const char* name, const char* signature) {
    jmethodID method = env()->GetStaticMethodID(probes.get(), name, signature);
    EXPECT_NE(method, nullptr) << name;
    return method;
}
}  // namespace

// The returned reference keeps the WeakReference object alive, not obj. For collected() to become
// true, the caller must first drop its own references to obj, local ones included.
LocalRef<jobject> weakRef(jobject obj) {
    const LocalRef<jclass> probes = findClass("com/frostvale/test/Probes");
    jmethodID weak = probesMethod(probes, "weak", "(Ljava/lang/Object;)Ljava/lang/ref/WeakReference;");
    return LocalRef<jobject>(env(), checked(env()->CallStaticObjectMethod(probes.get(), weak, obj)));
}

bool collected(jobject weak) {
    const LocalRef<jclass> probes = findClass("com/frostvale/test/Probes");
    jmethodID method = probesMethod(probes, "collected", "(Ljava/lang/ref/WeakReference;)Z");
    return checked(env()->CallStaticBooleanMethod(probes.get(), method, weak)) == JNI_TRUE;
}

// The output is cleared last, so anything printed during the resets is not charged to the coming
// test.
void JvmTest::SetUp() {
    ASSERT_NE(env(), nullptr) << "the JVM was not created";
    Gateway::resetForTests();
    NativeAlert::resetForTests();
    clearVmOutput();
}

// A pending exception is reported first and then cleared, so it cannot spoil the next test. The
// search covers the whole output, so a line with either word fails the test whatever printed it.
// Fixtures that clean up before calling this have their clean-up checked too.
void JvmTest::TearDown() {
    EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
    env()->ExceptionClear();
    const std::string output = vmOutput();
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
}

}  // namespace jvmtest

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // gtest takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment(new jvmtest::JvmEnvironment);
    return RUN_ALL_TESTS();
}
