#pragma once
// The one way this code makes a singleton. A class with a process-wide instance keeps it in a
// Singleton<T> and offers the usual face:
//
//   class Settings {
//   public:
//       static Settings* i() { return &engine::Singleton<Settings>::get(); }   // or a reference
//       static void resetForTests() { engine::Singleton<Settings>::resetForTests(); }
//   private:
//       Settings();
//       friend class engine::Singleton<Settings>;
//   };
//
// - Made on first use, by `new T` (T's constructor may be private: befriend Singleton<T>).
//   Making it is thread-safe, so a worker may be the first to ask (MainQueue, IoQueue).
// - Never destroyed: it lives until the process ends. Destructors that run at exit, and
//   workers that post late, still find it; nothing of it runs after the platform has closed
//   (a destructor calling into SDL after SDL_Quit). What must be closed at exit (sound, fonts,
//   the window) is closed by the entry point's shutdown scope, in order (desktop/PlatformScope.h).
// - resetForTests() destroys the instance, so the next get() makes a fresh one. For tests
//   only, on the main thread, while no other thread uses the instance. A destructor that asks
//   for its own class's instance while it runs gets the fresh one.
// - exists() says whether an instance has been made, without making one.
//
// Engine singletons return a reference from i(), the game's return a pointer (as the game's
// code is written: Sound::i()->playFx(...)); both keep the instance here.

#include <atomic>
#include <mutex>

namespace engine {

template <class T>
class Singleton {
public:
    /// The instance, made on first use.
    static T& get() {
        if (T* made = slot().load(std::memory_order_acquire)) return *made;
        std::lock_guard<std::mutex> lock(creation());
        T* made = slot().load(std::memory_order_relaxed);
        if (!made) {
            made = new T;
            slot().store(made, std::memory_order_release);
        }
        return *made;
    }

    /// True once an instance has been made (and not reset since).
    static bool exists() { return slot().load(std::memory_order_acquire) != nullptr; }

    /// Destroys the instance; the next get() makes a new one. Tests only.
    static void resetForTests() {
        T* old = slot().exchange(nullptr, std::memory_order_acq_rel);
        delete old;
    }

private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
    // One per class: a constructor may reach other singletons (never its own).
    static std::mutex& creation() {
        static std::mutex mutex;
        return mutex;
    }
};

}  // namespace engine
