// liborvex_jni.so: the native half of org.orvex.OrvexModule, over the C interface of liborvex.so.
//
// Every listener callback is made from inside a module call (the constructor, frame, destroy), on
// the module's thread: the bridge keeps the JNIEnv of the Java call in progress and makes the
// callbacks with it. They go through static methods of OrvexModule that catch whatever the listener
// throws, and every call into Java is followed by an exception check, so no Java exception is ever
// pending when control goes back into the module. The Java class checks the thread before it calls
// in here. Strings cross as UTF-16 (NewString / GetStringRegion) and are converted to and from the
// UTF-8 of the C interface here: JNI's own "UTF" is a modified UTF-8 that differs for NUL and for
// characters outside the basic plane.

#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "orvex.h"

namespace {

// The class and the callback methods, looked up once when the library is loaded.
struct JavaSide {
    jclass moduleClass = nullptr;
    jclass stringClass = nullptr;
    jmethodID callActivityMethod = nullptr;
    jmethodID callIosFunction = nullptr;
    jmethodID callSystemLog = nullptr;
    jmethodID callSystemToast = nullptr;
    jmethodID callVibrate = nullptr;
    jmethodID callLog = nullptr;
};
JavaSide java;

// One module and its listener.
struct Bridge {
    OrvexModule* module = nullptr;
    jobject listener = nullptr;  // a global reference
    JNIEnv* env = nullptr;       // the JNIEnv of the Java call in progress, or null between calls
};

// Sets the bridge's JNIEnv for the length of one call into the module.
class InCall {
public:
    InCall(Bridge* bridge, JNIEnv* env) : bridge(bridge), previous(bridge->env) { bridge->env = env; }
    ~InCall() { bridge->env = previous; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    Bridge* bridge;
    JNIEnv* previous;
};

Bridge* FromHandle(jlong handle) { return reinterpret_cast<Bridge*>(static_cast<intptr_t>(handle)); }

// A pending Java exception is taken off and described on standard error; true when there was one.
// The callback methods catch everything a listener throws, so this is for what they cannot catch
// themselves (no memory for a string, a failing class initialisation).
bool ClearException(JNIEnv* env, const char* where) {
    if (!env->ExceptionCheck()) return false;
    std::fprintf(stderr, "orvex_jni: a Java exception in %s (cleared):\n", where);
    env->ExceptionDescribe();  // prints and clears
    env->ExceptionClear();
    return true;
}

// UTF-8 from the C interface to a Java string (invalid sequences become U+FFFD). Null for null.
jstring ToJava(JNIEnv* env, const char* text) {
    if (!text) return nullptr;
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            more = 3;
        } else {
            out.push_back(u'\uFFFD');
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
        } else if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    jstring s = env->NewString(reinterpret_cast<const jchar*>(out.data()), static_cast<jsize>(out.size()));
    if (ClearException(env, "NewString")) return nullptr;
    return s;
}

// A Java string as UTF-8 for the C interface (unpaired surrogates become U+FFFD). Empty for null.
std::string FromJava(JNIEnv* env, jstring s) {
    std::string out;
    if (!s) return out;
    const jsize n = env->GetStringLength(s);
    std::u16string units(static_cast<size_t>(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units.data()));
    if (ClearException(env, "GetStringRegion")) return out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The callbacks of the C interface. Each runs in a local frame of its own, so that a frame with many
// callbacks does not pile up local references, and answers "not handled" when it cannot reach Java.
template <class Fn>
int WithJava(void* user, const char* where, Fn&& fn) {
    auto* bridge = static_cast<Bridge*>(user);
    JNIEnv* env = bridge->env;
    if (!env) return 1;  // outside a module call: the module makes no such call (see orvex.h)
    if (env->PushLocalFrame(8) != 0) {
        ClearException(env, "PushLocalFrame");
        return 1;
    }
    const int rc = fn(env, bridge->listener);
    ClearException(env, where);
    env->PopLocalFrame(nullptr);
    return rc;
}

int OnActivityMethod(void* user, const char* method, const char* arg) {
    return WithJava(user, "onActivityMethod", [&](JNIEnv* env, jobject listener) -> int {
        jstring m = ToJava(env, method);
        jstring a = ToJava(env, arg);
        const jint rc = env->CallStaticIntMethod(java.moduleClass, java.callActivityMethod, listener, m, a);
        return env->ExceptionCheck() ? 1 : rc;
    });
}

int OnIosFunction(void* user, const char* function, const char* arg) {
    return WithJava(user, "onIosFunction", [&](JNIEnv* env, jobject listener) -> int {
        jstring f = ToJava(env, function);
        jstring a = ToJava(env, arg);
        const jint rc = env->CallStaticIntMethod(java.moduleClass, java.callIosFunction, listener, f, a);
        return env->ExceptionCheck() ? 1 : rc;
    });
}

void OnSystemLog(void* user, const char* tag, const char* text) {
    WithJava(user, "onSystemLog", [&](JNIEnv* env, jobject listener) {
        jstring t = ToJava(env, tag);
        jstring x = ToJava(env, text);
        env->CallStaticVoidMethod(java.moduleClass, java.callSystemLog, listener, t, x);
        return 0;
    });
}

void OnSystemToast(void* user, const char* text) {
    WithJava(user, "onSystemToast", [&](JNIEnv* env, jobject listener) {
        jstring x = ToJava(env, text);
        env->CallStaticVoidMethod(java.moduleClass, java.callSystemToast, listener, x);
        return 0;
    });
}

void OnVibrate(void* user) {
    WithJava(user, "onVibrate", [&](JNIEnv* env, jobject listener) {
        env->CallStaticVoidMethod(java.moduleClass, java.callVibrate, listener);
        return 0;
    });
}

void OnEngineLog(void* user, OrvexLogLevel level, const char* text) {
    WithJava(user, "onLog", [&](JNIEnv* env, jobject listener) {
        jstring x = ToJava(env, text);
        env->CallStaticVoidMethod(java.moduleClass, java.callLog, listener, static_cast<jint>(level), x);
        return 0;
    });
}

// Null strings stay null for the C interface (an unset setting, a call without argument).
struct OptionalString {
    OptionalString(JNIEnv* env, jstring s) : set(s != nullptr), text(FromJava(env, s)) {}
    const char* get() const { return set ? text.c_str() : nullptr; }
    bool set;
    std::string text;
};

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass module = env->FindClass("org/orvex/OrvexModule");
    if (ClearException(env, "JNI_OnLoad") || !module) return JNI_ERR;
    jclass string = env->FindClass("java/lang/String");
    if (ClearException(env, "JNI_OnLoad") || !string) return JNI_ERR;
    java.moduleClass = static_cast<jclass>(env->NewGlobalRef(module));
    java.stringClass = static_cast<jclass>(env->NewGlobalRef(string));
    env->DeleteLocalRef(module);
    env->DeleteLocalRef(string);
    struct Lookup {
        jmethodID* id;
        const char* name;
        const char* signature;
    };
    const Lookup lookups[] = {
        {&java.callActivityMethod, "callActivityMethod", "(Lorg/orvex/OrvexListener;Ljava/lang/String;Ljava/lang/String;)I"},
        {&java.callIosFunction, "callIosFunction", "(Lorg/orvex/OrvexListener;Ljava/lang/String;Ljava/lang/String;)I"},
        {&java.callSystemLog, "callSystemLog", "(Lorg/orvex/OrvexListener;Ljava/lang/String;Ljava/lang/String;)V"},
        {&java.callSystemToast, "callSystemToast", "(Lorg/orvex/OrvexListener;Ljava/lang/String;)V"},
        {&java.callVibrate, "callVibrate", "(Lorg/orvex/OrvexListener;)V"},
        {&java.callLog, "callLog", "(Lorg/orvex/OrvexListener;ILjava/lang/String;)V"},
    };
    for (const Lookup& l : lookups) {
        *l.id = env->GetStaticMethodID(java.moduleClass, l.name, l.signature);
        if (ClearException(env, "JNI_OnLoad") || !*l.id) return JNI_ERR;
    }
    return JNI_VERSION_1_6;
}

JNIEXPORT jstring JNICALL Java_org_orvex_OrvexModule_nativeVersion(JNIEnv* env, jclass) { return ToJava(env, orvex_version()); }

JNIEXPORT jobjectArray JNICALL Java_org_orvex_OrvexModule_nativeSceneInfo(JNIEnv* env, jclass, jint index) {
    OrvexSceneInfo info;
    if (index < 0 || orvex_scene_info(static_cast<size_t>(index), &info) != ORVEX_OK) return nullptr;
    jobjectArray row = env->NewObjectArray(4, java.stringClass, nullptr);
    if (ClearException(env, "NewObjectArray")) return nullptr;
    const char* fields[] = {info.name, info.readyMessage, info.controllerObject, info.entryPoint};
    for (jsize i = 0; i < 4; ++i) {
        jstring s = ToJava(env, fields[i]);
        env->SetObjectArrayElement(row, i, s);
        if (ClearException(env, "SetObjectArrayElement")) return nullptr;
        env->DeleteLocalRef(s);
    }
    return row;
}

JNIEXPORT jstring JNICALL Java_org_orvex_OrvexModule_nativeContractName(JNIEnv* env, jclass, jint list, jint index) {
    if (index < 0) return nullptr;
    return ToJava(env, orvex_contract_name(static_cast<OrvexContractList>(list), static_cast<size_t>(index)));
}

JNIEXPORT jlong JNICALL Java_org_orvex_OrvexModule_nativeCreate(JNIEnv* env, jclass, jstring cacheDir, jstring persistentDir,
                                                                jstring configFile, jstring resourceDir, jstring caFile, jint platform,
                                                                jint screenWidth, jint screenHeight, jint orientation, jlong randomSeed,
                                                                jobject listener, jintArray result) {
    const OptionalString cache(env, cacheDir), persistent(env, persistentDir), config(env, configFile), resources(env, resourceDir),
        ca(env, caFile);
    auto* bridge = new Bridge();
    bridge->listener = env->NewGlobalRef(listener);

    OrvexSettings s;
    orvex_default_settings(&s);
    s.cacheDir = cache.get();
    s.persistentDir = persistent.get();
    s.configFile = config.get();
    s.resourceDir = resources.get();
    s.caFile = ca.get();
    s.platform = static_cast<OrvexPlatform>(platform);
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
    s.orientation = static_cast<OrvexOrientation>(orientation);
    s.randomSeed = static_cast<uint64_t>(randomSeed);
    s.user = bridge;
    s.activityMethod = OnActivityMethod;
    s.iosFunction = OnIosFunction;
    s.systemLog = OnSystemLog;
    s.systemToast = OnSystemToast;
    s.vibrate = OnVibrate;
    s.engineLog = OnEngineLog;

    OrvexResult rc;
    {
        InCall call(bridge, env);
        rc = orvex_create(&s, &bridge->module);
    }
    const jint code = static_cast<jint>(rc);
    env->SetIntArrayRegion(result, 0, 1, &code);
    ClearException(env, "SetIntArrayRegion");
    if (rc != ORVEX_OK) {
        env->DeleteGlobalRef(bridge->listener);
        delete bridge;
        return 0;
    }
    return static_cast<jlong>(reinterpret_cast<intptr_t>(bridge));
}

JNIEXPORT void JNICALL Java_org_orvex_OrvexModule_nativeDestroy(JNIEnv* env, jclass, jlong handle) {
    Bridge* bridge = FromHandle(handle);
    {
        InCall call(bridge, env);
        orvex_destroy(bridge->module);
    }
    env->DeleteGlobalRef(bridge->listener);
    delete bridge;
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeSendMessage(JNIEnv* env, jclass, jlong handle, jstring object, jstring method,
                                                                    jstring arg) {
    Bridge* bridge = FromHandle(handle);
    const OptionalString o(env, object), m(env, method), a(env, arg);
    InCall call(bridge, env);
    return orvex_send_message(bridge->module, o.get(), m.get(), a.get());
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeTouch(JNIEnv* env, jclass, jlong handle, jint fingerId, jint phase, jfloat x,
                                                              jfloat y) {
    Bridge* bridge = FromHandle(handle);
    InCall call(bridge, env);
    return orvex_touch(bridge->module, fingerId, static_cast<OrvexTouchPhase>(phase), x, y);
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeFrame(JNIEnv* env, jclass, jlong handle, jdouble deltaSeconds) {
    Bridge* bridge = FromHandle(handle);
    InCall call(bridge, env);
    return orvex_frame(bridge->module, deltaSeconds);
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeSetOrientation(JNIEnv* env, jclass, jlong handle, jint orientation) {
    Bridge* bridge = FromHandle(handle);
    InCall call(bridge, env);
    return orvex_set_orientation(bridge->module, static_cast<OrvexOrientation>(orientation));
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeSetScreenSize(JNIEnv* env, jclass, jlong handle, jint width, jint height) {
    Bridge* bridge = FromHandle(handle);
    InCall call(bridge, env);
    return orvex_set_screen_size(bridge->module, width, height);
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativeSetPlatform(JNIEnv* env, jclass, jlong handle, jint platform) {
    Bridge* bridge = FromHandle(handle);
    InCall call(bridge, env);
    return orvex_set_platform(bridge->module, static_cast<OrvexPlatform>(platform));
}

JNIEXPORT jint JNICALL Java_org_orvex_OrvexModule_nativePendingRequests(JNIEnv*, jclass, jlong handle) {
    return orvex_pending_requests(FromHandle(handle)->module);
}

JNIEXPORT jlong JNICALL Java_org_orvex_OrvexModule_nativeFrameCount(JNIEnv*, jclass, jlong handle) {
    return orvex_frame_count(FromHandle(handle)->module);
}

JNIEXPORT jdouble JNICALL Java_org_orvex_OrvexModule_nativeTime(JNIEnv*, jclass, jlong handle) {
    return orvex_time(FromHandle(handle)->module);
}

JNIEXPORT jfloatArray JNICALL Java_org_orvex_OrvexModule_nativeUiElementCenter(JNIEnv* env, jclass, jlong handle, jstring nameOrPath) {
    Bridge* bridge = FromHandle(handle);
    const std::string name = FromJava(env, nameOrPath);
    float xy[2] = {0, 0};
    {
        InCall call(bridge, env);
        if (orvex_ui_element_center(bridge->module, name.c_str(), &xy[0], &xy[1]) != ORVEX_OK) return nullptr;
    }
    jfloatArray out = env->NewFloatArray(2);
    if (ClearException(env, "NewFloatArray")) return nullptr;
    env->SetFloatArrayRegion(out, 0, 2, xy);
    if (ClearException(env, "SetFloatArrayRegion")) return nullptr;
    return out;
}

JNIEXPORT jstring JNICALL Java_org_orvex_OrvexModule_nativeDumpUi(JNIEnv* env, jclass, jlong handle) {
    Bridge* bridge = FromHandle(handle);
    char* text = nullptr;
    {
        InCall call(bridge, env);
        text = orvex_dump_ui(bridge->module);
    }
    jstring out = ToJava(env, text);
    orvex_free_string(text);
    return out;
}

}  // extern "C"
