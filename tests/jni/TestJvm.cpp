#include "TestJvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace nm::test {
namespace {

std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}

std::string& output() {
    static std::string s;
    return s;
}

// The JVM prints through this hook instead of to the terminal; we keep a copy
// and pass it on so that a failing run still shows what the JVM said.
jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n > 0) {
        std::lock_guard<std::mutex> lock(outputMutex());
        output().append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
    }
    int written = std::vfprintf(stream, format, again);
    va_end(again);
    return written;
}

JavaVM* startJvm() {
    std::string classPath = std::string("-Djava.class.path=") + NM_JNI_TEST_CLASSES;
    JavaVMOption options[4] = {};
    options[0].optionString = classPath.data();
    options[1].optionString = const_cast<char*>("-Xrs");
    options[2].optionString = const_cast<char*>("-Xcheck:jni");
    options[3].optionString = const_cast<char*>("vfprintf");
    options[3].extraInfo = reinterpret_cast<void*>(&captureOutput);

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot start the test JVM\n");
        std::abort();
    }
    return vm;
}

// Stops the test on a JNI failure of the test's own code, which would
// otherwise show up as a confusing mismatch further on.
void mustNotThrow(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    std::fprintf(stderr, "test JNI step failed: %s\n", what);
    std::abort();
}

// `signature` is "(Z)V" or "(I)V"; `value` is passed as the one argument.
void callHostSetter(const char* name, const char* signature, jint value) {
    JNIEnv* env = jniEnv();
    env->PushLocalFrame(4);
    jclass cls = env->FindClass(kHostClass);
    mustNotThrow(env, kHostClass);
    jmethodID m = env->GetStaticMethodID(cls, name, signature);
    mustNotThrow(env, name);
    if (signature[1] == 'Z') env->CallStaticVoidMethod(cls, m, value ? JNI_TRUE : JNI_FALSE);
    else env->CallStaticVoidMethod(cls, m, value);
    mustNotThrow(env, name);
    env->PopLocalFrame(nullptr);
}

std::u16string toU16(JNIEnv* env, jstring s) {
    const jsize n = env->GetStringLength(s);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(out.data()));
    mustNotThrow(env, "GetStringRegion");
    return out;
}

}  // namespace

JavaVM* jvm() {
    static JavaVM* vm = startJvm();
    return vm;
}

JNIEnv* jniEnv() {
    void* env = nullptr;
    if (jvm()->GetEnv(&env, JNI_VERSION_1_8) != JNI_OK) {
        std::fprintf(stderr, "the calling thread is not attached to the test JVM\n");
        std::abort();
    }
    return static_cast<JNIEnv*>(env);
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(outputMutex());
    return output();
}

std::vector<JavaCall> drainHostCalls() {
    JNIEnv* env = jniEnv();
    std::vector<JavaCall> calls;
    env->PushLocalFrame(4);
    jclass cls = env->FindClass(kHostClass);
    mustNotThrow(env, kHostClass);
    jmethodID drain = env->GetStaticMethodID(cls, "drain", "()[[Ljava/lang/String;");
    mustNotThrow(env, "drain");
    auto all = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, drain));
    mustNotThrow(env, "drain()");
    const jsize count = env->GetArrayLength(all);
    for (jsize i = 0; i < count; ++i) {
        env->PushLocalFrame(4);
        auto call = static_cast<jobjectArray>(env->GetObjectArrayElement(all, i));
        mustNotThrow(env, "calls[i]");
        JavaCall parts;
        const jsize n = env->GetArrayLength(call);
        for (jsize k = 0; k < n; ++k) {
            auto part = static_cast<jstring>(env->GetObjectArrayElement(call, k));
            mustNotThrow(env, "calls[i][k]");
            parts.push_back(toU16(env, part));
            env->DeleteLocalRef(part);
        }
        calls.push_back(std::move(parts));
        env->PopLocalFrame(nullptr);
    }
    env->PopLocalFrame(nullptr);
    return calls;
}

void setHostConnected(bool online) { callHostSetter("setConnected", "(Z)V", online); }
void setHostThrowing(bool on) { callHostSetter("setThrowing", "(Z)V", on); }
void setHostUiMode(int mode) { callHostSetter("setUiMode", "(I)V", mode); }

}  // namespace nm::test
