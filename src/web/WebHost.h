#pragma once
// WebHost: the host activity of the browser build. Adverts do nothing;
// sharing uses the Web Share sheet where the browser has one and copies the
// link otherwise (and says so); leaving does nothing (the browser's own
// gestures close a tab); connectivity is navigator.onLine, which follows the
// online and offline events; a reminder is a system notification when the
// user has allowed the page to show them, and nothing otherwise (the page
// never asks on its own: a prompt nobody expects is refused); an exported
// file is downloaded (WebDownload.cpp), the report's text form as the PDF
// that the page's report module draws from it. The system prefers dark
// screens when prefers-color-scheme says so; the page reports its changes.
#include <string>

#include "platform/HostActivity.h"

namespace nm {
class AppContext;
}

namespace nm::web {

class WebHost : public HostWithoutAds {
public:
    explicit WebHost(AppContext& ctx) : m_ctx(ctx) {}

    void quitGame() override {}
    void shareAppLink() override;
    void share(const std::string& text) override;
    bool isConnectedInternet() override;
    bool systemPrefersDark() override;
    void showReminder(const std::string& title, const std::string& text) override;
    FileHandOff shareFile(const std::string& path, const std::string& mimeType, const std::string& title) override;

private:
    AppContext& m_ctx;
};

}  // namespace nm::web
