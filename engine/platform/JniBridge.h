#pragma once
// The bridge to the Java VM that hosts the process on Android.
//
// It holds the process's JavaVM*, hands out the JNIEnv of the calling thread (attaching the
// thread when needed), converts strings between Java and UTF-8, and owns local and global
// references through RAII wrappers. It never requires a VM: on the desktop none is set, env()
// answers "no environment" (nullptr), and callers choose their desktop stand-ins at run time
// through hasJavaVM().
//
// Where the VM comes from: the library's JNI_OnLoad (defined in JniBridge.cpp) records the VM
// that loads it; a program that embeds a VM itself (the JNI tests) calls setJavaVM().
//
// Threads: every call may be made from any thread. A JNIEnv is valid on its own thread only,
// and local references live in that thread's current frame; global references may cross
// threads. Nothing here throws or leaves a Java exception pending on return.

#include <jni.h>

#include <string>
#include <utility>

namespace engine {

/// Owns one JNI local reference and deletes it when it goes out of scope. Move-only. Valid
/// only on the thread (and in the native frame) that made it.
template <class T>
class LocalRef {
public:
    LocalRef() = default;
    /// Takes ownership of ref (may be nullptr, then nothing is owned).
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() { reset(); }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.release()) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = other.release();
        }
        return *this;
    }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    /// Gives up ownership without deleting; the caller deletes the reference.
    T release() { return std::exchange(ref_, nullptr); }
    /// Deletes the owned reference (if any).
    void reset() {
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

/// Deletes a global reference through the calling thread's environment; does nothing when no VM
/// is set (a forgotten VM took its references with it). Used by GlobalRef.
void deleteGlobalRef(jobject ref);

/// Owns one JNI global reference and deletes it when reset or destroyed. Move-only. May be
/// used and destroyed on any thread. A GlobalRef that is destroyed at process exit would call
/// into a VM that may be gone: keep long-lived ones in storage that is never destroyed.
template <class T>
class GlobalRef {
public:
    GlobalRef() = default;
    /// Makes a new global reference to ref (the caller keeps its own reference). ref nullptr,
    /// or a VM out of memory, leaves the GlobalRef empty.
    GlobalRef(JNIEnv* env, T ref) : ref_(ref != nullptr ? static_cast<T>(env->NewGlobalRef(ref)) : nullptr) {}
    ~GlobalRef() { reset(); }
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;
    GlobalRef(GlobalRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    GlobalRef& operator=(GlobalRef&& other) noexcept {
        if (this != &other) {
            reset();
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    /// Deletes the global reference (if any); afterwards the GlobalRef is empty.
    void reset() {
        if (ref_ != nullptr) deleteGlobalRef(ref_);
        ref_ = nullptr;
    }

private:
    T ref_ = nullptr;
};

class JniBridge {
public:
    /// Records the process's VM; nullptr forgets it (call before destroying a VM). When the
    /// calling thread is attached, its context class loader is kept too, so that findClass()
    /// can reach the application's classes from threads that the VM started elsewhere.
    static void setJavaVM(JavaVM* vm);
    /// The recorded VM, or nullptr on the desktop.
    static JavaVM* javaVM();
    /// True when a VM is recorded: the Java part exists and the JNI paths are taken.
    static bool hasJavaVM() { return javaVM() != nullptr; }

    /// The JNIEnv of the calling thread. A thread the VM does not know yet is attached (as a
    /// daemon, so it never holds the VM up) and detached again when it ends. nullptr when no
    /// VM is set (silently: the desktop case) or when attaching fails (logged once per thread).
    static JNIEnv* env();

    /// True when a Java exception was pending; the exception is cleared either way, so the
    /// caller may go on making JNI calls. env may be nullptr (then false).
    static bool clearException(JNIEnv* env);

    /// The text of a Java string as UTF-8 (characters outside the basic plane are joined from
    /// their surrogate pairs; a lone surrogate becomes U+FFFD). A null string, or a VM that
    /// cannot hand out the characters, gives "". The characters are always released.
    static std::string toUtf8(JNIEnv* env, jstring text);
    /// A new Java string holding the UTF-8 text (invalid bytes become U+FFFD, so any input is
    /// safe). Empty (and any exception cleared) when the VM is out of memory.
    static LocalRef<jstring> toJava(JNIEnv* env, const std::string& utf8);

    /// The class with the JNI name ("com/example/Thing", "a/B$Inner"): FindClass first, then the
    /// context class loader kept by setJavaVM(). Empty when neither finds it; no exception is
    /// left pending. For application classes; FindClass alone suffices for the platform's.
    static LocalRef<jclass> findClass(JNIEnv* env, const char* name);
};

}  // namespace engine
