// The wide captioned button: its role decides its look, and its caption
// stays inside the button's body however long the text.
#include "ui/CaptionedButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/RecordingHost.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

struct CaptionedButtons : ::testing::Test {
    AppContext ctx{KeyValueStore::openInMemory(), std::make_unique<RecordingHost>()};
    std::unique_ptr<tk::TestDriver> drive;
    std::shared_ptr<tk::Menu> menu = tk::Menu::create();
    std::shared_ptr<tk::Layer> captions = tk::Layer::create();
    void SetUp() override {
        ctx.resources().setRoots({NM_ASSETS_DIR});
        ctx.resources().setSearchPaths({"fonts", "lang"});
        drive = std::make_unique<tk::TestDriver>(ctx, 1080, 2340);
    }
    // The picture the item shows (a child sprite), tinted by the role.
    static tk::Color3B pictureColour(const tk::Node& item) {
        for (auto& c : item.getChildren())
            if (auto* s = dynamic_cast<tk::Sprite*>(c.get()); s && s->isVisible()) return s->getColor();
        return {};
    }
};

TEST_F(CaptionedButtons, ThePrimaryIsFilledAndTheSecondaryStaysWhite) {
    auto save = addCaptionedButton(ctx, *menu, *captions, {18, LocalizedString(ctx, "save"), {720, 300}, 480}, {});
    auto close = addCaptionedButton(ctx, *menu, *captions, {17, LocalizedString(ctx, "close"), {240, 300}, 480, nullptr, ButtonRole::Secondary}, {});
    ASSERT_TRUE(save && close);
    EXPECT_EQ(pictureColour(*save), theme::kButtonPrimary);
    EXPECT_EQ(pictureColour(*close), theme::kButtonSecondary);
    EXPECT_NE(theme::kButtonPrimary, theme::kButtonSecondary);
    auto dark = addCaptionedButton(ctx, *menu, *captions, {20, LocalizedString(ctx, "save"), {720, 100}, 480, nullptr, ButtonRole::OnDark}, {});
    EXPECT_EQ(pictureColour(*dark), theme::kButtonOnDark);
    auto caption = std::dynamic_pointer_cast<tk::Label>(captions->getChildren().back());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->getColor(), theme::kTextOnDark);
}

TEST_F(CaptionedButtons, ALongCaptionShrinksInsideTheBody) {
    const float width = 480;
    auto item = addCaptionedButton(ctx, *menu, *captions,
                                   {1, "A caption far longer than any half-width button could hold", {480, 300}, width},
                                   {});
    ASSERT_TRUE(item);
    auto caption = std::dynamic_pointer_cast<tk::Label>(captions->getChildren().back());
    ASSERT_TRUE(caption);
    float shown = caption->getContentSize().width * caption->getScaleX();
    float body = width * (480 - 2 * 24) / 480;  // the picture's margins are transparent
    EXPECT_LT(shown, body - 40);
    EXPECT_NEAR(caption->getScaleX() / caption->getScaleY(), 1.f, 0.01f) << "shrunk, not squeezed";

    ASSERT_TRUE(addCaptionedButton(ctx, *menu, *captions, {2, LocalizedString(ctx, "save"), {480, 100}, width}, {}));
    auto shortCaption = std::dynamic_pointer_cast<tk::Label>(captions->getChildren().back());
    // In the face's own proportions, as every other text.
    EXPECT_FLOAT_EQ(shortCaption->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(shortCaption->getScaleY(), 1.0f);
}

}  // namespace
}  // namespace nm
