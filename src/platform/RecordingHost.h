#pragma once
// RecordingHost: a HostActivity for tests that keeps every call it receives,
// in order, so a test can check which host requests a screen made (the advert
// rule, share, leaving) and with which arguments.
//
//   auto host = std::make_unique<nm::RecordingHost>();
//   auto* rec = host.get();
//   ctx.platform().install(std::move(host));
//   ... drive a screen ...
//   EXPECT_EQ(rec->names(), (std::vector<std::string>{"hideBannerAds", "showFullAds"}));
//
// Threading: UI thread only, like every host.
#include <string>
#include <vector>

#include "platform/HostActivity.h"

namespace nm {

class RecordingHost : public HostActivity {
public:
    struct Call {
        std::string name;               // the HostActivity operation, e.g. "callNotice"
        std::vector<std::string> args;  // each argument as text; numbers in decimal
        bool operator==(const Call&) const = default;
    };

    void showBannerAds() override;
    void hideBannerAds() override;
    void showFullAds() override;
    void quitGame() override;
    void shareAppLink() override;
    void share(const std::string& text) override;
    void callNotice(const std::string& title, const std::string& text, int number) override;
    void callNotice() override;
    bool isConnectedInternet() override;  // recorded too; answers connectedAnswer()
    void showReminder(const std::string& title, const std::string& text) override;
    FileHandOff shareFile(const std::string& path, const std::string& mimeType, const std::string& title) override;
    // Answers setPrefersDark(); not recorded, since every screen asks it as
    // it is built and the calls a test reads back are what screens request.
    bool systemPrefersDark() override { return m_prefersDark; }

    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<std::string> names() const;     // the names of calls(), in order
    int count(const std::string& name) const;  // how many calls had that name
    void clear() { m_calls.clear(); }           // forgets the calls, keeps the answer

    void setConnected(bool online) { m_connected = online; }
    bool connectedAnswer() const { return m_connected; }
    // What shareFile answers (Kept until set).
    void setHandOff(FileHandOff answer) { m_handOff = answer; }
    // What systemPrefersDark answers (light until set).
    void setPrefersDark(bool dark) { m_prefersDark = dark; }

private:
    void record(std::string name, std::vector<std::string> args = {});

    std::vector<Call> m_calls;
    bool m_connected = true;
    FileHandOff m_handOff = FileHandOff::Kept;
    bool m_prefersDark = false;
};

}  // namespace nm
