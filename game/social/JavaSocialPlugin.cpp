/*
 * Forwards the plug-in interface to static methods of a Java class through JNI and hands Java's
 * later answers to a C++ listener. Outgoing calls pass through callStatic(), which looks up class
 * and method each time, runs a small lambda with the type-specific JNI call and turns a Java
 * exception into a C++ one. Results of login, permission and API requests do not come back as
 * return values: Java delivers them through the exported functions at the end, which find their
 * receiver in one file-level pointer set by setListener().
 */
#include "game/social/JavaSocialPlugin.h"

#include <jni.h>

#include "engine/platform/JniBridge.h"

namespace game {

using engine::JniBridge;
using engine::LocalRef;

namespace {

// The exported functions receive no C++ object, so the listener is kept where they can reach it.
// It is not owned: nothing here deletes it.
SocialListener* g_listener = nullptr;  // main thread only

// The pending Java exception's text, cleared; "" when none is pending.
std::string takeException(JNIEnv* env) {
    const LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    if (!thrown) return "";
    // JNI allows very few calls while an exception is pending, so it is cleared before the lookups
    // below. The reference taken above keeps the throwable usable afterwards.
    env->ExceptionClear();
    const LocalRef<jclass> throwable(env, env->GetObjectClass(thrown.get()));
    jmethodID toString = env->GetMethodID(throwable.get(), "toString", "()Ljava/lang/String;");
    if (toString == nullptr) {
        // A failed method lookup raises a Java exception of its own, which must not stay pending
        // either.
        env->ExceptionClear();
        return "Java exception";
    }
    const LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
    // toString() is Java code and can throw in turn; a fixed text then stands in, so that the
    // caller still sees a failure.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "Java exception";
    }
    return JniBridge::toUtf8(env, text.get());
}

// One static call of the Java class: finds it, runs `call` with the method, and turns a pending
// exception into SocialPluginError.
template <class Call>
auto callStatic(const char* name, const char* signature, Call call) {
    JNIEnv* env = JniBridge::env();
    if (env == nullptr) throw SocialPluginError("No Java environment");
    const LocalRef<jclass> plugin = JniBridge::findClass(env, JavaSocialPlugin::kJavaClass);
    if (!plugin) throw SocialPluginError(std::string("Can't find class ") + JavaSocialPlugin::kJavaClass);
    // The signature is a JNI descriptor and must match the Java method exactly: "()Z" takes
    // nothing and returns a boolean, "()V" returns nothing.
    jmethodID method = env->GetStaticMethodID(plugin.get(), name, signature);
    if (method == nullptr) {
        // The failed lookup leaves a Java exception pending; it is replaced by a message naming
        // the method, such as "Can't find method SocialPlugin.getUserID".
        env->ExceptionClear();
        throw SocialPluginError(std::string("Can't find method SocialPlugin.") + name);
    }
    // The lambda returns normally even when Java threw; its result is then discarded by the throw
    // below.
    auto result = call(env, plugin.get(), method);
    const std::string failure = takeException(env);
    if (!failure.empty()) throw SocialPluginError(failure);
    return result;
}

std::string callString(const char* name) {
    return callStatic(name, "()Ljava/lang/String;", [](JNIEnv* env, jclass plugin, jmethodID method) {
        const LocalRef<jstring> text(env, static_cast<jstring>(env->CallStaticObjectMethod(plugin, method)));
        // Converting the text would mean more JNI calls, so it is skipped while an exception is
        // pending. The empty string is only a filler, as callStatic() checks for the exception
        // next.
        return env->ExceptionCheck() ? std::string() : JniBridge::toUtf8(env, text.get());
    });
}

void callVoid(const char* name) {
    callStatic(name, "()V", [](JNIEnv* env, jclass plugin, jmethodID method) {
        env->CallStaticVoidMethod(plugin, method);
        // callStatic() keeps the lambda's result in a variable, which cannot be void, so a dummy
        // value is returned.
        return 0;
    });
}

LocalRef<jobjectArray> toJavaArray(JNIEnv* env, const std::vector<std::string>& texts) {
    const LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    // The array is created at full length with null elements, which the loop then fills in order.
    LocalRef<jobjectArray> array(
        env, env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass.get(), nullptr));
    if (!array) throw SocialPluginError("Out of Java memory");
    for (size_t k = 0; k < texts.size(); ++k) {
        const LocalRef<jstring> text = JniBridge::toJava(env, texts[k]);
        // The Java array holds its own reference to the element, so the local one is needed only
        // for this pass.
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(k), text.get());
    }
    return array;
}

std::vector<std::string> fromJavaArray(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> texts;
    // A null array from Java counts as an empty list; GetArrayLength must not be given null.
    if (array == nullptr) return texts;
    const jsize count = env->GetArrayLength(array);
    for (jsize k = 0; k < count; ++k) {
        const LocalRef<jstring> text(env, static_cast<jstring>(env->GetObjectArrayElement(array, k)));
        texts.push_back(JniBridge::toUtf8(env, text.get()));
    }
    return texts;
}

}  // namespace

