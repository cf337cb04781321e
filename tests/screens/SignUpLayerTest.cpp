// The chat sign-up screen: the name it stores and where it leads.
#include "OnlineTestSupport.h"
#include "model/Settings.h"
#include "screens/online/ChatLayer.h"
#include "screens/online/SignUpLayer.h"
#include "toolkit/EditBox.h"

namespace nmtest {
namespace {

// Starts each test on the sign-up screen, puts a name in its box and continues by the button or
// the Enter key, then checks the stored name, the messages shown and the screen now running. A
// refused name must leave no kUserName in the store and the sign-up screen in place.
class SignUpLayerTest : public OnlineScreenTest {
protected:
    void SetUp() override { run(nm::SignUpLayer::createScene); }
};

TEST_F(SignUpLayerTest, ContinueStoresTheNameAndOpensTheChatWhichStaysOpen) {
    typeInto("name", "An");
    press("continue");
    EXPECT_EQ(nm::settings::userName(*m_store), "An");
    // The name is checked at once, but the new screen only after a frame has run.
    drive().frame();
    ASSERT_NE(screenAs<nm::ChatLayer>(), nullptr);
    EXPECT_EQ(m_service.bodies(Endpoint::ChatList).size(), 1u);  // the chat's first poll
}

TEST_F(SignUpLayerTest, EnterInTheNameBoxContinuesAsTheButtonDoes) {
    drive().tap(*drive().findByName("name"));
    drive().type("An");
    drive().enter();
    EXPECT_EQ(nm::settings::userName(*m_store), "An");
    drive().frame();
    EXPECT_NE(screenAs<nm::ChatLayer>(), nullptr);
}

TEST_F(SignUpLayerTest, AnEmptyNameIsAskedForAndTheScreenStays) {
    press("continue");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wsup"}));
    EXPECT_FALSE(m_store->contains("kUserName"));
    EXPECT_NE(screenAs<nm::SignUpLayer>(), nullptr);
}

TEST_F(SignUpLayerTest, ANameWithACharacterTheRequestsReserveIsRefusedWithAClearMessage) {
    for (const char* name : {"Lan,Mai", "Lan|Mai", ","}) {
        SCOPED_TRACE(name);
        auto box = std::dynamic_pointer_cast<tk::EditBox>(drive().findByName("name"));
        box->setText(name);
        press("continue");
        ASSERT_EQ(drive().messages().size(), 1u);
        EXPECT_EQ(drive().messages()[0].text, nm::LocalizedString(ctx(), "wNameChars"));
        EXPECT_FALSE(m_store->contains("kUserName"));
        EXPECT_NE(screenAs<nm::SignUpLayer>(), nullptr);
        dismissMessages();
        // The size check above expects exactly one message a round, so the last round's must not
        // be counted again.
        ctx().messages().clearHistory();
    }
}

TEST_F(SignUpLayerTest, TheNameBoxTakesTenCharacters) {
    // Fourteen characters typed, ten kept: six, the space and three more. The limit counts
    // characters, not bytes, as two of those kept take three bytes each in UTF-8.
    typeInto("name", "Nguyễn Thị Lan");
    press("continue");
    EXPECT_EQ(nm::settings::userName(*m_store), "Nguyễn Thị");
}

}  // namespace
}  // namespace nmtest
