// The backup and sign-up screens at both window shapes in both languages:
// every text and control on the screen, none under another (a button's
// caption on its button aside).
#include <algorithm>
#include <cstring>
#include <functional>

#include "LayoutCheck.h"
#include "OnlineTestSupport.h"
#include "model/Settings.h"
#include "screens/online/SaveData.h"
#include "screens/online/SignUpLayer.h"

namespace nmtest {
namespace {

constexpr char kLongTexts[] = "Localized_long.json";

struct LayoutCase {
    PixelSize size;
    const char* language;
};

class OnlineLayout : public OnlineScreenTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Every text and control under the named layer: none leaves the screen,
    // none lies under another, except a caption on the button it names.
    void expectFits(const char* layer) {
        std::vector<tk::NodePtr> items, blocks;
        std::function<void(const tk::NodePtr&)> walk = [&](const tk::NodePtr& node) {
            if (!node->isVisible()) return;
            std::string kind = node->className();
            if (kind == "MyMenuItemSprite") items.push_back(node);
            if (kind == "Label" || kind == "EditBox") blocks.push_back(node);
            if (kind == "EditBox") return;  // its own text is inside it
            for (const auto& child : node->getChildren()) walk(child);
        };
        walk(drive().findByName(layer));
        ASSERT_FALSE(blocks.empty());
        std::erase_if(blocks, [&](const tk::NodePtr& label) {
            return std::any_of(items.begin(), items.end(), [&](const tk::NodePtr& item) {
                return inside(screenBox(*label), screenBox(*item));
            });
        });
        blocks.insert(blocks.end(), items.begin(), items.end());
        tk::Size visible = ctx().director().visibleSize();
        const tk::Rect screen{0, 0, visible.width, visible.height};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(inside(screenBox(*blocks[i]), screen)) << describe(*blocks[i]);
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(overlap(screenBox(*blocks[i]), screenBox(*blocks[j])))
                    << describe(*blocks[i]) << " / " << describe(*blocks[j]);
        }
    }
    void SetUp() override {
        // The long texts are a fixture's (under a name of their own); images
        // and fonts come from the shipped assets.
        if (std::string(GetParam().language) == kLongTexts)
            ctx().resources().setRoots({NM_TEST_FIXTURES, NM_ASSETS_DIR});
        ASSERT_TRUE(nm::settings::setLanguage(*m_store, GetParam().language));
    }
};

TEST_P(OnlineLayout, TheBackupFormFits) {
    run(nm::SaveData::createScene, GetParam().size);
    expectFits("form");
}

TEST_P(OnlineLayout, TheBackupFormFitsWithThePasswordAgainBoxOfANewAccount) {
    run(nm::SaveData::createScene, GetParam().size);
    typeInto("email", "lan@example.com");
    typeInto("password", "secret7");
    press("backup");
    drive().enter();  // she goes on: the second box opens
    ASSERT_TRUE(drive().findByName("passwordAgain")->isVisibleInTree());
    expectFits("form");
}

TEST_P(OnlineLayout, TheBackupFormAndItsSecondPasswordBoxFitAtTheLargestTextSize) {
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Largest));
    run(nm::SaveData::createScene, GetParam().size);
    expectFits("form");
    typeInto("email", "lan@example.com");
    typeInto("password", "secret7");
    press("backup");
    drive().enter();
    expectFits("form");
}

TEST_P(OnlineLayout, TheSignUpPanelFitsAtTheLargestTextSize) {
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Largest));
    run(nm::SignUpLayer::createScene, GetParam().size);
    expectFits("content");
}

TEST_P(OnlineLayout, TheSignUpPanelFits) {
    run(nm::SignUpLayer::createScene, GetParam().size);
    expectFits("content");
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, OnlineLayout,
                         ::testing::Values(LayoutCase{kPhone, nm::kLanguageEnglish},
                                           LayoutCase{kPhone, nm::kLanguageVietnamese},
                                           LayoutCase{kPhone, kLongTexts},
                                           LayoutCase{kLandscape, nm::kLanguageEnglish},
                                           LayoutCase{kLandscape, nm::kLanguageVietnamese},
                                           LayoutCase{kLandscape, kLongTexts}),
                         [](const auto& c) {
                             return std::to_string(c.param.size.width) + "x" + std::to_string(c.param.size.height) +
                                    "_" + std::string(c.param.language).substr(10, std::strlen(c.param.language) - 15);
                         });

}  // namespace
}  // namespace nmtest
