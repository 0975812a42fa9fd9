/*
 * Connects the bus to a Java VM in both directions. On load, onJniLoad stores the VM, caches the
 * String ids, installs a JniJavaSide and then runs the start function. Calls to Java go through
 * JniJavaSide, which fetches the thread's environment, converts the arguments, calls the static
 * method and clears an exception before using the result. Calls from Java enter through the
 * exported functions and fromJava, which converts the strings both ways. Every text conversion
 * depends on the shared ids from ensureStringIds.
 */
#include "app/JniBridge.h"

#include <climits>
#include <cstring>
#include <mutex>

#include "engine/Log.h"

namespace {

// JNI type signatures: two Strings in and a String out here, one String in and a boolean (Z) out
// below. They must match the Java methods exactly, or the id lookup fails.
const char* const kCallLocalStringSignature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
const char* const kContainsFunctionSignature = "(Ljava/lang/String;)Z";

JavaVM* g_vm = nullptr;

// java.lang.String, new String(byte[], String), getBytes(String) and "UTF-8", cached once.
struct StringIds {
    jclass stringClass = nullptr;  // global
    jmethodID init = nullptr;
    jmethodID getBytes = nullptr;
    jstring charset = nullptr;  // global
};
StringIds g_ids;
std::mutex g_idsMutex;
bool g_idsReady = false;

// Returns true when an exception was pending. JNI permits very few calls while one is pending, so
// this runs after each step that can throw, before the next ordinary JNI call.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Fills the cache under the lock and sets g_idsReady last. A failed lookup leaves the flag false,
// so the next conversion tries again instead of using half-filled ids.
bool ensureStringIds(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_idsMutex);
    if (g_idsReady) return true;
    jclass local = env->FindClass("java/lang/String");
    if (clearException(env) || !local) return false;
    StringIds ids;
    ids.init = env->GetMethodID(local, "<init>", "([BLjava/lang/String;)V");
    if (clearException(env)) ids.init = nullptr;
    ids.getBytes = env->GetMethodID(local, "getBytes", "(Ljava/lang/String;)[B");
    if (clearException(env)) ids.getBytes = nullptr;
    jstring name = env->NewStringUTF("UTF-8");
    if (clearException(env)) name = nullptr;
    if (ids.init && ids.getBytes && name) {
        // Local references end when the native call returns to Java and are valid on one thread
        // only. The cache outlives both limits, so it needs global references.
        ids.stringClass = static_cast<jclass>(env->NewGlobalRef(local));
        ids.charset = static_cast<jstring>(env->NewGlobalRef(name));
    }
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(local);
    if (!ids.stringClass || !ids.charset) return false;
    g_ids = ids;
    g_idsReady = true;
    return true;
}

// Builds the String through a byte array and the String constructor because NewStringUTF expects
// modified UTF-8, which encodes NUL and characters beyond U+FFFF differently. The size check is
// needed because jsize is a 32-bit signed type.
jstring bytes2jstring(JNIEnv* env, const char* data, size_t size) {
    if (!data || size > static_cast<size_t>(INT_MAX) || !ensureStringIds(env)) return nullptr;
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(size));
    if (clearException(env) || !bytes) return nullptr;
    // With size 0 the array stays empty and the constructor still runs, so empty text becomes an
    // empty Java String and not null.
    if (size)
        env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(data));
    jstring text = nullptr;
    if (!clearException(env)) {
        text = static_cast<jstring>(env->NewObject(g_ids.stringClass, g_ids.init, bytes, g_ids.charset));
        if (clearException(env)) {
            if (text) env->DeleteLocalRef(text);
            text = nullptr;
        }
    }
    env->DeleteLocalRef(bytes);
    return text;
}

// A JNIEnv belongs to one thread, so it is asked for on each use and not stored. An unattached
// thread is attached as a daemon, which does not hold up the VM's shutdown.
JNIEnv* envOf(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
            return nullptr;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return env;
}

}  // namespace

std::string jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text || !ensureStringIds(env)) return "";
    jbyteArray bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, g_ids.getBytes, g_ids.charset));
    if (clearException(env) || !bytes) {
        if (bytes) env->DeleteLocalRef(bytes);
        return "";
    }
    jsize size = env->GetArrayLength(bytes);
    // Sized from the array length, so NUL characters inside the text are kept.
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0) env->GetByteArrayRegion(bytes, 0, size, reinterpret_cast<jbyte*>(&out[0]));
    if (clearException(env)) out.clear();
    env->DeleteLocalRef(bytes);
    return out;
}

jstring chars2jstring(JNIEnv* env, const char* text) {
    if (!env || !text) return nullptr;
    return bytes2jstring(env, text, std::strlen(text));
}

