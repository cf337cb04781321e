/*
 * Runs the chat screen as a loop of polls around one message box. A poll posts a list request
 * whose reply is parsed into three parallel vectors, which TextToSv turns into bubbles and then
 * empties for the next reply. Posting shares that path: the send item and Enter both come through
 * onButtonTouch to post(), which sends the text, polls at once and changes the timer to the faster
 * interval, and callback2 settles the box and polls again. The order of building matters: m_frame
 * and m_header must be set before AddPassLA, and the whole interface before the first poll.
 */
#include "screens/online/ChatLayer.h"

#include <algorithm>

#include "base/Utf8.h"
#include "model/Settings.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "screens/online/ServiceHeader.h"
#include "screens/online/ServiceLink.h"
#include "toolkit/CustomDraw.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/ScrollView.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// Both poll intervals are scheduled under this one name, so that post() can stop the slow timer
// before it starts the fast one.
constexpr char kPollTimer[] = "resetData";
constexpr float kNameSize = 36;
constexpr float kTextSize = 38;
constexpr float kSideSize = 28;
constexpr float kCounterSize = 30;
// Bubbles: her own on the right, everyone else's on the left with the
// sender's name on top, each at most kBubbleShare of the width so that the
// two sides stay apart at a glance.
constexpr float kRowLeft = 30;
constexpr float kRowRight = 30;
// On a frame 1000 wide a bubble is at most 720 wide, which leaves 720 - 2 * 22 = 676 for its text.
constexpr float kBubbleShare = 0.72f;
constexpr float kBubblePad = 22;
constexpr float kBubbleRadius = 26;
constexpr float kLineGap = 6;
constexpr int kFirstRowY = 70;
constexpr int kRowGap = 24;
constexpr float kListFoot = 100;  // room above the last row

std::shared_ptr<tk::Label> rowLabel(AppContext& ctx, const std::string& text, float size, tk::Vec2 anchor, tk::Color3B colour) {
    auto label = tk::Label::createWithTTF(ctx, text, theme::font::kUi, size);
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    return label;
}

std::shared_ptr<tk::CustomDraw> bubble(tk::Size size, tk::Color3B fill) {
    // Size and colour are captured by value, because the drawing runs after this function has
    // returned.
    auto node = tk::CustomDraw::create([size, fill](tk::DrawContext& dc) {
        dc.filledRoundedRect({0, 0, size.width, size.height}, kBubbleRadius, {fill.r, fill.g, fill.b, 255});
    });
    node->setContentSize(size);
    node->setName("bubble");
    return node;
}

}  // namespace

bool ChatLayer::init() {
    if (!Layer::init()) return false;
    return initScreen({ScreenId::Chat, "img/bg2.jpg", true, AdScreen::Chat});
}

void ChatLayer::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    // Entering again must not build a second set of nodes and timers. The sign-up branch below
    // leaves m_built false, so a later entry checks the name afresh.
    if (m_built) return;
    if (!settings::hasUserName(store())) {
        goTo(ScreenId::SignUp);
        return;
    }
    addControlFirst();
}

void ChatLayer::addControlFirst() {
    m_built = true;
    const tk::Size visible = m_visibleSize;
    addChild(ctx().fastCode().GetMnLayer(visible), 5);

    m_frame = LayoutFrame::forVisible(visible);
    m_content = m_frame.makeLayer();
    m_content->setName("content");
    addChild(m_content, 1);
    const float W = m_frame.size.width, H = m_frame.size.height;

    m_list = tk::ScrollView::create();
    m_list->setName("messages");
    m_list->setTouchEnabled(true);
    m_list->setBounceEnabled(true);
    m_list->setAnchorPoint({0, 0.5f});
    // Centred at 0.45 H and 0.6 H tall, the list spans 0.15 H to 0.75 H, which keeps it above the
    // input box, whose top is at 0.12 H.
    m_list->setPosition(0, 0.45f * H);
    m_list->setContentSize({W, 0.6f * H});
    m_list->setInnerContainerSize({W, 0.7f * H});
    m_content->addChild(m_list);

    m_header = addServiceHeader(ctx(), *m_content, m_frame.size, kChatHeader,
                                [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })
                   .layer;
    AddPassLA();

    // The first request goes out now, so that she need not look at an empty list until the timer's
    // first tick.
    getDayEvents();
    schedule([this](float elapsed) { resetData(elapsed); }, kSlowPoll, kPollTimer);
}

