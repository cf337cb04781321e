// The countdown as the home screen writes it: singular only for a count of
// exactly one, in the shipped language files.
#include "context/DateText.h"

#include <gtest/gtest.h>

#include "model/LanguageFile.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "toolkit/Resources.h"
#include "context/AppContext.h"

namespace nm {
namespace {

TEST(CountKey, OnlyACountOfExactlyOneTakesTheSingular) {
    const struct {
        long long n;
        const char* key;
    } cases[] = {{0, "many"}, {1, "one"}, {2, "many"}, {11, "many"}, {21, "many"}, {101, "many"}};
    for (const auto& c : cases) EXPECT_STREQ(countKey(c.n, "one", "many"), c.key) << c.n;
}

class Countdown : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctx.resources().setRoots({NM_ASSETS_DIR});
        m_ctx.resources().setSearchPaths({"fonts", "lang"});
    }
    AppContext m_ctx{KeyValueStore::openInMemory()};
};

TEST_F(Countdown, EnglishNamesEachUnitInTheSingularOrPluralItsCountNeeds) {
    ASSERT_TRUE(settings::setLanguage(m_ctx.store(), kLanguageEnglish));
    const struct {
        TimeLeft left;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, "0 months  0 days  0 hours left"},
        {{1, 1, 1}, "1 month  1 day  1 hour left"},
        {{2, 3, 5}, "2 months  3 days  5 hours left"},
        {{1, 21, 11}, "1 month  21 days  11 hours left"},
        {{10, 29, 23}, "10 months  29 days  23 hours left"},
    };
    for (const auto& c : cases) EXPECT_EQ(countdownText(m_ctx, c.left), c.text) << c.text;
}

TEST_F(Countdown, VietnameseKeepsOneFormForEveryCount) {
    ASSERT_TRUE(settings::setLanguage(m_ctx.store(), kLanguageVietnamese));
    EXPECT_EQ(countdownText(m_ctx, {1, 1, 1}), "Còn 1 tháng  1 ngày  1 giờ");
    EXPECT_EQ(countdownText(m_ctx, {2, 0, 23}), "Còn 2 tháng  0 ngày  23 giờ");
}

}  // namespace
}  // namespace nm