jstring string2jstring(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    return bytes2jstring(env, text.data(), text.size());
}

namespace fn {

JavaVM* getJavaVM() {
    return g_vm;
}

JNIEnv* getJniEnv() {
    return envOf(g_vm);
}

// Each failure leaves the remaining ids null, and the call methods test their id first, so a
// missing class gives "" and false. The two methods are looked up independently: without
// containsFunction, callLocalString still works.
JniJavaSide::JniJavaSide(JNIEnv* env, const char* className) {
    if (!env) return;
    env->GetJavaVM(&vm_);
    ensureStringIds(env);
    jclass local = env->FindClass(className);
    if (clearException(env) || !local) {
        engine::logTag("fn", "java class %s not found", className);
        return;
    }
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!class_) return;
    callLocalString_ = env->GetStaticMethodID(class_, "callLocalString", kCallLocalStringSignature);
    if (clearException(env)) callLocalString_ = nullptr;
    containsFunction_ = env->GetStaticMethodID(class_, "containsFunction", kContainsFunctionSignature);
    if (clearException(env)) containsFunction_ = nullptr;
}

// The destroying thread may differ from the creating one, so the environment comes from the stored
// VM.
JniJavaSide::~JniJavaSide() {
    if (!class_) return;
    if (JNIEnv* env = envOf(vm_)) env->DeleteGlobalRef(class_);
}

std::string JniJavaSide::callLocalString(const std::string& name, const std::string& argument) {
    if (!callLocalString_) return "";
    JNIEnv* env = envOf(vm_);
    if (!env) return "";
    jstring jname = string2jstring(env, name);
    // Converted only if the name was, so a failed first conversion skips both the second one and
    // the Java call.
    jstring jargument = jname ? string2jstring(env, argument) : nullptr;
    std::string out;
    if (jname && jargument) {
        jobject result = env->CallStaticObjectMethod(class_, callLocalString_, jname, jargument);
        if (clearException(env)) {
            engine::logTag("fn", "java exception in callLocalString %s", name.c_str());
        } else if (result) {
            out = jstring2string(env, static_cast<jstring>(result));
        }
        // Local references are deleted by hand, because a long-running native thread may not
        // return to Java, where they would be released automatically.
        if (result) env->DeleteLocalRef(result);
    }
    if (jargument) env->DeleteLocalRef(jargument);
    if (jname) env->DeleteLocalRef(jname);
    return out;
}

bool JniJavaSide::containsFunction(const std::string& name) {
    if (!containsFunction_) return false;
    JNIEnv* env = envOf(vm_);
    if (!env) return false;
    jstring jname = string2jstring(env, name);
    if (!jname) return false;
    jboolean found = env->CallStaticBooleanMethod(class_, containsFunction_, jname);
    bool ok = true;
    if (clearException(env)) {
        engine::logTag("fn", "java exception in containsFunction %s", name.c_str());
        ok = false;
    }
    env->DeleteLocalRef(jname);
    // The value returned after an exception has no meaning, so ok must hold as well.
    return ok && found == JNI_TRUE;
}

// The order matters: the start function runs last, when the VM, the ids and the Java side are in
// place and it can already call Java. JNI_ERR makes the library load fail.
jint onJniLoad(JavaVM* vm) {
    g_vm = vm;
    JNIEnv* env = envOf(vm);
    if (!env) return JNI_ERR;
    ensureStringIds(env);
    // Lives for the process, like the bus that uses it.
    static JniJavaSide* side = nullptr;
    // A repeated call installs the same object again instead of making a second one.
    if (!side) side = new JniJavaSide(env);
    setJavaSide(side);
    runStartFunction(env);
    return JNI_VERSION_1_6;
}

}  // namespace fn

namespace {
template <class Call>
jstring fromJava(JNIEnv* env, jstring name, jstring argument, Call call) {
    try {
        // The result conversion is inside the try as well. A call queued from another thread gives
        // "", which reaches Java as an empty String; null means a failed conversion or a caught
        // exception.
        std::string result = call(jstring2string(env, name), jstring2string(env, argument));
        return string2jstring(env, result);
    } catch (...) {
        // Nothing may unwind into the Java frames.
        engine::logTag("fn", "native call failed");
        return nullptr;
    }
}
}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
    return fn::onJniLoad(vm);
}

JNIEXPORT jstring JNICALL Java_org_fun_FunctionFactory_callNative(JNIEnv* env, jobject, jstring name,
                                                                  jstring argument) {
    return fromJava(env, name, argument, fn::callNative);
}

JNIEXPORT jstring JNICALL Java_org_fun_FunctionFactory_callDelayNative(JNIEnv* env, jobject, jstring name,
                                                                       jstring argument) {
    return fromJava(env, name, argument, fn::callDelayNative);
}
}
