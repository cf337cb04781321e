#include "screens/online/ChatLayer.h"

#include <algorithm>

#include "model/Settings.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "screens/online/ServiceHeader.h"
#include "screens/online/ServiceLink.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/ScrollView.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kPollTimer[] = "resetData";
constexpr float kNameSize = 45;
constexpr float kTextSize = 38;
constexpr float kSideSize = 25;
constexpr std::uint8_t kSideOpacity = 90;
constexpr float kRowLeft = 30;
constexpr int kFirstRowY = 70;
constexpr int kRowGap = 70;
constexpr float kListFoot = 100;  // room above the last row
// The side text keeps clear of the list's scroll bar, and the message text
// of the side text.
constexpr float kSideMargin = 24;
constexpr float kGap = 16;

std::shared_ptr<tk::Label> rowLabel(const std::string& text, float size, tk::Vec2 anchor) {
    auto label = tk::Label::createWithTTF(text, theme::font::kUi, size);
    label->setColor(theme::kText);
    label->setAnchorPoint(anchor);
    return label;
}

}  // namespace

bool ChatLayer::init() {
    if (!Layer::init()) return false;
    return initScreen({ScreenId::Chat, "img/bg2.jpg", true, AdScreen::Chat});
}

void ChatLayer::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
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
    m_list->setPosition(0, 0.45f * H);
    m_list->setContentSize({W, 0.6f * H});
    m_list->setInnerContainerSize({W, 0.7f * H});
    m_content->addChild(m_list);

    m_header = addServiceHeader(*m_content, m_frame.size, kChatHeader,
                                [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })
                   .layer;
    AddPassLA();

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
    m_messageBox = tk::EditBox::create(boxSize, "img/textBG.png");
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

    if (auto send = MyMenuItemSprite::create("img/bt/btChat.png",
                                             [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
        send->setTag(kSend);
        send->setName("send");
        send->setPosition(0.85f * W, 0.8f * send->getContentSize().height);
        menu->addChild(send, 5);
    }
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
    for (net::ChatMessage& message : list.messages) {
        m_senders.push_back(std::move(message.sender));
        m_texts.push_back(std::move(message.text));
        m_sides.push_back(std::move(message.side));
    }
    TextToSv();
}

void ChatLayer::callback2(const nm::HttpReply& reply, const std::string& text) {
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

    int y = kFirstRowY;
    for (std::size_t i = 0; i < m_senders.size(); ++i) {
        auto name = rowLabel(m_senders[i] + ": ", kNameSize, {0, 0.5f});
        name->setName("sender");
        m_list->addChild(name, 2);

        std::string wrapped = FastCode::AddBreakLine(m_texts[i], kWrapBytes);
        int lines = FastCode::CountStr(wrapped, "\n");
        auto text = rowLabel(wrapped, kTextSize, {0, 1});
        text->setName("text");
        m_list->addChild(text, 2);

        auto side = rowLabel(m_sides[i], kSideSize, {0, 0.5f});
        side->setName("side");
        side->setOpacity(kSideOpacity);
        m_list->addChild(side, 2);

        tk::Size nameSize = name->getContentSize();
        float textX = float(int(nameSize.width * 1.1f + kRowLeft));
        float sideX = W - side->getContentSize().width - kSideMargin;
        // After a long name, or with wide letters, the wrapped text would run
        // under the side text or off the screen: then the text is wrapped
        // to the room there is instead, and the row grows by the lines it
        // really has.
        float room = sideX - kGap - textX;
        if (room > 0 && text->getContentSize().width > room) {
            text->setString(m_texts[i]);
            text->setMaxLineWidth(room);
            lines = std::max(lines, text->lineCount() - 1);
        }
        y = y + kRowGap + int(0.7f * nameSize.height * float(lines));
        name->setPosition(kRowLeft, float(y));
        text->setPosition(textX, float(y) + 0.4f * nameSize.height);
        side->setPosition(sideX, float(y));
    }
    m_list->setInnerContainerSize({m_list->getInnerContainerSize().width, float(y) + kListFoot});
    m_list->jumpToBottom();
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
    const std::string text = m_messageBox->getText();
    if (text.empty() || m_postInFlight) return;
    if (!isOnline(ctx())) return;
    m_postInFlight = true;
    keep(postToService(ctx(), net::Endpoint::ChatPost, net::chatPostBody(settings::chatSenderName(store()), text),
                       [this, text](const nm::HttpReply& reply) { callback2(reply, text); }));
    getDayEvents();
    if (!m_fastPolling) {
        unschedule(kPollTimer);
        schedule([this](float elapsed) { resetData(elapsed); }, kFastPoll, kPollTimer);
        m_fastPolling = true;
    }
}

}  // namespace nm
