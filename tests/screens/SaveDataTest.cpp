// The backup and restore screen against a scripted service: what each button
// sends, how every reply is read, what the store holds afterwards and what
// the user is told, along the whole chain of requests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "OnlineTestSupport.h"
#include "model/DayRecord.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "net/Replies.h"
#include "screens/online/SaveData.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"

namespace nmtest {
namespace {

using nm::settings::listNote;

// Several expected request bodies spell these two values out, so a change here has to be made in
// those strings as well.
constexpr char kEmail[] = "lan@example.com";
constexpr char kPassword[] = "secret";

// The tests play the service by hand. A backup runs from the account request through sign-in and
// header to the tools' records and the days; a restore from sign-in through header and days to the
// tools' records. A step's request waits until the test answers it, so the state between any two
// steps can be checked.
class SaveDataTest : public OnlineScreenTest {
protected:
    void SetUp() override { run(nm::SaveData::createScene); }

    // Dereferences the current screen, so it may be used only while this screen runs. A test that
    // has left it asks screenAs directly and compares with null.
    nm::SaveData& screen() { return *screenAs<nm::SaveData>(); }
    void fillAccount(const std::string& email = kEmail, const std::string& password = kPassword) {
        typeInto("email", email);
        typeInto("password", password);
    }
    // Writes each value under its day key and then the index in the stored form, where a comma
    // also follows the last key: two days give "5-3-2016,6-3-2016,". The index is replaced, not
    // extended, so calling this again in a loop resets the list.
    void storeDays(const std::vector<std::pair<std::string, std::string>>& days) {
        std::string index;
        for (const auto& [key, value] : days) {
            index += key + ",";
            ASSERT_TRUE(m_store->setString(key, value));
        }
        ASSERT_TRUE(nm::settings::setListNote(*m_store, index));
    }
    // Backup pressed. For an e-mail this phone has not signed in with, she
    // first agrees that the backup may make an account and types the
    // password again; the question leaves the history, which the tests read
    // for the chain's own messages.
    void pressBackup() {
        // Counting first tells a new question from an older message. When the press brings no
        // question, as for an e-mail already signed in with or a press that fails at once, the
        // helper ends here and leaves the messages to the test.
        const std::size_t shown = drive().messages().size();
        press("backup");
        if (drive().messages().size() == shown + 1 &&
            drive().messages().back().title == nm::LocalizedString(ctx(), "wNewAccountTitle")) {
            ASSERT_EQ(shown, 0u) << "the question would take earlier messages with it";
            drive().enter();  // go on
            ctx().messages().clearHistory();
            // Reads back what the password box holds, so the second entry always matches the
            // first, whatever password the test chose.
            auto typed = std::dynamic_pointer_cast<tk::EditBox>(drive().findByName("password"));
            typeInto("passwordAgain", typed->getText());
            // The first press only asked. This one, with both passwords filled in, sends the
            // account request.
            press("backup");
        }
    }
    // Backup pressed with an existing account, signed in as user 12: the
    // header has been sent.
    void backUpSignedIn() {
        fillAccount();
        pressBackup();
        reply(Endpoint::AccountCreation, "Exist");
        reply(Endpoint::SignIn, "12|Lan");
    }
    // A restore makes no account, so its chain begins with the sign-in.
    void restoreSignedIn() {
        fillAccount();
        press("restore");
        reply(Endpoint::SignIn, "12|Lan");
    }
    // Gives the texts as displayed, for messages whose numbers are filled in and have to be
    // compared too.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        for (const tk::ShownMessage& m : drive().messages()) texts.push_back(m.text);
        return texts;
    }
    // The message of a backup that ended with days missing.
    std::string incomplete(int missing, int listed) {
        std::string text = nm::LocalizedString(ctx(), "wBaFDays");
        // Each round replaces the first "%d" still left, so the message has to name the missing
        // days before the listed ones. For (1, 3) the first place takes 1 and the second 3.
        for (int n : {missing, listed}) text.replace(text.find("%d"), 2, std::to_string(n));
        return text;
    }
    // The service stores the four records of the tools that go before the
    // days (or answers them otherwise).
    void answerExtras(const std::string& text = "Done", long status = 200) {
        // The four records leave together once the header is accepted. All four are answered
        // before the single frame, so the screen handles them in one go.
        ASSERT_EQ(m_service.waiting(Endpoint::ExtraBackup), 4);
        for (int i = 0; i < 4; ++i) m_service.answer(Endpoint::ExtraBackup, text, status);
        drive().frame();
    }
    std::shared_ptr<tk::Label> progress() {
        return std::dynamic_pointer_cast<tk::Label>(drive().findByName("progress"));
    }
};

TEST_F(SaveDataTest, BackupCreatesTheAccountSignsInAndSendsTheIndexThenEveryDay) {
    storeDays({{"5-3-2016", "true|||||||1|"}, {"6-3-2016", "|Thứ Hai, mệt||36.60||||"}});
    ASSERT_TRUE(nm::settings::setUserName(*m_store, "An"));  // chosen on the sign-up screen
    fillAccount();
    pressBackup();
    // The fields are split by commas: e-mail, name, password. The name is the one stored above, as
    // the screen itself has no box for it.
    EXPECT_EQ(m_service.bodies(Endpoint::AccountCreation),
              (std::vector<std::string>{"4,lan@example.com,An,secret"}));
    EXPECT_TRUE(screen().backupPending());

    reply(Endpoint::AccountCreation, "Done");
    // A newly made account writes the e-mail at this point, before the sign-in is answered. An
    // account that exists already does so only after the sign-in.
    EXPECT_EQ(m_store->getString("kEmail"), kEmail);
    EXPECT_EQ(m_service.bodies(Endpoint::SignIn), (std::vector<std::string>{"4,lan@example.com,secret"}));

    reply(Endpoint::SignIn, "42|Mai");
    EXPECT_EQ(nm::settings::userId(*m_store), "42");
    EXPECT_EQ(nm::settings::userName(*m_store), "Mai");  // replaces the name chosen earlier
    EXPECT_FALSE(screen().backupPending());
    // The header is the user id, start date, end date, two empty pieces and the index. With no
    // dates stored, five bars stand between the id and the first day.
    EXPECT_EQ(m_service.bodies(Endpoint::BackupHeader),
              (std::vector<std::string>{"42|||||5-3-2016,6-3-2016,"}));

    reply(Endpoint::BackupHeader, "False");  // capital F: a five-character data id, not a refusal
    // The tools' records first (none kept: each goes empty), then the days.
    EXPECT_EQ(m_service.bodies(Endpoint::ExtraBackup),
              (std::vector<std::string>{"False|kickSessions|", "False|contractionSessions|", "False|appointments|",
                                        "False|tabletReminder|"}));
    // A body is the data id, a bar, the stored value as it is, then the day key. The value ends in
    // its own bar, which parts it from the key: "False|" + "true|||||||1|" + "5-3-2016". Both days
    // leave without waiting for the tools' records.
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup),
              (std::vector<std::string>{"False|true|||||||1|5-3-2016", "False||Thứ Hai, mệt||36.60||||6-3-2016"}));
    ASSERT_TRUE(progress()->isVisibleInTree());
    EXPECT_EQ(progress()->getString(), "Backing up: 0 of 2 days sent");

    reply(Endpoint::DayBackup, "Done");
    // Only days are counted here. The four records are still unanswered and do not show in the
    // numbers.
    EXPECT_EQ(progress()->getString(), "Backing up: 1 of 2 days sent");
    EXPECT_TRUE(shownKeys().empty());  // nothing is complete yet
    answerExtras();
    reply(Endpoint::DayBackup, "Done");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wBaC"}));
    EXPECT_FALSE(progress()->isVisibleInTree());
}

