/*
 * Turns host requests into entries appended to m_calls through record(), and answers shareFile and
 * isConnectedInternet from values set beforehand. names() and count() read that list back, so they
 * cover the requests since the last clear().
 */
#include "platform/RecordingHost.h"

#include <algorithm>

namespace nm {

void RecordingHost::record(std::string name, std::vector<std::string> args) {
    // Appending may reallocate the vector, so references to earlier entries taken through calls()
    // must not be kept across another request.
    m_calls.push_back({std::move(name), std::move(args)});
}

void RecordingHost::showBannerAds() { record("showBannerAds"); }
void RecordingHost::hideBannerAds() { record("hideBannerAds"); }
void RecordingHost::showFullAds() { record("showFullAds"); }
void RecordingHost::quitGame() { record("quitGame"); }
void RecordingHost::shareAppLink() { record("shareAppLink"); }
void RecordingHost::share(const std::string& text) { record("share", {text}); }

void RecordingHost::callNotice(const std::string& title, const std::string& text, int number) {
    record("callNotice", {title, text, std::to_string(number)});
}

// Shares its name with the form that takes arguments but leaves args empty: one call of each makes
// count("callNotice") 2, and only args tells them apart.
void RecordingHost::callNotice() { record("callNotice"); }

void RecordingHost::showReminder(const std::string& title, const std::string& text) {
    record("showReminder", {title, text});
}

FileHandOff RecordingHost::shareFile(const std::string& path, const std::string& mimeType, const std::string& title) {
    record("shareFile", {path, mimeType, title});
    return m_handOff;
}

bool RecordingHost::isConnectedInternet() {
    record("isConnectedInternet");
    return m_connected;
}

std::vector<std::string> RecordingHost::names() const {
    std::vector<std::string> out;
    out.reserve(m_calls.size());
    for (const auto& c : m_calls) out.push_back(c.name);
    return out;
}

int RecordingHost::count(const std::string& name) const {
    // The match is exact and case-sensitive; a name never recorded gives 0.
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.name == name; }));
}

}  // namespace nm