JavaSocialPlugin::~JavaSocialPlugin() {
    // An answer that Java delivers after this finds no listener and is dropped.
    g_listener = nullptr;
}

void JavaSocialPlugin::init() {
    callVoid("init");
}

void JavaSocialPlugin::setListener(SocialListener* listener) {
    g_listener = listener;
}

SocialListener* JavaSocialPlugin::listener() {
    return g_listener;
}

bool JavaSocialPlugin::isLoggedIn() {
    return callStatic("isLoggedIn", "()Z", [](JNIEnv* env, jclass plugin, jmethodID method) {
        return env->CallStaticBooleanMethod(plugin, method) == JNI_TRUE;
    });
}

void JavaSocialPlugin::login() {
    // Only starts the login; the outcome arrives later through onLoginResult.
    callVoid("login");
}

std::vector<std::string> JavaSocialPlugin::getPermissionList() {
    return callStatic(
        "getPermissionList", "()[Ljava/lang/String;", [](JNIEnv* env, jclass plugin, jmethodID method) {
            const LocalRef<jobjectArray> list(
                env, static_cast<jobjectArray>(env->CallStaticObjectMethod(plugin, method)));
            return env->ExceptionCheck() ? std::vector<std::string>() : fromJavaArray(env, list.get());
        });
}

void JavaSocialPlugin::requestReadPermissions(const std::vector<std::string>& permissions) {
    callStatic("requestReadPermissions", "([Ljava/lang/String;)V",
               [&permissions](JNIEnv* env, jclass plugin, jmethodID method) {
                   // The array is built inside the lambda because it needs the JNIEnv that
                   // callStatic() obtains. Capturing by reference is enough, as the lambda runs
                   // before callStatic() returns.
                   const LocalRef<jobjectArray> names = toJavaArray(env, permissions);
                   env->CallStaticVoidMethod(plugin, method, names.get());
                   return 0;
               });
}

// The parameters go to Java as one array of keys and values, alternating, in key order.
void JavaSocialPlugin::api(const std::string& path, const std::string& method,
                           const std::map<std::string, std::string>& params, const std::string& tag) {
    // Twice as long as the map: {"b": "2", "a": "1"} becomes a, 1, b, 2, because std::map iterates
    // in key order.
    std::vector<std::string> keysAndValues;
    for (const auto& [key, value] : params) {
        keysAndValues.push_back(key);
        keysAndValues.push_back(value);
    }
    callStatic("api", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;)V",
               [&](JNIEnv* env, jclass plugin, jmethodID call) {
                   const LocalRef<jstring> javaPath = JniBridge::toJava(env, path);
                   const LocalRef<jstring> javaMethod = JniBridge::toJava(env, method);
                   const LocalRef<jobjectArray> javaParams = toJavaArray(env, keysAndValues);
                   const LocalRef<jstring> javaTag = JniBridge::toJava(env, tag);
                   // The arguments follow the order in the descriptor: path, verb, parameters,
                   // tag. JNI does not check them against it.
                   env->CallStaticVoidMethod(plugin, call, javaPath.get(), javaMethod.get(), javaParams.get(),
                                             javaTag.get());
                   return 0;
               });
}

std::string JavaSocialPlugin::getUserID() {
    return callString("getUserID");
}

std::string JavaSocialPlugin::getAccessToken() {
    return callString("getAccessToken");
}

// JNI finds this function by its name, which spells the Java package, class and native method;
// extern "C" keeps C++ from mangling it. Renaming either side breaks the link. The jclass
// parameter means that Java declares the method static.
extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_SocialPlugin_onLoginResult(JNIEnv* env, jclass,
                                                                                     jboolean ok,
                                                                                     jstring message) {
    // The listener runs directly on the calling thread, with no hand-over, so Java has to call
    // this on the main thread.
    if (SocialListener* listener = JavaSocialPlugin::listener()) {
        listener->onLogin(ok == JNI_TRUE, JniBridge::toUtf8(env, message));
    }
}

extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_SocialPlugin_onPermissionResult(JNIEnv* env, jclass,
                                                                                          jboolean ok,
                                                                                          jstring message) {
    if (SocialListener* listener = JavaSocialPlugin::listener()) {
        // The listener may call back into Java before this returns: Facebook sends its Graph query
        // from here.
        listener->onPermission(ok == JNI_TRUE, JniBridge::toUtf8(env, message));
    }
}

extern "C" JNIEXPORT void JNICALL Java_com_frostvale_game_SocialPlugin_onApiResult(JNIEnv* env, jclass,
                                                                                   jstring tag,
                                                                                   jstring json) {
    // The tag is the one given to api(), passed on so that a listener can tell its requests apart.
    if (SocialListener* listener = JavaSocialPlugin::listener()) {
        listener->onAPI(JniBridge::toUtf8(env, tag), JniBridge::toUtf8(env, json));
    }
}

}  // namespace game
