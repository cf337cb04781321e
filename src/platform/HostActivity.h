#pragma once
// HostActivity: what the application asks of the program that hosts it.
// Three implementations: JniHostActivity (the phone's host class, reached
// through JNI), DesktopHost (the ninemoons program), WebHost (the browser
// page) and RecordingHost (tests).
// Called on the UI thread only.
#include <string>

namespace nm {

// What became of a file handed to the host to share.
enum class FileHandOff {
    Kept,        // it stays where it was written; the caller shows that place
    Downloaded,  // it went to the browser's downloads
    Shared,      // the system's share sheet has it
};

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
    // An exported file, handed to the user the host's way: `path` where it
    // was written, its MIME type, and `title`, the name the user sees it by
    // (a download's file name, the share sheet's subject).
    virtual FileHandOff shareFile(const std::string& path, const std::string& mimeType, const std::string& title) = 0;
    // Whether the system asks apps for dark screens (the user's light or
    // dark appearance); a host that cannot tell answers light.
    virtual bool systemPrefersDark() { return false; }
};

// A host with no adverts and no phone notices (the desktop program, the
// browser page): those requests do nothing.
class HostWithoutAds : public HostActivity {
public:
    void showBannerAds() override {}
    void hideBannerAds() override {}
    void showFullAds() override {}
    void callNotice(const std::string&, const std::string&, int) override {}
    void callNotice() override {}
};

}  // namespace nm
