#pragma once
// HostActivity: what the application asks of the program that hosts it.
// Three implementations: JniHostActivity (the phone's host class, reached
// through JNI), DesktopHost (the ninemoons program) and RecordingHost (tests).
// Called on the UI thread only.
#include <string>

namespace nm {

class HostActivity {
public:
    virtual ~HostActivity() = default;

    virtual void showBannerAds() = 0;
    virtual void hideBannerAds() = 0;
    virtual void showFullAds() = 0;
    virtual void quitGame() = 0;             // the host handles the user leaving
    virtual void shareAppLink() = 0;         // share the application's own link
    virtual void share(const std::string& text) = 0;
    virtual void callNotice(const std::string& title, const std::string& text, int number) = 0;
    virtual void callNotice() = 0;           // the no-argument notice
    virtual bool isConnectedInternet() = 0;  // true when online
    // A reminder that is due now, as the system's own notification where
    // the host can show one (title and text in the current language).
    virtual void showReminder(const std::string& title, const std::string& text) = 0;
};

}  // namespace nm
