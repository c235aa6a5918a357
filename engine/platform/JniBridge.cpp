/*
 * Connects native threads to the Java VM and carries strings and classes across. The VM pointer is
 * atomic and the class loader has its own mutex, so any thread can ask for either. setJavaVM has
 * to come first: until then env() gives nullptr, and the string and class calls turn that into
 * empty results. After Java calls that can throw, the pending exception is cleared before the code
 * goes on.
 */
#include "engine/platform/JniBridge.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// The context class loader of the thread that recorded the VM. On Android that is the
// application's loader; threads attached later from native code only see the system's classes
// through FindClass.
std::mutex g_loaderMutex;    // guards g_loader
jobject g_loader = nullptr;  // global reference, or nullptr

// A thread attached by env() is detached when it ends, unless the VM was forgotten (it may be
// gone by then).
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    bool failureLogged = false;
    ~ThreadAttachment() {
        // The pointer is set only for threads that env() attached, so threads started by Java or
        // attached elsewhere are left alone.
        if (vm != nullptr && vm == g_vm.load()) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// Asks without attaching: a thread unknown to the VM gets nullptr. This lets setJavaVM look up an
// environment without changing the thread.
JNIEnv* envOf(JavaVM* vm) {
    void* env = nullptr;
    if (vm == nullptr || vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

jobject contextClassLoader(JNIEnv* env) {
    LocalRef<jclass> threadClass(env, env->FindClass("java/lang/Thread"));
    if (JniBridge::clearException(env) || !threadClass) return nullptr;
    jmethodID currentThread =
        env->GetStaticMethodID(threadClass.get(), "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader =
        env->GetMethodID(threadClass.get(), "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (JniBridge::clearException(env) || currentThread == nullptr || getLoader == nullptr) return nullptr;
    LocalRef<jobject> thread(env, env->CallStaticObjectMethod(threadClass.get(), currentThread));
    if (JniBridge::clearException(env) || !thread) return nullptr;
    LocalRef<jobject> loader(env, env->CallObjectMethod(thread.get(), getLoader));
    if (JniBridge::clearException(env) || !loader) return nullptr;
    // The local references die with this function, so the loader is kept through a global one,
    // which other threads may use too.
    return env->NewGlobalRef(loader.get());
}

// Strings cross to Java as UTF-16 built from well-formed UTF-8 (malformed bytes become U+FFFD):
// JNI's own NewStringUTF expects "modified UTF-8" and is undefined for anything else.

}  // namespace

// Goes through env(), so a thread the VM does not know is attached just to delete the reference.
void deleteGlobalRef(jobject ref) {
    if (JNIEnv* env = JniBridge::env()) env->DeleteGlobalRef(ref);
}

void JniBridge::setJavaVM(JavaVM* vm) {
    JavaVM* old = g_vm.exchange(vm);
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    if (g_loader != nullptr) {
        // The reference belongs to the old VM and must be deleted through it. That works only if
        // the calling thread is attached to the old VM; otherwise the reference is merely
        // forgotten.
        if (JNIEnv* oldEnv = envOf(old)) oldEnv->DeleteGlobalRef(g_loader);
        g_loader = nullptr;
    }
    if (JNIEnv* env = envOf(vm)) g_loader = contextClassLoader(env);
}

JavaVM* JniBridge::javaVM() {
    return g_vm.load();
}

JNIEnv* JniBridge::env() {
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) return nullptr;
    // The usual path. Threads that were already attached return here and are not marked for
    // detaching.
    if (JNIEnv* env = envOf(vm)) return env;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("engine-native"), nullptr};
    void* env = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(&env, &args) != JNI_OK || env == nullptr) {
        if (!t_attachment.failureLogged)
            engine::log("[EE] JniBridge: can't attach this thread to the Java VM");
        t_attachment.failureLogged = true;
        return nullptr;
    }
    // From now on the thread's end triggers the detach in ThreadAttachment.
    t_attachment.vm = vm;
    return static_cast<JNIEnv*>(env);
}

bool JniBridge::clearException(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string JniBridge::toUtf8(JNIEnv* env, jstring text) {
    std::string out;
    if (env == nullptr || text == nullptr) return out;
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) {
        clearException(env);
        return out;
    }
    // A lower bound only, as characters outside ASCII take more than one byte.
    out.reserve(static_cast<size_t>(length));
    for (jsize k = 0; k < length; ++k) {
        uint32_t code = chars[k];
        if (code >= 0xD800 && code <= 0xDBFF && k + 1 < length && chars[k + 1] >= 0xDC00 &&
            chars[k + 1] <= 0xDFFF) {
            // Each half carries 10 bits. For D83D DE00 the halves give 0x3D and 0x200, so the code
            // is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of k skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (chars[k + 1] - 0xDC00);
            ++k;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = utf8::kReplacement;
        }
        utf8::append(out, code);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

LocalRef<jstring> JniBridge::toJava(JNIEnv* env, const std::string& text) {
    if (env == nullptr) return {};
    std::vector<jchar> units;
    // Enough for well-formed text: one to three bytes make one unit, and four bytes make two.
    units.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        // The loop has no step of its own; decode moves pos forward.
        const uint32_t code = utf8::decode(text, pos);
        if (code >= 0x10000) {
            // Reverses the joining in toUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper bits
            // 0x3D give D83D and lower ten bits 0x200 give DE00.
            units.push_back(static_cast<jchar>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(code));
        }
    }
    LocalRef<jstring> result(env, env->NewString(units.data(), static_cast<jsize>(units.size())));
    if (clearException(env)) return {};
    return result;
}

LocalRef<jclass> JniBridge::findClass(JNIEnv* env, const char* name) {
    if (env == nullptr || name == nullptr) return {};
    LocalRef<jclass> found(env, env->FindClass(name));
    // clearException stands first so that it runs whatever found holds; a failed FindClass leaves
    // an exception that would spoil the calls below.
    if (!clearException(env) && found) return found;
    found.reset();

    LocalRef<jobject> loader;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        // A local reference of our own keeps the loader usable after the lock is released, even if
        // setJavaVM deletes the global one meanwhile. The Java call below thus runs without the
        // mutex.
        if (g_loader != nullptr) loader = LocalRef<jobject>(env, env->NewLocalRef(g_loader));
    }
    if (!loader) return {};
    std::string dotted(name);
    for (char& c : dotted) {
        // loadClass takes dotted names, so com/example/Thing becomes com.example.Thing; the $ of
        // an inner class stays.
        if (c == '/') c = '.';
    }
    LocalRef<jstring> javaName = toJava(env, dotted);
    LocalRef<jclass> loaderClass(env, env->GetObjectClass(loader.get()));
    jmethodID loadClass =
        env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (clearException(env) || loadClass == nullptr || !javaName) return {};
    LocalRef<jclass> loaded(
        env, static_cast<jclass>(env->CallObjectMethod(loader.get(), loadClass, javaName.get())));
    if (clearException(env)) return {};
    return loaded;
}

}  // namespace engine

// The library's load hook: the VM that loads the library is the process's VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // The thread that loads the library is attached to the VM, so its context class loader can be
    // recorded right here.
    engine::JniBridge::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
