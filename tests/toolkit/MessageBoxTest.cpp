// The toolkit's own message boxes: a question with two buttons, answered by
// a tap, Enter or the back key, once, after the box has gone.
#include <gtest/gtest.h>

#include <optional>

#include "Support.h"
#include "toolkit/Layer.h"
#include "toolkit/MessageBox.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

struct Question : ::testing::Test {
    TestDriver drive{960, 640};
    std::optional<bool> answer;
    int answers = 0;
    void SetUp() override {
        tktest::useShippedAssets(drive.runtime());
        drive.run(Scene::create());
    }
    void ask() {
        drive.runtime().messages().ask("Leave?", "Your notes are saved.", "Leave", "Stay", [this](bool yes) {
            answer = yes;
            ++answers;
            // The box has gone when the answer comes.
            EXPECT_FALSE(drive.runtime().messages().isShowing());
        });
        drive.frame();
    }
};

TEST_F(Question, ShowsBothButtonsAndEachTapGivesItsAnswer) {
    for (bool yes : {true, false}) {
        answer.reset();
        ask();
        auto shown = drive.director().overlay().getChildren();
        ASSERT_EQ(shown.size(), 1u);
        std::function<NodePtr(const NodePtr&, const std::string&)> find = [&](const NodePtr& n,
                                                                               const std::string& name) -> NodePtr {
            if (n->getName() == name) return n;
            for (auto& c : n->getChildren())
                if (auto hit = find(c, name)) return hit;
            return nullptr;
        };
        auto button = find(shown.front(), yes ? "messagebox.yes" : "messagebox.no");
        ASSERT_TRUE(button);
        ASSERT_TRUE(find(shown.front(), yes ? "messagebox.no" : "messagebox.yes"));
        drive.tap(*button);
        EXPECT_EQ(answer, yes);
    }
    EXPECT_EQ(answers, 2);
}

TEST_F(Question, EnterLeavesAndTheBackKeyStaysAndAskingTwiceShowsOneBox) {
    ask();
    ask();  // the same question while it is up
    drive.back();
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(drive.runtime().messages().isShowing());
    ask();
    drive.enter();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(drive.messages().size(), 2u);
    EXPECT_EQ(drive.messages().back().title, "Leave?");
}

}  // namespace
