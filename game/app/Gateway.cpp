#include "game/app/Gateway.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>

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

// SHA-256 (FIPS 180-4) and HMAC (RFC 2104): the desktop id is a keyed hash of the machine id,
// as systemd asks of anything that derives an application id from it.
class Sha256 {
public:
    void update(const std::string& data) {
        for (char c : data) {
            block_[used_++] = static_cast<uint8_t>(c);
            ++length_;
            if (used_ == 64) compress();
        }
    }
    std::array<uint8_t, 32> finish() {
        const uint64_t bits = length_ * 8;
        block_[used_++] = 0x80;
        if (used_ > 56) {
            while (used_ < 64) block_[used_++] = 0;
            compress();
        }
        while (used_ < 56) block_[used_++] = 0;
        for (int k = 7; k >= 0; --k) block_[used_++] = static_cast<uint8_t>(bits >> (8 * k));
        compress();
        std::array<uint8_t, 32> digest{};
        for (size_t k = 0; k < 32; ++k) digest[k] = static_cast<uint8_t>(state_[k / 4] >> (24 - 8 * (k % 4)));
        return digest;
    }

private:
    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void compress() {
        static constexpr uint32_t kRound[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int t = 0; t < 16; ++t) {
            w[t] = (uint32_t{block_[4 * t]} << 24) | (uint32_t{block_[4 * t + 1]} << 16) |
                   (uint32_t{block_[4 * t + 2]} << 8) | uint32_t{block_[4 * t + 3]};
        }
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
        for (int t = 0; t < 64; ++t) {
            const uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
        state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
        used_ = 0;
    }

    uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block_[64] = {};
    size_t used_ = 0;
    uint64_t length_ = 0;
};

std::array<uint8_t, 32> hmacSha256(const std::string& key, const std::string& message) {
    // Keys here are short constants; a key longer than a block would first be hashed.
    std::string inner(64, '\x36'), outer(64, '\x5c');
    for (size_t k = 0; k < key.size() && k < 64; ++k) {
        inner[k] = static_cast<char>(inner[k] ^ key[k]);
        outer[k] = static_cast<char>(outer[k] ^ key[k]);
    }
    Sha256 innerHash;
    innerHash.update(inner);
    innerHash.update(message);
    const auto innerDigest = innerHash.finish();
    Sha256 outerHash;
    outerHash.update(outer);
    outerHash.update(std::string(innerDigest.begin(), innerDigest.end()));
    return outerHash.finish();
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
        std::string id;
        for (size_t k = 0; k < 8; ++k) {
            id += kHex[digest[k] >> 4];
            id += kHex[digest[k] & 0x0F];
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
