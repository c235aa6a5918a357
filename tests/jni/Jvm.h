#pragma once
// The JNI tests' embedded JVM: created once for the program (main.cpp) with -Xcheck:jni, our
// test classes on its class path and BootProbe on the boot class path, and recorded with
// engine::JniBridge. The library's native entry points are bound to the Java classes under
// their JNI names, found in the program's symbol table.

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>

#include "engine/platform/JniBridge.h"

namespace jvmtest {

/// The main thread's environment.
JNIEnv* env();

/// What the VM printed since the last clear (the warnings of its JNI checks land here).
std::string vmOutput();
void clearVmOutput();

/// Runs task inside the native method BootProbe.run(): code there finds classes through the
/// boot class loader, which sees no class of the test's class path.
void inBootFrame(const std::function<void(JNIEnv*)>& task);

/// Fails the test when a Java exception is pending (and clears it); every Java call the tests
/// make is followed by it, as the VM's JNI checks demand.
void expectNoException();
/// The same after a call that returns value.
template <class T>
T checked(T value) {
    expectNoException();
    return value;
}

/// The class, which must exist (a failed lookup fails the test).
engine::LocalRef<jclass> findClass(const char* name);

/// A new object of className through the constructor with signature ctorSig.
template <class... Args>
engine::LocalRef<jobject> newObject(const char* className, const char* ctorSig, Args... args) {
    JNIEnv* e = env();
    const engine::LocalRef<jclass> cls = findClass(className);
    if (!cls) return {};
    jmethodID ctor = e->GetMethodID(cls.get(), "<init>", ctorSig);
    EXPECT_NE(ctor, nullptr) << className << ctorSig;
    if (ctor == nullptr) return {};
    return engine::LocalRef<jobject>(e, checked(e->NewObject(cls.get(), ctor, args...)));
}

/// A com.frostvale.test.TestContext.
engine::LocalRef<jobject> newTestContext(const char* androidId, bool withResolver = true,
                                         bool splashThrows = false);
/// A com.frostvale.test.BareContext (no getContentResolver, no removeSplash).
engine::LocalRef<jobject> newBareContext();

/// Hands context to the library the way the app does: new Gateway().initialize(context).
void initializeGatewayFromJava(jobject context);

/// An int field of obj.
int intField(jobject obj, const char* name);

/// Probes.weak(obj) and Probes.collected(ref): whether obj is gone after full collections.
engine::LocalRef<jobject> weakRef(jobject obj);
bool collected(jobject weak);

/// Every JVM test: starts with no context kept and no pending alerts, and ends with no Java
/// exception pending and no complaint from the VM's JNI checks.
class JvmTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace jvmtest