void ChatLayer::AddPassLA() {
    const float W = m_frame.size.width, H = m_frame.size.height;
    m_inputLayer = tk::Layer::create();
    m_inputLayer->setName("input");
    m_inputLayer->setContentSize(m_frame.size);
    // Inside the header, which hangs below the top: back at the origin.
    m_inputLayer->setPosition(0, -m_header->getPositionY());
    m_header->addChild(m_inputLayer, 3);

    auto menu = tk::Menu::create();
    menu->setPosition(0, 0);
    m_inputLayer->addChild(menu, 5);

    const tk::Size boxSize{0.7f * W, 0.12f * H};
    m_messageBox = tk::EditBox::create(ctx(), boxSize, "img/textBG.png");
    m_messageBox->setName("message");
    m_messageBox->setFont(theme::font::kUi, 40);
    m_messageBox->setFontColor(theme::kText);
    m_messageBox->setInputMode(tk::InputMode::Any);
    m_messageBox->setMaxLength(kMaxMessageLength);
    // Its lower-left corner at the layer's origin.
    m_messageBox->setPosition(boxSize.width / 2, boxSize.height / 2);
    m_inputLayer->addChild(m_messageBox);
    // Enter posts, as the send button does.
    m_messageBox->onReturn = [this](tk::EditBox&) { onButtonTouch(kSend); };

    // How much of a message's length is used, and a plain line once it is
    // all used: the box stops taking letters there without a word.
    m_counter = rowLabel(ctx(), "", kCounterSize, {0, 0}, theme::kQuiet);
    m_counter->setName("counter");
    m_counter->setMaxLineWidth(W - kRowLeft);
    m_counter->setPosition(0, boxSize.height + kLineGap);
    m_inputLayer->addChild(m_counter, 4);
    m_messageBox->onTextChanged = [this](tk::EditBox&) { showLength(); };
    // Sets the counter's first state: with nothing typed it is hidden.
    showLength();

    // Without the button's picture there is no send item, and Enter remains the way to post.
    if (auto send = MyMenuItemSprite::create(ctx(), "img/bt/btChat.png",
                                             [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
        send->setTag(kSend);
        send->setName("send");
        // 0.85 W is the middle of the strip the box leaves free, from 0.7 W to W.
        send->setPosition(0.85f * W, 0.8f * send->getContentSize().height);
        menu->addChild(send, 5);
    }
}

void ChatLayer::showLength() {
    const std::size_t used = utf8Length(m_messageBox->getText());
    // With a limit of 70, 69 used shows "69 / 70" in the quiet colour, and 70 shows the full line
    // in the alert colour.
    const bool full = used >= std::size_t(kMaxMessageLength);
    std::string text = full ? LocalizedString(ctx(), "wChatFull")
                            : std::to_string(used) + " / " + std::to_string(kMaxMessageLength);
    m_counter->setString(text);
    m_counter->setColor(full ? theme::kAlert : theme::kQuiet);
    m_counter->setVisible(used > 0);
}

void ChatLayer::getDayEvents() {
    if (!isOnline(ctx())) return;
    keep(postToService(ctx(), net::Endpoint::ChatList, net::chatListBody(),
                       [this](const nm::HttpReply& reply) { callback(reply.body); },
                       std::string(net::kChatListTag)));
}

void ChatLayer::resetData(float) { getDayEvents(); }

void ChatLayer::callback(const std::string& reply) {
    net::ChatListReply list = net::parseChatListReply(reply);
    if (list.failed) {
        showServiceMessage(ctx(), "wConnect");
        return;
    }
    // The same index in the three vectors is one message, so the three pushes must stay together.
    for (net::ChatMessage& message : list.messages) {
        m_senders.push_back(std::move(message.sender));
        m_texts.push_back(std::move(message.text));
        m_sides.push_back(std::move(message.side));
    }
    TextToSv();
}

void ChatLayer::callback2(const nm::HttpReply& reply, const std::string& text) {
    // Cleared whatever the outcome, since post() ignores her while it is set and a refused text
    // could not be sent again.
    m_postInFlight = false;
    if (reply.status == kAccepted) {
        // Posted: the box is emptied, unless she has begun another line.
        if (m_messageBox->getText() == text) m_messageBox->setText("");
    } else {
        // The text stays in the box for her to send again.
        showServiceMessage(ctx(), reply.failed()                ? "wConnect"
                                  : reply.status == kTooMany    ? "wChatWait"
                                                                : "wChatRefused");
    }
    getDayEvents();
}

void ChatLayer::TextToSv() {
    if (m_senders.empty()) return;
    const float W = m_frame.size.width;
    tk::Node& rows = m_list->getInnerContainer();
    rows.removeAllChildren();
    const std::string me = settings::chatSenderName(store());
    const float innerMax = kBubbleShare * W - 2 * kBubblePad;

    // The first message of the reply lowest, each later one above it.
    int y = kFirstRowY;
    for (std::size_t i = 0; i < m_senders.size(); ++i) {
        // Her own messages are known by the sender's name, compared with the same chatSenderName
        // that post() sends.
        const bool own = m_senders[i] == me;
        std::shared_ptr<tk::Label> name;
        if (!own) {
            name = rowLabel(ctx(), m_senders[i], kNameSize, {0, 1}, theme::kChatName);
            name->setName("sender");
            m_list->addChild(name, 2);
        }
        auto text = rowLabel(ctx(), FastCode::AddBreakLine(m_texts[i], kWrapBytes), kTextSize, {0, 1}, theme::kText);
        text->setName("text");
        m_list->addChild(text, 2);
        // Wide letters can make a line of kWrapBytes wider than the bubble:
        // then the text is wrapped to the bubble instead.
        if (text->getContentSize().width > innerMax) {
            // Starts again from the text as received: the breaks put in for kWrapBytes would
            // otherwise stay and split the newly wrapped lines.
            text->setString(m_texts[i]);
            text->setMaxLineWidth(innerMax);
        }
        auto side = rowLabel(ctx(), m_sides[i], kSideSize, {1, 0}, theme::kQuiet);
        side->setName("side");
        m_list->addChild(side, 2);

        const float nameH = name ? name->getContentSize().height + kLineGap : 0;
        const tk::Size textSize = text->getContentSize(), sideSize = side->getContentSize();
        float inner = std::max(textSize.width, sideSize.width);
        if (name) inner = std::max(inner, name->getContentSize().width);
        // The height adds up the padding, name, text and side line. With a name 40 tall, a text of
        // 90 and a side line of 30 it is 46 + 90 + 6 + 30 + 44 = 216. An own message has no name
        // and nameH is 0.
        const tk::Size box{std::min(inner, innerMax) + 2 * kBubblePad,
                           nameH + textSize.height + kLineGap + sideSize.height + 2 * kBubblePad};
        const float left = own ? W - kRowRight - box.width : kRowLeft;
        const float top = float(y) + box.height;

        auto back = bubble(box, own ? theme::kBubbleOwn : theme::kBubbleOther);
        back->setPosition(left, float(y));
        m_list->addChild(back, 1);
        if (name) name->setPosition(left + kBubblePad, top - kBubblePad);
        text->setPosition(left + kBubblePad, top - kBubblePad - nameH);
        side->setPosition(left + box.width - kBubblePad, float(y) + kBubblePad);
        // A first bubble 216 tall stands from 70 to 286, so the next starts at 310. The cast drops
        // any fraction, which makes a gap at most one unit smaller.
        y = int(top) + kRowGap;
    }
    // The height must be set before the jump, which depends on how far the content reaches.
    m_list->setInnerContainerSize({m_list->getInnerContainerSize().width, float(y) + kListFoot});
    m_list->jumpToBottom();
    // Replies are appended to these vectors, so anything left here would be laid out again with
    // the next one.
    m_senders.clear();
    m_texts.clear();
    m_sides.clear();
}

void ChatLayer::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kSend: post(); break;
        case kHome:
            advert(AdScreen::Chat, AdMoment::HomeButton);
            goTo(ScreenId::Home);
            break;
        default: break;
    }
}

void ChatLayer::post() {
    // A copy, also held by the reply's callback, so that callback2 can tell whether the box still
    // holds what was sent.
    const std::string text = m_messageBox->getText();
    if (text.empty() || m_postInFlight) return;
    // Checked before the flag is set: an attempt made offline sends nothing, so no reply would
    // come to clear it.
    if (!isOnline(ctx())) return;
    m_postInFlight = true;
    keep(postToService(ctx(), net::Endpoint::ChatPost, net::chatPostBody(settings::chatSenderName(store()), text),
                       [this, text](const nm::HttpReply& reply) { callback2(reply, text); }));
    getDayEvents();
    // Done once per screen, as restarting the timer at each post would keep putting off its next
    // tick.
    if (!m_fastPolling) {
        unschedule(kPollTimer);
        schedule([this](float elapsed) { resetData(elapsed); }, kFastPoll, kPollTimer);
        m_fastPolling = true;
    }
}

}  // namespace nm
