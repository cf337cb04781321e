// The chat against a scripted service: the rows a list reply gives, the
// polls and when they come, posting, and the hand-over to the sign-up
// screen.
#include "OnlineTestSupport.h"
#include "base/Utf8.h"
#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "screens/online/ChatLayer.h"
#include "screens/online/SignUpLayer.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"

namespace nmtest {
namespace {

using nm::ChatLayer;

class ChatLayerTest : public OnlineScreenTest {
protected:
    void open(const char* name = "Lan") {
        ASSERT_TRUE(nm::settings::setUserName(*m_store, name));
        run(ChatLayer::createScene);
    }
    // The nodes of one kind in the message list, in reply order.
    std::vector<tk::NodePtr> rowNodes(const char* kind) {
        std::vector<tk::NodePtr> out;
        auto list = drive().findByName("messages");
        if (!list) return out;
        std::function<void(const tk::NodePtr&)> walk = [&](const tk::NodePtr& node) {
            if (node->getName() == kind) out.push_back(node);
            for (const auto& child : node->getChildren()) walk(child);
        };
        walk(list);
        return out;
    }
    std::vector<std::shared_ptr<tk::Label>> rowLabels(const char* kind) {
        std::vector<std::shared_ptr<tk::Label>> out;
        for (const auto& node : rowNodes(kind)) out.push_back(std::dynamic_pointer_cast<tk::Label>(node));
        return out;
    }
    // A node's box in the list's own units.
    static tk::Rect boxOf(const tk::Node& node) {
        tk::Size size = node.getContentSize();
        tk::Vec2 anchor = node.getAnchorPoint();
        return {node.getPositionX() - anchor.x * size.width, node.getPositionY() - anchor.y * size.height,
                size.width, size.height};
    }
    static bool inside(const tk::Rect& inner, const tk::Rect& outer) {
        return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
    }
    std::vector<std::string> texts(const char* kind) {
        std::vector<std::string> out;
        for (const auto& label : rowLabels(kind)) out.push_back(label->getString());
        return out;
    }
    std::size_t polls() { return m_service.bodies(Endpoint::ChatList).size(); }
    void send(const std::string& text) {
        typeInto("message", text);
        press("send");
    }
    tk::NodePtr m_list() { return drive().findByName("messages"); }
    std::string messageBox() {
        return std::dynamic_pointer_cast<tk::EditBox>(drive().findByName("message"))->getText();
    }
};

TEST_F(ChatLayerTest, APostTheServiceDidNotTakeKeepsItsTextInTheBoxAndSaysWhy) {
    struct Case {
        long status;  // 0: the transfer failed
        std::vector<std::string> messages;
        const char* boxAfter;
    };
    const Case cases[] = {
        {200, {}, ""},
        {429, {"wChatWait"}, "Chào"},  // over the service's limit of posts a minute
        {0, {"wConnect"}, "Chào"},
        {400, {"wChatRefused"}, "Chào"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        typeInto("message", "Chào");
        press("send");
        press("send");  // one post travels at a time
        ASSERT_EQ(m_service.waiting(Endpoint::ChatPost), 1);
        m_service.answerWith(Endpoint::ChatPost, {c.status, ""});
        drive().frame();
        m_service.answerAll(Endpoint::ChatList, "0|");
        drive().frame();
        EXPECT_EQ(shownKeys(), c.messages);
        EXPECT_EQ(messageBox(), c.boxAfter);
        dismissMessages();
        ctx().messages().clearHistory();
        std::dynamic_pointer_cast<tk::EditBox>(drive().findByName("message"))->setText("");
    }
}

TEST_F(ChatLayerTest, AListReplyShowsEveryWholeMessageWithTheFirstOneLowest) {
    open("Thu");
    ASSERT_EQ(polls(), 1u);
    EXPECT_EQ(m_service.bodies(Endpoint::ChatList)[0], "4");
    EXPECT_EQ(m_service.lastTag(), "POST test1");
    reply(Endpoint::ChatList, "7|Lan|Hello|a|Mai|Hi|b|Hoa|no side text|");
    EXPECT_EQ(texts("sender"), (std::vector<std::string>{"Lan", "Mai"}));
    EXPECT_EQ(texts("text"), (std::vector<std::string>{"Hello", "Hi"}));
    EXPECT_EQ(texts("side"), (std::vector<std::string>{"a", "b"}));
    auto bubbles = rowNodes("bubble");
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_LT(boxOf(*bubbles[0]).origin.y + boxOf(*bubbles[0]).size.height, boxOf(*bubbles[1]).origin.y);
}

TEST_F(ChatLayerTest, HerOwnMessagesStandOnTheRightWithoutANameAndEveryTextStaysInItsBubble) {
    open("Lan");
    reply(Endpoint::ChatList, "7|Lan|Hello|10:02|Mai|Hi, how are you today?|10:03|");
    EXPECT_EQ(texts("sender"), (std::vector<std::string>{"Mai"}));  // hers carries no name
    auto bubbles = rowNodes("bubble");
    auto textLabels = rowLabels("text");
    auto sides = rowLabels("side");
    ASSERT_EQ(bubbles.size(), 2u);
    const float width = m_list()->getContentSize().width;
    const tk::Rect own = boxOf(*bubbles[0]), other = boxOf(*bubbles[1]);
    // Hers hangs from the right edge, theirs from the left.
    EXPECT_LT(width - (own.origin.x + own.size.width), own.origin.x);
    EXPECT_LT(other.origin.x, width - (other.origin.x + other.size.width));
    EXPECT_GT(own.origin.x, other.origin.x);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inside(boxOf(*textLabels[i]), boxOf(*bubbles[i])));
        EXPECT_TRUE(inside(boxOf(*sides[i]), boxOf(*bubbles[i])));
    }
    EXPECT_TRUE(inside(boxOf(*rowLabels("sender")[0]), other));
}

TEST_F(ChatLayerTest, TheCounterShowsTheLengthUsedAndSaysSoWhenTheMessageCannotGrow) {
    open();
    auto counter = std::dynamic_pointer_cast<tk::Label>(drive().findByName("counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->isVisibleInTree());  // nothing typed yet
    typeInto("message", "Chào");
    EXPECT_TRUE(counter->isVisibleInTree());
    EXPECT_EQ(counter->getString(), "4 / 70");  // letters, not bytes
    typeInto("message", std::string(80, 'a'));
    EXPECT_EQ(nm::utf8Length(messageBox()), 70u);
    EXPECT_EQ(counter->getString(), nm::LocalizedString(ctx(), "wChatFull"));
}

TEST_F(ChatLayerTest, AFailedListSaysSoAndAListWithoutAWholeMessageKeepsTheRows) {
    open("Thu");
    reply(Endpoint::ChatList, "7|Lan|Hello|a|Mai|Hi|b|");
    drive().advance(ChatLayer::kSlowPoll);
    reply(Endpoint::ChatList, "");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wConnect"}));
    EXPECT_EQ(texts("sender").size(), 2u);
    dismissMessages();
    drive().advance(ChatLayer::kSlowPoll);
    reply(Endpoint::ChatList, "7|Lan|Hello");
    EXPECT_EQ(texts("sender"), (std::vector<std::string>{"Lan", "Mai"}));
    EXPECT_EQ(shownKeys().size(), 1u);
}

TEST_F(ChatLayerTest, ALongMessageIsWrappedAndItsBubbleGrowsByItsLines) {
    open();
    const std::string longText =
        "Week 20 scan today and everything looks fine, thank you all so much for the tips";
    ASSERT_EQ(longText.size(), 80u);
    reply(Endpoint::ChatList, "3|An|ok|x|Mai|" + longText + "|y|Hoa|ok|z|");
    auto textLabels = rowLabels("text");
    auto bubbles = rowNodes("bubble");
    ASSERT_EQ(bubbles.size(), 3u);
    auto wrapped = textLabels[1];
    EXPECT_GE(wrapped->lineCount(), 3);
    // The long message's bubble is taller than a short one's by just the
    // lines its text has more.
    const float extra = wrapped->getContentSize().height - textLabels[0]->getContentSize().height;
    EXPECT_GT(extra, 0);
    EXPECT_FLOAT_EQ(bubbles[1]->getContentSize().height - bubbles[0]->getContentSize().height, extra);
    // And the text keeps inside it, beside the time.
    EXPECT_TRUE(inside(boxOf(*wrapped), boxOf(*bubbles[1])));
    EXPECT_LE(bubbles[1]->getContentSize().width, 0.72f * m_list()->getContentSize().width + 1);
}

TEST_F(ChatLayerTest, PollsEveryTenSecondsAndEveryThreeOnceTheUserHasPostedAndASecondPostChangesNothing) {
    open();
    EXPECT_EQ(polls(), 1u);
    drive().advance(ChatLayer::kSlowPoll);
    EXPECT_EQ(polls(), 2u);

    send("Xin chào cả nhà");
    EXPECT_EQ(m_service.bodies(Endpoint::ChatPost), (std::vector<std::string>{"4|Lan|Xin chào cả nhà"}));
    EXPECT_EQ(polls(), 3u);  // at once
    EXPECT_EQ(messageBox(), "Xin chào cả nhà");  // until the service has taken it
    EXPECT_TRUE(screenAs<ChatLayer>()->fastPolling());
    reply(Endpoint::ChatPost, "");
    EXPECT_EQ(messageBox(), "");
    EXPECT_EQ(polls(), 4u);  // and when the post is answered

    drive().advance(2);
    EXPECT_EQ(polls(), 4u);
    send("again");
    EXPECT_EQ(polls(), 5u);
    drive().advance(1);  // three seconds after the first post: the timer was not started again
    EXPECT_EQ(polls(), 6u);
    drive().advance(ChatLayer::kFastPoll);
    EXPECT_EQ(polls(), 7u);
}

TEST_F(ChatLayerTest, EnterInTheMessageBoxPostsAsTheSendButtonDoes) {
    open();
    drive().tap(*drive().findByName("message"));
    drive().type("Chào");
    drive().enter();
    EXPECT_EQ(m_service.bodies(Endpoint::ChatPost), (std::vector<std::string>{"4|Lan|Chào"}));
}

TEST_F(ChatLayerTest, AnEmptyMessageIsNotSent) {
    open();
    press("send");
    EXPECT_TRUE(m_service.bodies(Endpoint::ChatPost).empty());
    EXPECT_FALSE(screenAs<ChatLayer>()->fastPolling());
}

TEST_F(ChatLayerTest, OfflineEveryPollSaysSoInOneBoxAndNothingIsSent) {
    m_host->setConnected(false);
    open();
    drive().advance(3 * ChatLayer::kSlowPoll);
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wInter"}));  // shown once, not stacked
    dismissMessages();
    drive().advance(ChatLayer::kSlowPoll);
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wInter", "wInter"}));
    dismissMessages();
    send("hello");
    EXPECT_EQ(shownKeys().size(), 3u);
    EXPECT_EQ(m_service.sentCount(), 0u);
}

TEST_F(ChatLayerTest, WithoutAChosenNameTheChatHandsOverToTheSignUpScreen) {
    for (const char* name : {"", "dfName"}) {
        SCOPED_TRACE(name);
        open(name);
        EXPECT_NE(screenAs<nm::SignUpLayer>(), nullptr);
        EXPECT_EQ(m_service.sentCount(), 0u);
    }
}

TEST_F(ChatLayerTest, LeavingStopsThePollsAndALateReplyIsDropped) {
    storePregnancyStartedDaysAgo(28);
    open();
    press("home");
    ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
    reply(Endpoint::ChatList, "1|Lan|late|a|");
    drive().advance(3 * ChatLayer::kSlowPoll);
    EXPECT_EQ(polls(), 1u);
    EXPECT_TRUE(shownKeys().empty());
}

}  // namespace
}  // namespace nmtest
