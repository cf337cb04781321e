// The passcode lock: who gets past it, what the box takes and shows.
#include <SDL_ttf.h>

#include "ScreenTestSupport.h"
#include "base/Utf8.h"
#include "model/Passcode.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nmtest {
namespace {

using nm::PassLogin;

class PassLoginStart : public ScreenTest, public ::testing::WithParamInterface<PixelSize> {};

TEST_P(PassLoginStart, EmptyStorePassesTheLockThenHomeThenLandsOnSetup) {
    run(PassLogin::createScene, GetParam());
    drive().advance(0.1);

    ASSERT_NE(screenAs<nm::GameStart>(), nullptr);
    // Home was reached on the way (it sets the flag), setup cleared it, and
    // no full-screen advert was asked for.
    EXPECT_EQ(m_host->names(), (std::vector<std::string>{"hideBannerAds", "hideBannerAds"}));
    EXPECT_FALSE(nm::settings::adAllowed(*m_store));
    EXPECT_EQ(nm::settings::startDate(*m_store), 0);
    // Nothing was written on the way: every value read is the default that
    // absence stands for, and a first start waits on no synced write.
    auto keys = m_store->allKeys();
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, std::vector<std::string>{});
}

TEST_P(PassLoginStart, StoredStartPassesStraightToTheHomeCalendar) {
    storePregnancyStartedDaysAgo(30);
    run(PassLogin::createScene, GetParam());
    drive().advance(0.1);

    ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
    EXPECT_NE(drive().findByName("countdown"), nullptr);
    EXPECT_NE(drive().findByName("page"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PassLoginStart, ::testing::Values(kPhone, kLandscape), sizeName);

class PassLoginLocked : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        storePregnancyStartedDaysAgo(30);
    }
    tk::EditBox& box() {
        auto node = drive().findByName("passcode");
        EXPECT_NE(node, nullptr);
        return static_cast<tk::EditBox&>(*node);
    }
    // The button with that tag (the labels over the buttons have none).
    tk::NodePtr button(int tag) {
        return findIn(ctx().director().runningScene(), [tag](const tk::Node& n) {
            return n.getTag() == tag && std::string(n.className()) == "MyMenuItemSprite";
        });
    }
    void tapLogin() {
        auto login = button(PassLogin::kLogin);
        ASSERT_NE(login, nullptr);
        drive().tap(*login);
    }
};

TEST_F(PassLoginLocked, HoldsUntilTheRightTextAndComparesLeadingZerosAsText) {
    EXPECT_TRUE(nm::SetPasscode(*m_store, "0042"));
    run(PassLogin::createScene);
    ASSERT_NE(screenAs<PassLogin>(), nullptr);
    auto wrong = drive().findByName("wrongPasscode");
    ASSERT_NE(wrong, nullptr);
    EXPECT_FALSE(wrong->isVisibleInTree());

    drive().tap(box());
    drive().type("42");  // the same number, not the same text
    tapLogin();
    drive().advance(0.1);
    ASSERT_NE(screenAs<PassLogin>(), nullptr);
    EXPECT_TRUE(wrong->isVisibleInTree());

    drive().type("0042");
    tapLogin();
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_F(PassLoginLocked, AWrongCodeClearsItsDigitsSaysSoAndEnterTriesAgain) {
    EXPECT_TRUE(nm::SetPasscode(*m_store, "2468"));
    run(PassLogin::createScene);
    drive().type("1357");
    drive().enter();
    drive().advance(0.1);
    ASSERT_NE(screenAs<PassLogin>(), nullptr);
    auto wrong = drive().findByName("wrongPasscode");
    ASSERT_NE(wrong, nullptr);
    EXPECT_TRUE(wrong->isVisibleInTree());
    EXPECT_EQ(static_cast<tk::Label&>(*wrong).getString(), nm::LocalizedString(ctx(), "wPWN"));
    EXPECT_EQ(wrong->getColor(), nm::theme::kAlert);
    EXPECT_EQ(box().getText(), "");
    EXPECT_EQ(box().displayedText(), "");
    EXPECT_TRUE(box().isEditing());  // the next digits go straight in

    drive().tap(40, 40);  // a click beside the box keeps the typing in it
    EXPECT_TRUE(box().isEditing());
    drive().type("2468");
    drive().enter();
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_F(PassLoginLocked, TheDigitsTypedAtOnceGoIntoThePasscode) {
    EXPECT_TRUE(nm::SetPasscode(*m_store, "2468"));
    run(PassLogin::createScene);
    drive().type("2468");  // before any tap
    tapLogin();
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_F(PassLoginLocked, BoxRefusesASeventhDigitAndShowsDotsTheFontCanDraw) {
    EXPECT_TRUE(nm::SetPasscode(*m_store, "123456"));
    run(PassLogin::createScene);
    drive().tap(box());
    drive().type("1234567");

    EXPECT_EQ(box().getText(), "123456");
    EXPECT_EQ(drive().findByText("123456"), nullptr);
    std::string shown = box().displayedText();
    EXPECT_EQ(nm::utf8Length(shown), 6u);
    EXPECT_EQ(shown.find_first_of("0123456789"), std::string::npos);

    // Each mask character must exist in the box's font, or it shows as a box.
    TTF_Font* font = ctx().fonts().get("UVNCatBienNhe_R.TTF", 40);
    ASSERT_NE(font, nullptr);
    std::string first = shown.substr(0, shown.size() / 6);
    ASSERT_EQ(first.size(), 3u);  // one three-byte character
    auto b = [&](int i) { return Uint32(static_cast<unsigned char>(first[i])); };
    Uint32 codePoint = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, codePoint)) << std::hex << codePoint;

    tapLogin();
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_F(PassLoginLocked, CloseOnlyClicksAndTheBackKeyAsksTheHostToLeave) {
    EXPECT_TRUE(nm::SetPasscode(*m_store, "1111"));
    run(PassLogin::createScene);
    auto close = button(PassLogin::kClose);
    ASSERT_NE(close, nullptr);
    drive().tap(*close);
    drive().advance(0.1);
    EXPECT_NE(screenAs<PassLogin>(), nullptr);
    EXPECT_EQ(ctx().sound().playedEffects(), (std::vector<std::string>{"touch.mp3"}));

    drive().back();
    EXPECT_EQ(m_host->count("quitGame"), 1);
    EXPECT_NE(screenAs<PassLogin>(), nullptr);
}

}  // namespace
}  // namespace nmtest
