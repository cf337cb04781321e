#include "platform/jni/JniHostActivity.h"

#include <tuple>

#include "platform/jni/Utf16.h"

namespace nm {
namespace {

// Clears a pending exception; true when there was one. Every JNI call that can
// throw is followed by this, both because the next JNI call must not run with
// an exception pending and because the host's failures are not ours to raise.
bool cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The JNIEnv of the calling thread for one operation. A thread that the JVM
// does not know yet is attached here and detached again when the operation
// ends, so that it does not exit attached.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : m_vm(vm) {
        if (!vm) return;
        void* env = nullptr;
        jint rc = vm->GetEnv(&env, JNI_VERSION_1_6);
        if (rc == JNI_OK) {
            m_env = static_cast<JNIEnv*>(env);
        } else if (rc == JNI_EDETACHED && vm->AttachCurrentThread(&env, nullptr) == JNI_OK) {
            m_env = static_cast<JNIEnv*>(env);
            m_attached = true;
        }
    }
    ~ThreadEnv() {
        if (m_attached) m_vm->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const { return m_env; }

private:
    JavaVM* m_vm;
    JNIEnv* m_env = nullptr;
    bool m_attached = false;
};

// A local frame that frees, on leaving the operation, every local reference
// made inside it: the class, the strings and any exception object.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : m_env(env) {
        m_pushed = env->PushLocalFrame(capacity) == JNI_OK;
        if (!m_pushed) cleared(env);
    }
    ~LocalFrame() {
        if (m_pushed) m_env->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

    bool ok() const { return m_pushed; }

private:
    JNIEnv* m_env;
    bool m_pushed = false;
};

// The class and static method for one call, or nothing when either is missing.
struct Target {
    jclass cls = nullptr;
    jmethodID method = nullptr;
    explicit operator bool() const { return method != nullptr; }
};

Target findTarget(JNIEnv* env, const std::string& className, const char* name, const char* sig) {
    Target t;
    t.cls = env->FindClass(className.c_str());
    if (cleared(env) || !t.cls) return {};
    t.method = env->GetStaticMethodID(t.cls, name, sig);
    if (cleared(env) || !t.method) return {};
    return t;
}

// Null (with nothing pending) when the string cannot be made.
jstring newString(JNIEnv* env, const std::string& utf8) {
    const std::u16string text = utf16FromUtf8(utf8);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                               static_cast<jsize>(text.size()));
    if (cleared(env)) return nullptr;
    return s;
}

// Room for the class, three strings and a thrown exception, with a margin.
constexpr jint kFrameCapacity = 8;

// An argument as Java takes it: a text as a new string (null when it cannot
// be made), a number as an int.
jstring javaValue(JNIEnv* env, const std::string& text) { return newString(env, text); }
jint javaValue(JNIEnv*, int number) { return static_cast<jint>(number); }
bool made(jstring text) { return text != nullptr; }
bool made(jint) { return true; }

// One call of a static void method of the host's class on the calling
// thread; nothing happens when the method, the class or an argument cannot
// be had, and whatever the host throws is cleared.
template <typename... Args>
void callStaticVoid(JavaVM* vm, const std::string& className, const char* method, const char* signature,
                    const Args&... args) {
    ThreadEnv env(vm);
    if (!env.get()) return;
    LocalFrame frame(env.get(), kFrameCapacity);
    if (!frame.ok()) return;
    Target t = findTarget(env.get(), className, method, signature);
    if (!t) return;
    // Braces make the arguments in their order, as the host sees them.
    std::tuple<decltype(javaValue(env.get(), args))...> values{javaValue(env.get(), args)...};
    if (!std::apply([](auto... value) { return (made(value) && ...); }, values)) return;
    std::apply([&](auto... value) { env.get()->CallStaticVoidMethod(t.cls, t.method, value...); }, values);
    cleared(env.get());
}

}  // namespace

JniHostActivity::JniHostActivity(JavaVM* vm, std::string className)
    : m_vm(vm), m_className(std::move(className)) {}

void JniHostActivity::callVoid(const char* method) { callStaticVoid(m_vm, m_className, method, "()V"); }

void JniHostActivity::showBannerAds() { callVoid("showAdPopup"); }
void JniHostActivity::hideBannerAds() { callVoid("hideAdPopup"); }
void JniHostActivity::showFullAds() { callVoid("showFullAds"); }
void JniHostActivity::quitGame() { callVoid("showStartAppBackpress"); }
void JniHostActivity::shareAppLink() { callVoid("share"); }
void JniHostActivity::callNotice() { callVoid("notifyUser"); }

void JniHostActivity::share(const std::string& text) {
    callStaticVoid(m_vm, m_className, "postOnFacebook", "(Ljava/lang/String;)V", text);
}

void JniHostActivity::callNotice(const std::string& title, const std::string& text, int number) {
    callStaticVoid(m_vm, m_className, "notifyUser", "(Ljava/lang/String;Ljava/lang/String;I)V", title, text,
                   number);
}

void JniHostActivity::showReminder(const std::string& title, const std::string& text) {
    callStaticVoid(m_vm, m_className, "showReminder", "(Ljava/lang/String;Ljava/lang/String;)V", title, text);
}

FileHandOff JniHostActivity::shareFile(const std::string& path, const std::string& mimeType,
                                       const std::string& title) {
    ThreadEnv env(m_vm);
    if (!env.get()) return FileHandOff::Kept;
    LocalFrame frame(env.get(), kFrameCapacity);
    if (!frame.ok()) return FileHandOff::Kept;
    Target t = findTarget(env.get(), m_className, "shareFile",
                          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!t) return FileHandOff::Kept;
    jstring jpath = newString(env.get(), path);
    if (!jpath) return FileHandOff::Kept;
    jstring jmime = newString(env.get(), mimeType);
    if (!jmime) return FileHandOff::Kept;
    jstring jtitle = newString(env.get(), title);
    if (!jtitle) return FileHandOff::Kept;
    env.get()->CallStaticVoidMethod(t.cls, t.method, jpath, jmime, jtitle);
    return cleared(env.get()) ? FileHandOff::Kept : FileHandOff::Shared;
}

bool JniHostActivity::isConnectedInternet() {
    ThreadEnv env(m_vm);
    if (!env.get()) return true;
    LocalFrame frame(env.get(), kFrameCapacity);
    if (!frame.ok()) return true;
    Target t = findTarget(env.get(), m_className, "getConnectivityStatus", "()Z");
    if (!t) return true;
    jboolean online = env.get()->CallStaticBooleanMethod(t.cls, t.method);
    // A host that failed to answer is treated like one that lacks the method.
    if (cleared(env.get())) return true;
    return online == JNI_TRUE;
}

bool JniHostActivity::systemPrefersDark() {
    // android.content.res.Configuration's constants.
    constexpr jint kNightMask = 0x30, kNightYes = 0x20;
    ThreadEnv env(m_vm);
    if (!env.get()) return false;
    LocalFrame frame(env.get(), kFrameCapacity);
    if (!frame.ok()) return false;
    Target t = findTarget(env.get(), m_className, "getUiMode", "()I");
    if (!t) return false;
    jint mode = env.get()->CallStaticIntMethod(t.cls, t.method);
    if (cleared(env.get())) return false;
    return (mode & kNightMask) == kNightYes;
}

}  // namespace nm
