#include "game/app/Gateway.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/JniBridge.h"

namespace game {

using engine::GlobalRef;
using engine::JniBridge;
using engine::LocalRef;

namespace {

// The context kept by initialize(). Never destroyed: releasing a global reference at process
// exit would call into a VM that may already be gone.
std::mutex& contextMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
GlobalRef<jobject>& storedContext() {  // guarded by contextMutex()
    static auto* context = new GlobalRef<jobject>;
    return *context;
}

// A local reference to the kept context for the calling thread, so that the work after it
// runs without the lock (initialize() may replace the global one meanwhile).
LocalRef<jobject> contextForThisThread(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(contextMutex());
    if (!storedContext()) return {};
    return LocalRef<jobject>(env, env->NewLocalRef(storedContext().get()));
}

LocalRef<jclass> classOfContext(JNIEnv* env, const LocalRef<jobject>& context) {
    if (env == nullptr || !context) return {};
    return LocalRef<jclass>(env, env->GetObjectClass(context.get()));
}

// The desktop id is a keyed hash (HMAC-SHA256) of the machine id, as systemd asks of anything
// that derives an application id from it.
std::optional<std::array<unsigned char, 32>> hmacSha256(const std::string& key, const std::string& message) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
              &length) ||
        length != digest.size()) {
        return std::nullopt;  // only when libcrypto cannot allocate
    }
    return digest;
}

std::string firstLineTrimmed(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// The application's key for the keyed hash: ids of other programs on the same machine stay
// unrelated to ours.
constexpr const char* kDesktopIdKey = "com.frostvale.game/device-id/1";

}  // namespace

void Gateway::initialize(JNIEnv* env, jobject context) {
    std::lock_guard<std::mutex> lock(contextMutex());
    storedContext().reset();
    if (env != nullptr) storedContext() = GlobalRef<jobject>(env, context);
}

std::string Gateway::getDeviceId() {
    if (!JniBridge::hasJavaVM()) return desktopDeviceId(machineIdFiles());

    const std::string fallback = kFallbackDeviceId;
    JNIEnv* env = JniBridge::env();
    const LocalRef<jobject> context = env != nullptr ? contextForThisThread(env) : LocalRef<jobject>();
    const LocalRef<jclass> contextClass = classOfContext(env, context);
    if (!contextClass) {
        engine::log("[EE] Can't find class of context");
        return fallback;
    }

    jmethodID getContentResolver =
        env->GetMethodID(contextClass.get(), "getContentResolver", "()Landroid/content/ContentResolver;");
    if (JniBridge::clearException(env) || getContentResolver == nullptr) {
        engine::log("[EE] Can't find method id of \"getContentResolver\" method of context class");
        return fallback;
    }

    const LocalRef<jobject> resolver(env, env->CallObjectMethod(context.get(), getContentResolver));
    if (JniBridge::clearException(env) || !resolver) {
        engine::log("[EE] Can't get content resolver object");
        return fallback;
    }

    // A platform class: the loader of the calling code must see it (no application loader).
    const LocalRef<jclass> secure(env, env->FindClass("android/provider/Settings$Secure"));
    if (JniBridge::clearException(env) || !secure) {
        engine::log("[EE] Can't find class android.provider.Settings.Secure");
        return {};
    }

    jmethodID getString = env->GetStaticMethodID(
        secure.get(), "getString", "(Landroid/content/ContentResolver;Ljava/lang/String;)Ljava/lang/String;");
    if (JniBridge::clearException(env) || getString == nullptr) {
        engine::log(
            "[EE] Can't find method id of \"getString\" method of android.provider.Settings.Secure class");
        return fallback;
    }

    const LocalRef<jstring> name = JniBridge::toJava(env, "android_id");
    if (!name) {
        engine::log("[EE] Can't create id string \"android_id\"");
        return fallback;
    }

    const LocalRef<jstring> value(env, static_cast<jstring>(env->CallStaticObjectMethod(
                                           secure.get(), getString, resolver.get(), name.get())));
    if (JniBridge::clearException(env) || !value) {
        engine::log("[EE] Can't get \"android_id\" value");
        return fallback;
    }
    return JniBridge::toUtf8(env, value.get());
}

void Gateway::onLoad() {
    if (!JniBridge::hasJavaVM()) return;

    JNIEnv* env = JniBridge::env();
    const LocalRef<jobject> context = env != nullptr ? contextForThisThread(env) : LocalRef<jobject>();
    const LocalRef<jclass> contextClass = classOfContext(env, context);
    if (!contextClass) {
        engine::log("[EE] Can't find class of context");
        return;
    }
    jmethodID removeSplash = env->GetMethodID(contextClass.get(), "removeSplash", "()V");
    if (JniBridge::clearException(env) || removeSplash == nullptr) {
        engine::log("[EE] Can't find method id of \"removeSplash\" method of context class");
        return;
    }
    env->CallVoidMethod(context.get(), removeSplash);
    // The splash is the Java part's business; whatever it threw must not stay pending here.
    JniBridge::clearException(env);
}

std::string Gateway::desktopDeviceId(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        const std::string machineId = firstLineTrimmed(path);
        if (machineId.empty()) continue;
        static constexpr char kHex[] = "0123456789abcdef";
        const auto digest = hmacSha256(kDesktopIdKey, machineId);
        if (!digest) {
            engine::log("[EE] Can't hash the machine id; the device id is the fallback");
            return kFallbackDeviceId;
        }
        std::string id;
        for (size_t k = 0; k < 8; ++k) {
            id += kHex[(*digest)[k] >> 4];
            id += kHex[(*digest)[k] & 0x0F];
        }
        return id;
    }
    engine::log("[EE] Can't read the machine id; the device id is the fallback");
    return kFallbackDeviceId;
}

std::vector<std::string> Gateway::machineIdFiles() {
    return {"/etc/machine-id", "/var/lib/dbus/machine-id"};
}

void Gateway::resetForTests() {
    std::lock_guard<std::mutex> lock(contextMutex());
    storedContext().reset();
}

extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_Gateway_initialize(JNIEnv* env, jobject /*gateway*/,
                                                                             jobject context) {
    Gateway::initialize(env, context);
}

}  // namespace game