TEST_F(SaveDataTest, ABackupThatMayMakeAnAccountSaysSoFirstAndTakesThePasswordTwice) {
    struct Case {
        const char* name;
        const char* signedInBefore;  // the e-mail this phone signed in with ("" for none)
        bool asked;                  // the question is shown
        bool goOn;                   // she agrees
        const char* again;           // the password typed a second time
        std::vector<std::string> messages;
        bool sent;                   // the account request went out
    };
    const Case cases[] = {
        {"this phone's account", kEmail, false, false, "", {}, true},
        {"another account on this phone", "mai@example.com", true, false, "", {}, false},
        {"not now", "", true, false, "", {}, false},
        {"passwords differ", "", true, true, "secreT", {"wPassTwice"}, false},
        {"passwords agree", "", true, true, kPassword, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a new scene for each case, but the store stays the same. That is why the e-mail
        // is set or removed explicitly below.
        run(nm::SaveData::createScene);
        if (*c.signedInBefore) {
            ASSERT_TRUE(nm::settings::setEmail(*m_store, c.signedInBefore));
        } else {
            ASSERT_TRUE(m_store->remove("kEmail"));
        }
        // Forgets the requests of the case before, so the account requests counted at the end
        // belong to this one.
        m_service.clear();
        fillAccount();
        press("backup");
        ASSERT_EQ(ctx().messages().isShowing(), c.asked);
        // The second password box is part of the scene from the start and merely hidden, so the
        // node can be fetched now and its visibility checked after the answer.
        auto again = drive().findByName("passwordAgain");
        if (c.asked) {
            EXPECT_TRUE(m_service.bodies(Endpoint::AccountCreation).empty());  // nothing before her answer
            EXPECT_NE(drive().messages().back().text.find(kEmail), std::string::npos);  // names the e-mail
            if (c.goOn) drive().enter();
            else dismissMessages();
            ctx().messages().clearHistory();
            // The box appears only once she has agreed; a "no" leaves the screen as it was.
            EXPECT_EQ(again->isVisibleInTree(), c.goOn);
            if (c.goOn) {
                typeInto("passwordAgain", c.again);
                press("backup");
            }
        }
        EXPECT_EQ(shownKeys(), c.messages);
        EXPECT_EQ(m_service.bodies(Endpoint::AccountCreation).size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_FALSE(again->isVisibleInTree());  // out of the progress's way
        }
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, ANameStoredWithACommaByAnOlderVersionNoLongerBlocksTheAccountRequest) {
    ASSERT_TRUE(nm::settings::setUserName(*m_store, "Lan,Mai|"));
    fillAccount();
    pressBackup();
    // Commas part this request's fields and bars part those of others, so both are taken out when
    // the name is sent: "Lan,Mai|" goes as "LanMai". A comma left in would add a field and shift
    // the password.
    EXPECT_EQ(m_service.bodies(Endpoint::AccountCreation),
              (std::vector<std::string>{"4,lan@example.com,LanMai,secret"}));
}

TEST_F(SaveDataTest, TabGoesFromTheEmailToThePasswordWhereEnterStartsNeitherBackupNorRestore) {
    drive().tap(*drive().findByName("email"));
    drive().type(kEmail);
    drive().key(tk::KeyCode::Tab);
    drive().type(kPassword);
    drive().enter();
    // The screen's two actions are chosen with their buttons only.
    EXPECT_TRUE(m_service.bodies(Endpoint::AccountCreation).empty());
    EXPECT_TRUE(m_service.bodies(Endpoint::SignIn).empty());
    EXPECT_FALSE(screen().backupPending());
    EXPECT_FALSE(screen().restorePending());
    // The text arriving here shows that Tab really moved the typing on, so the missing requests
    // are not just the result of an empty password.
    EXPECT_EQ(std::static_pointer_cast<tk::EditBox>(drive().findByName("password"))->getText(), kPassword);
}

TEST_F(SaveDataTest, EnterInTheEmailBoxMovesOnToThePasswordAndSendsNothing) {
    drive().tap(*drive().findByName("email"));
    drive().type(kEmail);
    drive().enter();
    // Checks the move itself: the password box must be taking the typing after Enter, not merely
    // be filled in later.
    EXPECT_TRUE(std::static_pointer_cast<tk::EditBox>(drive().findByName("password"))->isEditing());
    EXPECT_TRUE(m_service.bodies(Endpoint::AccountCreation).empty());
}

TEST_F(SaveDataTest, WithAnExistingAccountOnlyTheAcceptedSignInWritesTheEmailAsTheBoxHoldsItThen) {
    fillAccount("old@example.com");
    pressBackup();
    reply(Endpoint::AccountCreation, "Exist");
    // "Exist" proves only that the address has an account, not that the password fits, so the
    // e-mail is not stored yet.
    EXPECT_FALSE(m_store->contains("kEmail"));
    EXPECT_EQ(m_service.bodies(Endpoint::SignIn), (std::vector<std::string>{"4,old@example.com,secret"}));

    auto email = std::dynamic_pointer_cast<tk::EditBox>(drive().findByName("email"));
    email->setText("new@example.com");  // edited while the reply travels
    reply(Endpoint::SignIn, "12|Lan");
    // The sign-in had already gone out with the first address. The store takes what the box holds
    // when the reply is handled.
    EXPECT_EQ(m_store->getString("kEmail"), "new@example.com");
}

TEST_F(SaveDataTest, ABackupIsCompleteOnlyWhenEveryDaySaysItIsStoredAndOtherwiseCountsTheDaysMissing) {
    struct Case {
        const char* lastReply;
        std::string message;
    };
    // Only the exact word "Done" counts as stored. With a line break behind it the reply matches
    // nothing and the day counts as missing, as it does when refused.
    const Case cases[] = {
        {"Done", nm::LocalizedString(ctx(), "wBaC")},
        {"False", incomplete(1, 3)},   // refused: an answer, not sent again
        {"Done\n", incomplete(1, 3)},  // no word of the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastReply);
        storeDays({{"5-3-2016", "||||||||"}, {"6-3-2016", "||||||||"}, {"7-3-2016", "||||||||"}});
        // Only the first round brings up the new-account question. Its sign-in stores the e-mail,
        // so in later rounds the first press sends the request.
        backUpSignedIn();
        reply(Endpoint::BackupHeader, "aB3dE6gH9jK2mN");
        answerExtras();
        reply(Endpoint::DayBackup, "Done");
        reply(Endpoint::DayBackup, c.lastReply);  // answered out of order: the count is what matters
        EXPECT_TRUE(shownKeys().empty());
        reply(Endpoint::DayBackup, "Done");
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{c.message}));
        // Three days, three requests: a refused day is reported but not sent a second time.
        EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).size(), 3u);
        dismissMessages();
        ctx().messages().clearHistory();
        m_service.clear();
    }
}

