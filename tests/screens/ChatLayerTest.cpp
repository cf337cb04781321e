// The chat against a scripted service: the rows a list reply gives, the
// polls and when they come, posting, and the hand-over to the sign-up
// screen.
#include "OnlineTestSupport.h"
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
    // The labels of one kind in the message list, in reply order.
    std::vector<std::shared_ptr<tk::Label>> rowLabels(const char* kind) {
        std::vector<std::shared_ptr<tk::Label>> out;
        auto list = drive().findByName("messages");
        if (!list) return out;
        std::function<void(const tk::NodePtr&)> walk = [&](const tk::NodePtr& node) {
            if (node->getName() == kind) out.push_back(std::dynamic_pointer_cast<tk::Label>(node));
            for (const auto& child : node->getChildren()) walk(child);
        };
        walk(list);
        return out;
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
    open();
    ASSERT_EQ(polls(), 1u);
    EXPECT_EQ(m_service.bodies(Endpoint::ChatList)[0], "4");
    EXPECT_EQ(m_service.lastTag(), "POST test1");
    reply(Endpoint::ChatList, "7|Lan|Hello|a|Mai|Hi|b|Hoa|no side text|");
    EXPECT_EQ(texts("sender"), (std::vector<std::string>{"Lan: ", "Mai: "}));
    EXPECT_EQ(texts("text"), (std::vector<std::string>{"Hello", "Hi"}));
    EXPECT_EQ(texts("side"), (std::vector<std::string>{"a", "b"}));
    auto senders = rowLabels("sender");
    EXPECT_LT(senders[0]->getPositionY(), senders[1]->getPositionY());
}

TEST_F(ChatLayerTest, AFailedListSaysSoAndAListWithoutAWholeMessageKeepsTheRows) {
    open();
    reply(Endpoint::ChatList, "7|Lan|Hello|a|Mai|Hi|b|");
    drive().advance(ChatLayer::kSlowPoll);
    reply(Endpoint::ChatList, "");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wConnect"}));
    EXPECT_EQ(texts("sender").size(), 2u);
    dismissMessages();
    drive().advance(ChatLayer::kSlowPoll);
    reply(Endpoint::ChatList, "7|Lan|Hello");
    EXPECT_EQ(texts("sender"), (std::vector<std::string>{"Lan: ", "Mai: "}));
    EXPECT_EQ(shownKeys().size(), 1u);
}

TEST_F(ChatLayerTest, ALongMessageIsWrappedAndItsRowGrowsByItsLines) {
    open();
    const std::string longText =
        "Week 20 scan today and everything looks fine, thank you all so much for the tips";
    ASSERT_EQ(longText.size(), 80u);
    reply(Endpoint::ChatList, "3|An|ok|x|Mai|" + longText + "|y|Hoa|ok|z|");
    auto senders = rowLabels("sender");
    auto wrapped = rowLabels("text")[1];
    ASSERT_EQ(senders.size(), 3u);
    int lines = nm::FastCode::CountStr(wrapped->getString(), "\n");
    EXPECT_GE(lines, 2);
    float nameHeight = senders[1]->getContentSize().height;
    float shortRow = senders[2]->getPositionY() - senders[1]->getPositionY();
    float longRow = senders[1]->getPositionY() - senders[0]->getPositionY();
    EXPECT_EQ(shortRow, 70);
    EXPECT_EQ(longRow, 70 + int(0.7f * nameHeight * float(lines)));
    // The text keeps clear of the side text beside it.
    auto side = rowLabels("side")[1];
    EXPECT_LT(drive().centreOf(*wrapped).x + wrapped->getContentSize().width / 2,
              side->getPositionX());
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
