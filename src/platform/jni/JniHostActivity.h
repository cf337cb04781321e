#pragma once
// JniHostActivity: the phone's host, reached through JNI.
//
// Every operation calls one static method of the host class, found by name on
// each call (the host may load it late), with these exact names and
// signatures:
//
//   showBannerAds        showAdPopup            ()V
//   hideBannerAds        hideAdPopup            ()V
//   showFullAds          showFullAds            ()V
//   quitGame             showStartAppBackpress  ()V
//   shareAppLink         share                  ()V
//   share(text)          postOnFacebook         (Ljava/lang/String;)V
//   callNotice(t, x, n)  notifyUser             (Ljava/lang/String;Ljava/lang/String;I)V
//   callNotice()         notifyUser             ()V
//   isConnectedInternet  getConnectivityStatus  ()Z
//   showReminder(t, x)   showReminder           (Ljava/lang/String;Ljava/lang/String;)V
//   shareFile(p, m, t)   shareFile              (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
//   systemPrefersDark    getUiMode              ()I   (Configuration.uiMode)
//
//   ctx.platform().install(
//       std::make_unique<nm::JniHostActivity>(vm, "org/ninemoons/app/HostActivity"));
//
// Failures never reach the caller: when the class or the method is missing,
// or the Java method throws, the exception is cleared and the operation does
// nothing; isConnectedInternet then answers true, so that a request is still
// attempted, systemPrefersDark answers light, and shareFile answers Kept, so that the caller shows where the
// file is instead. Texts are UTF-8; they reach Java intact, including characters
// outside the Basic Multilingual Plane (ill-formed bytes become U+FFFD).
// Every local reference an operation creates is released before it returns.
//
// Threading: meant for the UI thread, which the host has attached to the JVM.
// A thread that is not attached is attached for the length of the call and
// detached again.
#include <jni.h>

#include <string>

#include "platform/HostActivity.h"

namespace nm {

class JniHostActivity : public HostActivity {
public:
    // `vm` is borrowed and must outlive this object; `className` is the JNI
    // name of the host class, with slashes ("org/ninemoons/app/HostActivity").
    JniHostActivity(JavaVM* vm, std::string className);

    void showBannerAds() override;
    void hideBannerAds() override;
    void showFullAds() override;
    void quitGame() override;
    void shareAppLink() override;
    void share(const std::string& text) override;
    void callNotice(const std::string& title, const std::string& text, int number) override;
    void callNotice() override;
    bool isConnectedInternet() override;
    void showReminder(const std::string& title, const std::string& text) override;
    // Shared once the Java method returned without throwing.
    FileHandOff shareFile(const std::string& path, const std::string& mimeType, const std::string& title) override;
    // Dark when uiMode's night bits (UI_MODE_NIGHT_MASK) say UI_MODE_NIGHT_YES.
    bool systemPrefersDark() override;

    const std::string& className() const { return m_className; }

private:
    void callVoid(const char* method);

    JavaVM* m_vm;
    std::string m_className;
};

}  // namespace nm