TEST_F(SaveDataTest, TheDaysGoOutAFewAtATimeTheNextOneAsEachIsAnswered) {
    std::vector<std::pair<std::string, std::string>> days;
    // The list has to be longer than the window for any day to be held back, so this test needs
    // kDaysInFlight above 4 and below 20.
    for (int d = 1; d <= 20; ++d) days.emplace_back(std::to_string(d) + "-3-2016", "||||||||");
    storeDays(days);
    backUpSignedIn();
    reply(Endpoint::BackupHeader, "9");
    const int window = nm::SaveData::kDaysInFlight;
    // The tools' records share the window with the first days.
    EXPECT_EQ(m_service.waiting(Endpoint::DayBackup), window - 4);
    answerExtras();
    EXPECT_EQ(m_service.waiting(Endpoint::DayBackup), window);
    reply(Endpoint::DayBackup, "Done");
    EXPECT_EQ(m_service.waiting(Endpoint::DayBackup), window);
    // One answer frees one place and the next day in index order takes it. The days sent so far
    // are the full window plus that one, which makes the latest body the day numbered window + 1.
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).size(), std::size_t(window + 1));
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).back(), "9|||||||||" + std::to_string(window + 1) + "-3-2016");
    EXPECT_EQ(progress()->getString(), "Backing up: 1 of 20 days sent");
    // One day is already answered, so the loop gives the other nineteen.
    for (int answered = 1; answered < 20; ++answered) reply(Endpoint::DayBackup, "Done");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wBaC"}));
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).size(), 20u);  // each day once
}

TEST_F(SaveDataTest, ADayWhoseTransferFailedIsSentAgainAfterABackOffUntilItsTriesAreSpent) {
    storeDays({{"5-3-2016", "true|||||||1|"}, {"6-3-2016", "||||||||"}});
    backUpSignedIn();
    reply(Endpoint::BackupHeader, "9");
    answerExtras();
    reply(Endpoint::DayBackup, "Done");
    // The second day: no answer at all, an empty one, a service briefly
    // unable, and no answer again. Each waits twice as long as the last.
    const nm::HttpReply failures[] = {{0, ""}, {200, ""}, {503, "False"}, {0, ""}};
    float wait = nm::SaveData::kFirstRetryDelay;
    for (int attempt = 0; attempt < nm::SaveData::kDayAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(m_service.waiting(Endpoint::DayBackup), 1);
        m_service.answerWith(Endpoint::DayBackup, failures[attempt]);
        drive().frame();
        // After the last allowed attempt there is no further wait, and the result is shown at
        // once.
        if (attempt + 1 == nm::SaveData::kDayAttempts) break;
        // Looks just before and just after the delay: 0.05 seconds short of it nothing may be
        // waiting, 0.05 seconds past it the day must be out again. The wait then doubles, so a
        // first delay d is followed by 2d.
        drive().advance(wait - 0.05f);
        EXPECT_EQ(m_service.waiting(Endpoint::DayBackup), 0);  // not yet
        drive().advance(0.1f);
        EXPECT_EQ(m_service.waiting(Endpoint::DayBackup), 1);
        EXPECT_TRUE(shownKeys().empty());
        wait *= 2;
    }
    // One request for the first day, plus every attempt for the second.
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).size(), 1u + nm::SaveData::kDayAttempts);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{incomplete(1, 2)}));
}

TEST_F(SaveDataTest, ADayRetriedAfterAFailedTransferCompletesTheBackup) {
    storeDays({{"5-3-2016", "||||||||"}});
    backUpSignedIn();
    reply(Endpoint::BackupHeader, "9");
    answerExtras();
    m_service.fail(Endpoint::DayBackup);
    drive().frame();
    // One second has to reach past kFirstRetryDelay; otherwise no day would be waiting for the
    // reply below.
    drive().advance(1);
    reply(Endpoint::DayBackup, "Done");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wBaC"}));
}

