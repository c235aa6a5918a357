#pragma once
// The game's own bridge to the app's Java part.
//
// The Java class com.frostvale.game.Gateway hands the library the Android context once the
// activity exists (its native initialize, below). From then on the game can read the device's
// id (sent with every sign-in and registration) and tell the Java part that the first
// interactive screen has loaded, so that it removes its splash screen.
//
// With a Java VM (engine::JniBridge::hasJavaVM()) every call goes through the JNI environment
// of the calling thread. Without one (the desktop), the desktop stand-ins answer: a stable id
// derived from the machine id, and an onLoad() that does nothing.
//
// Threads: initialize() may run on the Java UI thread while the game's calls run on its main
// thread; the stored context is guarded. Nothing here throws; every JNI failure is logged and
// turned into the fallback result.
//
// Native entry point: Java_com_frostvale_game_Gateway_initialize, the instance method
// `native void initialize(android.content.Context)` of com.frostvale.game.Gateway.

#include <jni.h>

#include <string>
#include <vector>

namespace game {

class Gateway {
public:
    /// The device id given when Android cannot be asked (fifteen zeros).
    static constexpr const char* kFallbackDeviceId = "000000000000000";

    /// Keeps a global reference to context, releasing the one kept before (if any). A null
    /// context leaves none kept. Called by the native initialize on the thread Java calls from.
    static void initialize(JNIEnv* env, jobject context);

    /// With a VM: the Android secure setting "android_id", read through the kept context's
    /// content resolver. Each failure logs its "[EE] ..." line and gives kFallbackDeviceId,
    /// except a missing android.provider.Settings$Secure class, which gives "". Without a VM:
    /// desktopDeviceId() of the system's machine-id files.
    static std::string getDeviceId();

    /// With a VM: calls the kept context's removeSplash() ("()V"); logs "[EE] Can't find class
    /// of context" when no context is kept, or the missing-method line. Without a VM: nothing.
    static void onLoad();

    /// The desktop's device id: 16 lower-case hex digits, a keyed SHA-256 of the first
    /// non-empty file among machineIdFiles (its first line, trimmed). The machine id itself is
    /// never passed on, as it must not leave the machine in the clear. The hash is
    /// libcrypto's HMAC-SHA256. No readable file (or no hash, which only a failed allocation
    /// inside libcrypto gives): one "[EE]" line and kFallbackDeviceId.
    static std::string desktopDeviceId(const std::vector<std::string>& machineIdFiles);
    /// The files desktopDeviceId() reads on this system, in order.
    static std::vector<std::string> machineIdFiles();

    /// For tests: releases the kept context, as before the first initialize().
    static void resetForTests();
};

}  // namespace game
