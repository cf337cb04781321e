#pragma once
// ChatLayer: the shared chat room. The screen shows the messages of the
// service's last non-empty list reply (the first message of the reply lowest,
// the list opened at its bottom), asks for the list again every 10 s, and
// every 3 s once the user has posted in this visit; each post also asks at
// once and again when the post's reply arrives. Without a chosen name
// ("kUserName" empty or the placeholder "dfName") it hands over to the
// sign-up screen as soon as its entry has finished.
//
// Offline, each poll and each post says "wInter" (one box, never a stack of
// them); a failed list transfer says "wConnect"; the rows on screen stay in
// both cases. A post keeps its text in the box until the service has taken
// it: a refusal for posting too often says "wChatWait", any other refusal
// "wChatRefused", a failed transfer "wConnect", and she can send it again.
// One post travels at a time. The timers stop with the screen, and its
// transfers end with it: no reply reaches a screen that has been left.
//
// Threading: UI thread only; replies arrive on it.
#include <memory>
#include <string>
#include <vector>

#include "ui/LayoutFrame.h"
#include "context/Screen.h"

namespace tk {
class EditBox;
class Label;
class Layer;
class ScrollView;
}  // namespace tk

namespace nm {

class ChatLayer : public ScreenOf<ChatLayer, "ChatLayer"> {
public:
    enum Tag { kSend = 0, kHome = 1 };
    static constexpr int kMaxMessageLength = 70;
    // Poll intervals, in seconds: before and after the first post of a visit.
    static constexpr float kSlowPoll = 10;
    static constexpr float kFastPoll = 3;
    // Message texts wrap at this many bytes (AddBreakLine), or at the
    // bubble's width where that comes first.
    static constexpr int kWrapBytes = 35;
    // The statuses of a post taken, and of one refused for coming too often.
    static constexpr long kAccepted = 200;
    static constexpr long kTooMany = 429;

    bool init() override;

    void onEnterTransitionDidFinish() override;
    // The slide-out menu, the message list, the header and the input row,
    // then a first poll and the slow timer. Runs once.
    void addControlFirst() override;
    // The input row: the message box and the send button.
    void AddPassLA();
    // One poll: asks for the list when connected, else says "wInter".
    void getDayEvents();
    // The poll timer's callback.
    void resetData(float elapsed);
    // The list reply: "wConnect" when empty, else the messages are laid out.
    void callback(const std::string& reply);
    // The post's reply, for the posted text: the box is emptied when the
    // service took it, else she is told why; then one more poll.
    void callback2(const nm::HttpReply& reply, const std::string& text);
    // Lays out the parsed messages, replacing the rows; no message keeps the
    // rows on screen.
    void TextToSv();
    void onButtonTouch(int tag);

    bool fastPolling() const { return m_fastPolling; }

private:
    void post();
    // The counter above the box: how many of the characters a message may
    // hold are used, or that the message is as long as it can be.
    void showLength();

    bool m_built = false;
    bool m_fastPolling = false;
    bool m_postInFlight = false;
    LayoutFrame m_frame;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::ScrollView> m_list;
    std::shared_ptr<tk::Layer> m_header;
    std::shared_ptr<tk::Layer> m_inputLayer;
    std::shared_ptr<tk::EditBox> m_messageBox;
    std::shared_ptr<tk::Label> m_counter;
    // One entry per message of the last reply, in reply order; emptied by
    // each layout.
    std::vector<std::string> m_senders;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_sides;
};

}  // namespace nm