TEST_F(SaveDataTest, AServiceThatCannotBeReachedAtAnyStepSaysSo) {
    struct Case {
        const char* button;
        std::vector<Endpoint> answered;  // with the usual replies, before the failing one
        Endpoint failing;
        const char* message;
    };
    // Each row stops the chain one step later than the row before it, first for the backup and
    // then for the restore. The message depends on the button pressed, not on the step that
    // failed.
    const Case cases[] = {
        {"backup", {}, Endpoint::AccountCreation, "wBaF"},
        {"backup", {Endpoint::AccountCreation}, Endpoint::SignIn, "wBaF"},
        {"backup", {Endpoint::AccountCreation, Endpoint::SignIn}, Endpoint::BackupHeader, "wBaF"},
        {"restore", {}, Endpoint::SignIn, "wResF"},
        {"restore", {Endpoint::SignIn}, Endpoint::RestoreHeader, "wResF"},
        {"restore", {Endpoint::SignIn, Endpoint::RestoreHeader}, Endpoint::RestoreDays, "wResF"},
    };
    storeDays({{"5-3-2016", "||||||||"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(nm::net::endpointPath(c.failing));
        fillAccount();
        // Compares as strings, since two char pointers would be compared by address. Only the
        // backup can ask about a new account and so needs the helper.
        if (c.button == std::string("backup")) pressBackup();
        else press(c.button);
        for (Endpoint e : c.answered) {
            // The last text serves the restore header, the only other endpoint that appears in an
            // "answered" list.
            const char* usual = e == Endpoint::AccountCreation ? "Exist"
                                : e == Endpoint::SignIn        ? "12|Lan"
                                                               : "7|||||5-3-2016,|";
            reply(e, usual);
        }
        m_service.fail(c.failing);
        drive().frame();
        EXPECT_EQ(shownKeys(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(listNote(*m_store), "5-3-2016,");
        dismissMessages();
        // The history must be empty before the next round: pressBackup() insists on that when the
        // new-account question appears.
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, AReplyThatArrivesInTheFrameTheScreenIsLeftIsNeverHandled) {
    // The back key leads to the settings, so a bare scene with a name is registered to show that
    // the change took place.
    ctx().navigation().registerScreen(nm::ScreenId::Settings, [] {
        auto scene = tk::Scene::create();
        scene->setName("settings");
        return scene;
    });
    storeDays({{"1-1-2016", "true||||||||"}});
    restoreSignedIn();
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|||||5-3-2016,|");
    // The day values come back, and she presses back before the next frame.
    m_service.answer(Endpoint::RestoreDays, "1|true|cramps||36.60|||ghi chú|5-3-2016|");
    drive().back();
    EXPECT_EQ(ctx().director().runningScene()->getName(), "settings");
    drive().frame();
    EXPECT_EQ(listNote(*m_store), "1-1-2016,");
    EXPECT_FALSE(m_store->contains("5-3-2016"));
    EXPECT_TRUE(shownKeys().empty());
    // A handled day reply would be followed by a request for the tools' records. With nothing
    // pending, the chain ended here.
    EXPECT_EQ(ctx().http().pending(), 0);
}

TEST_F(SaveDataTest, TheBackupHeaderRepliesFollowTheirTable) {
    struct Case {
        const char* reply;
        std::vector<std::string> messages;
        std::size_t daysSent;
    };
    // Case decides between the first row and a data id: lower-case "false" refuses, while "False"
    // passes as an id in another test. The last two rows mark the limit, 14 characters taken and
    // 15 not.
    const Case cases[] = {
        {"false", {"wBaF"}, 0},            // refused
        {"", {}, 0},                       // a failed transfer: ignored
        {"aB3dE6gH9jK2mNp", {}, 0},        // 15 characters: ignored
        {"aB3dE6gH9jK2mN", {}, 1},         // the data id
    };
    storeDays({{"5-3-2016", "||||||||"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The service keeps its record through all rounds, so the days sent are measured as a
        // difference.
        std::size_t before = m_service.bodies(Endpoint::DayBackup).size();
        backUpSignedIn();
        reply(Endpoint::BackupHeader, c.reply);
        EXPECT_EQ(shownKeys(), c.messages);
        EXPECT_EQ(m_service.bodies(Endpoint::DayBackup).size() - before, c.daysSent);
        // Answers whatever this case set going, so no open request or late message reaches the
        // next round. In the rows that sent nothing there is nothing to answer.
        m_service.answerAll(Endpoint::DayBackup, "Done");
        m_service.answerAll(Endpoint::ExtraBackup, "Done");
        drive().frame();
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, AnEmptyIndexSendsTheHeaderAndTheToolsRecordsButNoDayAndIsComplete) {
    backUpSignedIn();
    EXPECT_EQ(m_service.bodies(Endpoint::BackupHeader), (std::vector<std::string>{"12|||||"}));
    reply(Endpoint::BackupHeader, "9");
    EXPECT_TRUE(m_service.bodies(Endpoint::DayBackup).empty());
    EXPECT_FALSE(progress()->isVisibleInTree());  // no days to count
    EXPECT_TRUE(shownKeys().empty());
    answerExtras();
    // With no days listed, the tools' records alone decide when the backup is complete.
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wBaC"}));
}

TEST_F(SaveDataTest, TheSignInRepliesFollowTheirTable) {
    ASSERT_TRUE(nm::settings::setUserName(*m_store, "An"));
    struct Case {
        const char* reply;
        std::vector<std::string> messages;
        const char* userId;    // stored afterwards ("" for none)
        const char* userName;
        bool backupStarted;
    };
    // The order matters, because the store is shared by all rounds: the three replies that store
    // nothing come first, while the user id is still empty. After them each row overwrites what
    // the one before it stored.
    const Case cases[] = {
        {"False", {"wlFWarn"}, "", "An", false},
        {"", {}, "", "An", false},
        {"12345678|abcdefg", {}, "", "An", false},  // 16 characters: ignored
        {"12", {}, "12", "An", true},               // no name: the name stays
        {"7|Nguyễn", {}, "7", "Nguyễn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::size_t headersBefore = m_service.bodies(Endpoint::BackupHeader).size();
        fillAccount();
        pressBackup();
        reply(Endpoint::AccountCreation, "Exist");
        reply(Endpoint::SignIn, c.reply);
        EXPECT_EQ(shownKeys(), c.messages);
        EXPECT_EQ(nm::settings::userId(*m_store), c.userId);
        EXPECT_EQ(nm::settings::userName(*m_store), c.userName);
        // The e-mail is written together with the user id, so the two are either both there or
        // both absent.
        EXPECT_EQ(m_store->contains("kEmail"), std::string(c.userId) != "");
        EXPECT_EQ(m_service.bodies(Endpoint::BackupHeader).size() - headersBefore, c.backupStarted ? 1u : 0u);
        // A sign-in that is not accepted leaves the backup waiting, and the next accepted one
        // takes it up.
        EXPECT_EQ(screen().backupPending(), !c.backupStarted);
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, WithBothButtonsPressedOneSignInStartsTheBackupThenTheRestore) {
    fillAccount();
    pressBackup();
    press("restore");
    EXPECT_TRUE(screen().backupPending());
    EXPECT_TRUE(screen().restorePending());
    // The account request is still unanswered, yet this reply serves both buttons: whatever is
    // pending starts once a sign-in is accepted.
    reply(Endpoint::SignIn, "12|Lan");  // the restore's sign-in, before the account reply
    EXPECT_FALSE(screen().backupPending());
    EXPECT_FALSE(screen().restorePending());
    // The backup header goes out before the restore header, and the single SignIn entry shows that
    // no second one was sent.
    EXPECT_EQ(m_service.order(), (std::vector<Endpoint>{Endpoint::AccountCreation, Endpoint::SignIn,
                                                        Endpoint::BackupHeader, Endpoint::RestoreHeader}));
}

TEST_F(SaveDataTest, ARefusedAccountKeepsTheBackupPendingForTheNextSignIn) {
    fillAccount();
    pressBackup();
    reply(Endpoint::AccountCreation, "False");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wsFWarn"}));
    EXPECT_TRUE(screen().backupPending());
    EXPECT_EQ(m_service.bodies(Endpoint::SignIn).size(), 0u);
    // The message has to be gone before the restore button can be pressed.
    dismissMessages();

    press("restore");
    reply(Endpoint::SignIn, "12|Lan");
    // The restore's sign-in also starts the backup left over from the refused account, again with
    // the backup's header first.
    EXPECT_EQ(m_service.order(), (std::vector<Endpoint>{Endpoint::AccountCreation, Endpoint::SignIn,
                                                        Endpoint::BackupHeader, Endpoint::RestoreHeader}));
}

TEST_F(SaveDataTest, RestoreChangesNothingUntilTheDaysArriveThenWritesThemAllAtOnce) {
    storeDays({{"1-1-2016", "true||||||||"}});
    restoreSignedIn();
    EXPECT_EQ(m_service.bodies(Endpoint::RestoreHeader), (std::vector<std::string>{"12"}));
    // The pieces are the data id, start date, end date, two more and the index. The index is
    // closed by a bar after its own last comma.
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|1457136000|2|||5-3-2016,6-3-2016,|");
    EXPECT_EQ(m_service.bodies(Endpoint::RestoreDays), (std::vector<std::string>{"aB3dE6gH9jK2mN"}));
    EXPECT_EQ(listNote(*m_store), "1-1-2016,");  // the header alone changes nothing
    EXPECT_TRUE(shownKeys().empty());

    // Each day takes nine pieces: the value's last field, its other seven fields, then the key. So
    // "1|true|cramps||36.60|||ghi chú|5-3-2016|" is stored under 5-3-2016 as
    // "true|cramps||36.60|||ghi chú|1|", with the leading 1 moved to the end.
    reply(Endpoint::RestoreDays, "1|true|cramps||36.60|||ghi chú|5-3-2016|||||||||6-3-2016|");
    EXPECT_EQ(m_service.bodies(Endpoint::RestoreExtras), (std::vector<std::string>{"aB3dE6gH9jK2mN"}));
    EXPECT_EQ(listNote(*m_store), "1-1-2016,");  // nor the days before the tools' records
    EXPECT_TRUE(shownKeys().empty());

    // An empty reply means that the backup holds no records of the tools. It is the last step, and
    // only now is everything written.
    reply(Endpoint::RestoreExtras, "");
    EXPECT_EQ(listNote(*m_store), "5-3-2016,6-3-2016,");
    EXPECT_EQ(m_store->getString("5-3-2016"), "true|cramps||36.60|||ghi chú|1|");
    EXPECT_EQ(m_store->getString("6-3-2016"), "||||||||");
    EXPECT_FALSE(m_store->contains("1-1-2016"));  // only in the old index: its notes go with it
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResC"}));
}

TEST_F(SaveDataTest, ACutGarbledOrHostileDayReplyIsRefusedAndChangesNothing) {
    // Nine pieces, each closed by a bar: a whole day as the service sends it.
    const std::string fiveMarch = "1|true|cramps||36.60|||ghi chú|5-3-2016|";
    const std::string sixMarch = "||||||||6-3-2016|";
    struct Case {
        const char* why;
        std::string reply;
    };
    // The index lists two days, so a whole reply has 18 pieces. A cut or a surplus shows in the
    // count. The first day sent twice also makes 18, so the keys must be matched against the index
    // as well, and the last two rows pass both checks and fail on a field's content.
    const Case cases[] = {
        {"cut inside a day", fiveMarch + "|||||"},
        {"cut after the first day", fiveMarch},
        {"pieces after the last day", fiveMarch + sixMarch + "x|y|"},
        {"a day the index does not list", fiveMarch + sixMarch + "||||||||appPass|"},
        {"a day twice instead of both", fiveMarch + fiveMarch},
        {"a field that no note screen writes", "1|maybe|||||||5-3-2016|" + sixMarch},
        {"a temperature that is no number", "1||||abc||||5-3-2016|" + sixMarch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        storeDays({{"1-1-2016", "true||||||||"}});
        ASSERT_TRUE(nm::settings::setPregnancyDates(*m_store, 1450000000, 1470000000));
        restoreSignedIn();
        // The header brings dates that differ from the stored ones, so the check on the start date
        // below shows that they were not applied ahead of the days.
        reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|1-2-2016|7-11-2016|||5-3-2016,6-3-2016,|");
        reply(Endpoint::RestoreDays, c.reply);
        EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResF"}));
        EXPECT_EQ(listNote(*m_store), "1-1-2016,");
        EXPECT_EQ(m_store->getString("1-1-2016"), "true||||||||");
        EXPECT_FALSE(m_store->contains("5-3-2016"));
        EXPECT_FALSE(m_store->contains("appPass"));
        EXPECT_EQ(nm::settings::startDate(*m_store), 1450000000);
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, AnIndexThatListsOtherKeysThanDaysIsRefusedBeforeAnyDayIsFetched) {
    // Two entries are not dates at all, one has leading zeros that day keys do not use, one names
    // a 32nd of January, and the last lacks the comma that must close each key.
    for (const char* index : {"5-3-2016,appPass,", "5-3-2016,kUId,", "05-03-2016,", "32-1-2016,", "5-3-2016"}) {
        SCOPED_TRACE(index);
        storeDays({{"1-1-2016", "true||||||||"}});
        restoreSignedIn();
        reply(Endpoint::RestoreHeader, std::string("aB3dE6gH9jK2mN|||||") + index + "|");
        EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResF"}));
        EXPECT_EQ(m_service.bodies(Endpoint::RestoreDays).size(), 0u);
        EXPECT_EQ(listNote(*m_store), "1-1-2016,");
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, ABackupSendsOnlyDayKeysValuesWhateverTheIndexHolds) {
    ASSERT_TRUE(m_store->setString("appPass", "sha256:00112233445566778899aabbccddeeff:secretdigest"));
    ASSERT_TRUE(nm::settings::setUserId(*m_store, "u-17"));
    ASSERT_TRUE(m_store->setString("5-3-2016", "true|||||||1|"));
    // Of these six entries just one is sent: names that are not days, the padded spelling and the
    // second 5-3-2016 all drop out, both from the header's index and from the day requests.
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "5-3-2016,appPass,kUId,kEmail,5-3-2016,05-03-2016,"));
    backUpSignedIn();
    EXPECT_EQ(m_service.bodies(Endpoint::BackupHeader), (std::vector<std::string>{"12|||||5-3-2016,"}));
    reply(Endpoint::BackupHeader, "9");
    EXPECT_EQ(m_service.bodies(Endpoint::DayBackup), (std::vector<std::string>{"9|true|||||||1|5-3-2016"}));
}

TEST_F(SaveDataTest, TheBackupCarriesThePregnancyDatesAndARestoreBringsThemBack) {
    using nm::localMidnight;
    ASSERT_TRUE(nm::settings::setPregnancyDates(*m_store, int(localMidnight(1, 2, 2016)),
                                                int(localMidnight(7, 11, 2016))));
    storeDays({{"5-3-2016", "||||||||"}});
    backUpSignedIn();
    // The dates travel as day, month and year, not as the stored seconds, so each phone turns them
    // into its own local midnight.
    EXPECT_EQ(m_service.bodies(Endpoint::BackupHeader),
              (std::vector<std::string>{"12|1-2-2016|7-11-2016|||5-3-2016,"}));

    // Without removing them, the old values would still be in the store and the checks at the end
    // would pass even if the restore wrote nothing.
    ASSERT_TRUE(m_store->remove(nm::keys::kStartDate));  // a fresh phone has no dates
    ASSERT_TRUE(m_store->remove(nm::keys::kEndDate));
    restoreSignedIn();
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|1-2-2016|7-11-2016|||5-3-2016,|");
    EXPECT_EQ(nm::settings::startDate(*m_store), 0);  // nothing before the days have come
    reply(Endpoint::RestoreDays, "||||||||5-3-2016|");
    reply(Endpoint::RestoreExtras, "");
    EXPECT_EQ(nm::settings::startDate(*m_store), localMidnight(1, 2, 2016));
    EXPECT_EQ(nm::settings::endDate(*m_store), localMidnight(7, 11, 2016));
}

TEST_F(SaveDataTest, ARestoreFromAPeerThatKeepsNoDatesKeepsTheDevicesDates) {
    ASSERT_TRUE(nm::settings::setPregnancyDates(*m_store, 1450000000, 1470000000));
    restoreSignedIn();
    // Both date pieces are empty here. That means "not known" and leaves the stored dates alone,
    // where a written 0 would lose them.
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|||||5-3-2016,|");
    reply(Endpoint::RestoreDays, "||||||||5-3-2016|");
    reply(Endpoint::RestoreExtras, "");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResC"}));
    EXPECT_EQ(nm::settings::startDate(*m_store), 1450000000);
    EXPECT_EQ(nm::settings::endDate(*m_store), 1470000000);
}

TEST_F(SaveDataTest, TheNameSheChoseIsKeptWhereTheSignInReplyCarriesOnlyItsStart) {
    struct Case {
        const char* stored;
        const char* reply;
        const char* kept;
    };
    // A name that the stored one begins with is taken as a cut form of it and does not replace it.
    // "aB3dE6g|Nguyễn" has 14 characters but at least 16 bytes in UTF-8, so the limit on a sign-in
    // reply, which refuses 16, counts characters.
    const Case cases[] = {
        {"Nguyễn Lan", "aB3dE6g|Nguyễn", "Nguyễn Lan"},  // shortened by the service
        {"Nguyễn Lan", "aB3dE6gH9j|Mai", "Mai"},          // another name: the account's
        {"", "aB3dE6g|Nguyễn", "Nguyễn"},                  // a fresh phone takes what comes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(nm::settings::setUserName(*m_store, c.stored));
        fillAccount();
        press("restore");
        reply(Endpoint::SignIn, c.reply);
        EXPECT_EQ(nm::settings::userName(*m_store), c.kept);
    }
}

TEST_F(SaveDataTest, AFailedDayRequestLeavesTheNotesAsTheyWereAndSaysSo) {
    storeDays({{"1-1-2016", "true||||||||"}});
    restoreSignedIn();
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|||||5-3-2016,|");
    // An empty body cannot be a day reply here, since the index lists a day. It ends the restore
    // without asking for the tools' records.
    reply(Endpoint::RestoreDays, "");
    EXPECT_EQ(listNote(*m_store), "1-1-2016,");
    EXPECT_EQ(m_store->getString("1-1-2016"), "true||||||||");
    EXPECT_FALSE(m_store->contains("5-3-2016"));
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResF"}));
}

TEST_F(SaveDataTest, TheRestoreHeaderRepliesFollowTheirTable) {
    struct Case {
        const char* reply;
        const char* message;
        const char* index;  // "listNote" afterwards
    };
    // One bar separates the last two rows: with five the index is not closed and the header is
    // refused, with six the index is there and empty, which is a valid backup of no days.
    const Case cases[] = {
        {"", "wResF", "1-1-2016,"},          // a failed transfer
        {"NoData", "wResC", "1-1-2016,"},    // no backup: the notes stay
        {"7|||||", "wResF", "1-1-2016,"},    // five pieces: nothing can be read
        {"7||||||", "wResC", ""},            // a backup of no days: no notes stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        storeDays({{"1-1-2016", "true||||||||"}});
        restoreSignedIn();
        reply(Endpoint::RestoreHeader, c.reply);
        // A backup of no days still has the tools' records to fetch.
        if (m_service.waiting(Endpoint::RestoreExtras) > 0) reply(Endpoint::RestoreExtras, "");
        EXPECT_EQ(shownKeys(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(listNote(*m_store), c.index);
        // An empty expected index also means that the old day's value is gone, so the note is
        // looked for only where the index was kept.
        EXPECT_EQ(m_store->getString("1-1-2016"), *c.index ? "true||||||||" : "");
        EXPECT_EQ(m_service.bodies(Endpoint::RestoreDays).size(), 0u);
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

// The tools' records as a device holds them: kick and contraction sessions
// and reminders, a title holding the protocol's separators and Vietnamese.
constexpr char kKicks[] = "5-3-2016,1457168400,754,10,0;";
constexpr char kContractions[] = "1457168400/55,1457168700/62;";
// The Vietnamese letters are written as UTF-8 bytes. A hex escape runs on through any hex digit
// after it; here m and n follow, which are none, so the literal needs no split.
constexpr char kAppointments[] = "2027-01-12 09:30 Kh\xC3\xA1m thai | l\xE1\xBA\xA7n 2\n";
constexpr char kTablet[] = "on 08:30";

TEST_F(SaveDataTest, TheToolsRecordsGoOutAsStoredAndTheBackupIsCompleteOnlyWhenTheyAreStoredToo) {
    struct Case {
        const char* why;
        long status;  // the answer to every record
        const char* body;
        const char* message;
    };
    // A refusal or an unknown endpoint costs only the tools' records, and the message says so in
    // its own words. The 404 has an empty body like a failed transfer, but its status makes it a
    // final answer.
    const Case cases[] = {
        {"stored", 200, "Done", "wBaC"},
        {"refused", 400, "False", "wBaFExtras"},
        // A service without the endpoint: an answer, not sent again.
        {"unknown to the service", 404, "", "wBaFExtras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        storeDays({{"5-3-2016", "||||||||"}});
        ASSERT_TRUE(m_store->setString(nm::keys::kKickSessions, kKicks));
        ASSERT_TRUE(m_store->setString(nm::keys::kContractionSessions, kContractions));
        ASSERT_TRUE(m_store->setString(nm::keys::kAppointments, kAppointments));
        ASSERT_TRUE(m_store->setString(nm::keys::kTabletReminder, kTablet));
        backUpSignedIn();
        reply(Endpoint::BackupHeader, "9");
        // Each record is the last piece of its body and goes in unchanged, so the bar and the line
        // break inside the appointments need no escaping.
        EXPECT_EQ(m_service.bodies(Endpoint::ExtraBackup),
                  (std::vector<std::string>{std::string("9|kickSessions|") + kKicks,
                                            std::string("9|contractionSessions|") + kContractions,
                                            std::string("9|appointments|") + kAppointments,
                                            std::string("9|tabletReminder|") + kTablet}));
        reply(Endpoint::DayBackup, "Done");
        EXPECT_TRUE(shownKeys().empty());  // the records are still on their way
        answerExtras(c.body, c.status);
        // Time enough for a second attempt to show itself; the count of four below then proves
        // that none was made.
        drive().advance(10);  // past any retry
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{nm::LocalizedString(ctx(), c.message)}));
        EXPECT_EQ(m_service.bodies(Endpoint::ExtraBackup).size(), 4u);
        dismissMessages();
        ctx().messages().clearHistory();
        m_service.clear();
    }
}

TEST_F(SaveDataTest, ARecordWhoseTransferFailedIsSentAgainLikeADay) {
    storeDays({{"5-3-2016", "||||||||"}});
    backUpSignedIn();
    reply(Endpoint::BackupHeader, "9");
    reply(Endpoint::DayBackup, "Done");
    // The records are answered in the order they were sent, so the fourth, the tablet reminder, is
    // the one that fails.
    for (int i = 0; i < 3; ++i) m_service.answer(Endpoint::ExtraBackup, "Done");
    m_service.fail(Endpoint::ExtraBackup);
    drive().frame();
    EXPECT_TRUE(shownKeys().empty());
    drive().advance(nm::SaveData::kFirstRetryDelay + 0.1f);
    // The latest request repeats the failed record alone; the three already stored are not sent
    // again.
    EXPECT_EQ(m_service.bodies(Endpoint::ExtraBackup).back(), "9|tabletReminder|");
    reply(Endpoint::ExtraBackup, "Done");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wBaC"}));
}

TEST_F(SaveDataTest, ARestoreWritesTheToolsRecordsWithTheDaysAndClearsThoseTheBackupHadEmpty) {
    storeDays({{"1-1-2016", "true||||||||"}});
    ASSERT_TRUE(m_store->setString(nm::keys::kKickSessions, "1-1-2016,1451606400,600,10,0;"));
    ASSERT_TRUE(m_store->setString(nm::keys::kTabletReminder, "off 07:00"));
    restoreSignedIn();
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|||||5-3-2016,|");
    reply(Endpoint::RestoreDays, "||||||||5-3-2016|");
    std::string extras;
    // The records are added in another order than the backup sends them, so the restore has to go
    // by key and not by position.
    nm::net::appendRestoredExtra(extras, "appointments", kAppointments);
    nm::net::appendRestoredExtra(extras, "contractionSessions", kContractions);
    nm::net::appendRestoredExtra(extras, "kickSessions", "");
    nm::net::appendRestoredExtra(extras, "tabletReminder", kTablet);
    reply(Endpoint::RestoreExtras, extras);
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResC"}));
    EXPECT_EQ(listNote(*m_store), "5-3-2016,");
    EXPECT_EQ(m_store->getString(nm::keys::kAppointments), kAppointments);
    EXPECT_EQ(m_store->getString(nm::keys::kContractionSessions), kContractions);
    // An empty record in the reply removes the phone's own, unlike a reply that does not name the
    // record, which leaves it alone.
    EXPECT_FALSE(m_store->contains(nm::keys::kKickSessions));  // empty in the backup
    EXPECT_EQ(m_store->getString(nm::keys::kTabletReminder), kTablet);
}

TEST_F(SaveDataTest, TheExtrasRepliesFollowTheirTable) {
    const std::string kept = "1-1-2016,1451606400,600,10,0;";
    struct Case {
        const char* why;
        long status;
        const char* body;
        const char* message;
        bool restored;     // the days and index written
        const char* kicks;  // "kickSessions" afterwards
    };
    // A record is its key, the length of its value and the value, each closed by a bar. In
    // "kickSessions|3|a|b|" the 3 takes in the bar, giving "a|b"; a length of 30 runs past the end
    // and shows a cut. An empty reply and a 404 both mean there are no records, so the days are
    // still restored. One bad record, by contrast, refuses the whole restore, days included.
    const Case cases[] = {
        {"a backup made by another client", 200, "", "wResC", true, kept.c_str()},
        {"a service without the endpoint", 404, "", "wResC", true, kept.c_str()},
        {"the records", 200, "kickSessions|3|a|b|", "wResC", true, "a|b"},
        {"a failed transfer", 0, "", "wResF", false, kept.c_str()},
        {"a service briefly unable", 503, "", "wResF", false, kept.c_str()},
        {"a refusal", 403, "", "wResF", false, kept.c_str()},
        {"a cut reply", 200, "kickSessions|30|a|", "wResF", false, kept.c_str()},
        {"a key that is no tool's", 200, "kickSessions|1|a|appPass|1|x|", "wResF", false, kept.c_str()},
        {"a record that is not UTF-8", 200, "appointments|1|\xFF|", "wResF", false, kept.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        storeDays({{"1-1-2016", "true||||||||"}});
        // Set anew in each round, because the row that brings records leaves "a|b" here.
        ASSERT_TRUE(m_store->setString(nm::keys::kKickSessions, kept));
        restoreSignedIn();
        reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|||||5-3-2016,|");
        reply(Endpoint::RestoreDays, "||||||||5-3-2016|");
        m_service.answerWith(Endpoint::RestoreExtras, {c.status, c.body});
        drive().frame();
        EXPECT_EQ(shownKeys(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(listNote(*m_store), c.restored ? "5-3-2016," : "1-1-2016,");
        EXPECT_EQ(m_store->getString(nm::keys::kKickSessions), c.kicks);
        EXPECT_FALSE(m_store->contains("appPass"));
        dismissMessages();
        ctx().messages().clearHistory();
    }
}

TEST_F(SaveDataTest, WithoutAConnectionNothingIsSentAndTheUserIsTold) {
    m_host->setConnected(false);
    fillAccount();
    pressBackup();
    // The first message must be closed before the second button can be pressed.
    dismissMessages();
    press("restore");
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wInter", "wInter"}));
    // Unlike the case of an empty box, a press without a connection leaves nothing pending, so a
    // later sign-in will not start it.
    EXPECT_FALSE(screen().backupPending());
    EXPECT_FALSE(screen().restorePending());
    EXPECT_EQ(m_service.sentCount(), 0u);
}

TEST_F(SaveDataTest, WithAnEmptyBoxNothingIsSentAndTheButtonStaysPending) {
    typeInto("email", kEmail);
    pressBackup();
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wsup"}));
    // The press is remembered although the password is missing, so the next accepted sign-in
    // carries the backup out.
    EXPECT_TRUE(screen().backupPending());
    EXPECT_EQ(m_service.sentCount(), 0u);
}

TEST_F(SaveDataTest, RepliesThatArriveAfterTheScreenWasLeftAreDropped) {
    // Stored before the home button is pressed, so the home screen has a pregnancy to show.
    storePregnancyStartedDaysAgo(28);
    fillAccount();
    pressBackup();
    press("home");
    ASSERT_EQ(screenAs<nm::SaveData>(), nullptr);
    reply(Endpoint::AccountCreation, "Done");
    // A "Done" that was handled would have stored the e-mail and sent the sign-in, as the first
    // backup test shows. Neither may happen once the screen is gone.
    EXPECT_FALSE(m_store->contains("kEmail"));
    EXPECT_EQ(m_service.bodies(Endpoint::SignIn).size(), 0u);
}

TEST_F(SaveDataTest, TheBackKeyReturnsToTheSettings) {
    ctx().navigation().registerScreen(nm::ScreenId::Settings, [] {
        auto scene = tk::Scene::create();
        scene->setName("settings");
        return scene;
    });
    drive().back();
    EXPECT_EQ(ctx().director().runningScene()->getName(), "settings");
}

// The store as a file in a folder of the test's own, to compare its bytes.
class SaveDataFileTest : public OnlineScreenTest {
protected:
    // The store has to exist before the base class is built, which is why folder() and openIn()
    // are static and use no member.
    SaveDataFileTest() : OnlineScreenTest(openIn(folder())) {}
    // The driver and the context go first, so nothing works with the screen while its files are
    // being removed. The error code overload keeps a failed removal from throwing out of the
    // destructor.
    ~SaveDataFileTest() override {
        m_drive.reset();
        m_ctx.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
    void SetUp() override { run(nm::SaveData::createScene); }

    static std::filesystem::path folder() {
        // The process id keeps test programs that run at the same time out of each other's folder.
        return std::filesystem::temp_directory_path() / ("nm-savedata-" + std::to_string(::getpid()));
    }
    static std::unique_ptr<nm::KeyValueStore> openIn(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        auto opened = nm::KeyValueStore::open((dir / "ninemoons.db").string());
        // ASSERT works only in functions that return nothing, so a store that cannot be opened is
        // reported by throwing.
        if (!opened) throw std::runtime_error(opened.error());
        return std::move(*opened);
    }
    // The store file and its log, as they lie on disk now.
    static std::string storeBytes() {
        std::string bytes;
        // SQLite may keep recent changes in the "-wal" log before they reach the main file, so
        // both are read. A file that is not there adds no bytes, and the zero after each keeps
        // bytes of one from passing as bytes of the other.
        for (const char* name : {"ninemoons.db", "ninemoons.db-wal"}) {
            std::ifstream in(folder() / name, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            bytes += '\0';
        }
        return bytes;
    }
};

TEST_F(SaveDataFileTest, ARestoreFromACutReplyChangesNoByteOfTheStoreFile) {
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "1-1-2016,"));
    ASSERT_TRUE(m_store->setString("1-1-2016", "true|mệt||36.60|||||"));
    ASSERT_TRUE(nm::settings::setPregnancyDates(*m_store, 1450000000, 1470000000));
    typeInto("email", kEmail);
    typeInto("password", kPassword);
    press("restore");
    reply(Endpoint::SignIn, "12|Lan");
    reply(Endpoint::RestoreHeader, "aB3dE6gH9jK2mN|1-2-2016|7-11-2016|||5-3-2016,6-3-2016,|");
    // Taken after the sign-in, which writes the user id, name and e-mail itself. From here on a
    // refused restore must leave the files untouched.
    const std::string before = storeBytes();
    reply(Endpoint::RestoreDays, "1|true|cramps||36.60|||ghi chú|5-3-2016|||||");  // cut in the second day
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"wResF"}));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the whole
    // binary content.
    EXPECT_TRUE(storeBytes() == before) << "the store file changed";
}

}  // namespace
}  // namespace nmtest
