// The app's online screens against the real ninemoons-service, started by
// each test on a free loopback port with a fresh store: a backup of 400 days
// restored into a fresh data directory, the tools' records restored with
// the notes, a chat message from one app seen by
// another, a post over the service's limit, and a service that stops in the
// middle of a backup.
#include "OnlineSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "model/DayIndex.h"
#include "model/DayKey.h"
#include "model/Contractions.h"
#include "model/DayRecord.h"
#include "model/KickSessions.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "screens/home/MainScreen.h"
#include "screens/notes/ListNote.h"
#include "screens/online/ChatLayer.h"
#include "screens/online/SaveData.h"
#include "store/KeyValueStore.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "testdriver/TestDriver.h"
#include "context/LocalizedString.h"

namespace nm {
namespace {

// Days of every kind of note the day screen writes, Vietnamese among them,
// from a fixed seed.
void writeVariedDays(KeyValueStore& store, int count) {
    // The standard fixes the output of mt19937 for a given seed, and the draws below use a plain
    // remainder instead of a library distribution, whose results may differ between platforms.
    std::mt19937 random(20160305);
    const char* texts[] = {"", "cramps", "Thứ Hai, mệt và buồn nôn", "đau lưng nhẹ", "ngủ ngon 😊",
                           "headache; took a walk", "Ăn cháo, uống nước dừa"};
    const char* intercourse[] = {"", kIntercourseYes, kIntercourseNo};
    // Takes the list by reference so that it stays an array and std::size can count it. An empty
    // string is among the choices, so a field may also be written with no text.
    auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
    for (int i = 0; i < count; ++i) {
        std::tm date{};
        // The day number runs past the end of January on purpose, and mktime carries it over: i =
        // 31 gives 32 January, which becomes 1 February 2015, and i = 399 ends on 4 February 2016.
        date.tm_mday = 1 + i;
        date.tm_mon = 0;
        date.tm_year = 2015 - 1900;
        // Noon leaves hours on either side, so an hour's daylight-saving adjustment in mktime
        // cannot push the date onto a neighbouring day.
        date.tm_hour = 12;
        std::mktime(&date);
        std::string key = dayKeyOf(date);
        // One record for each day, handed to every change of that day, so the fields build up
        // together. A failed assertion inside the lambda leaves only the lambda: the test is
        // marked failed, but the remaining fields are still tried.
        DayRecord record;
        auto set = [&](DayField field, std::string text) {
            ASSERT_TRUE(writeDayChange(store, key, record, field, text));
        };
        set(DayField::Intercourse, pick(intercourse));
        set(DayField::Symptoms, pick(texts));
        set(DayField::Moods, pick(texts));
        // Gives 36.60 or 37.60 on about half the days; the others have no temperature, so records
        // with gaps are covered too.
        if (random() % 2) set(DayField::Temperature, std::to_string(36 + int(random() % 2)) + ".60");
        if (random() % 3 == 0) set(DayField::Weight, "58.25");
        set(DayField::Medicine, pick(texts));
        set(DayField::Note, std::string(pick(texts)) + " " + std::to_string(i));
    }
}

// What the notes look like in one store: the raw index text and the stored value of each day it
// lists, in index order. Equality is exact, so a changed order counts as a difference as well as a
// changed byte.
struct Snapshot {
    std::string index;
    std::vector<std::pair<std::string, std::string>> days;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshotOf(const KeyValueStore& store) {
    Snapshot s{settings::listNote(store), {}};
    // Goes by the index, so a day stored without being listed there does not appear in the
    // snapshot.
    for (const std::string& key : DayIndex::load(store).keys()) s.days.emplace_back(key, storedDayValue(store, key));
    return s;
}

// Fills in the same account on any phone, which is how a restore finds what another phone backed
// up. It only starts the work: the caller has to settle or finish before looking at messages or
// the store.
void signInAndPress(Phone& phone, const char* button) {
    phone.open(ScreenId::Backup);
    phone.typeInto("email", "lan@example.com");
    phone.typeInto("password", "secret7");
    phone.press(button);
    if (std::string(button) == "backup") phone.agreeToANewAccount("secret7");
}

TEST(OnlineEndToEnd, ABackupOf400DaysRestoresByteForByteIntoAFreshDataDirectory) {
    Service service;
    // The folders and the service outlive both phones, while each phone lives in a block of its
    // own, because the first must be gone before the second is made.
    TempDir first, second;
    Snapshot backedUp;
    {
        Phone phone(first.path(), service.url());
        writeVariedDays(phone.store(), 400);
        backedUp = snapshotOf(phone.store());
        // Makes sure there is something to compare; two empty snapshots would be equal as well.
        ASSERT_EQ(backedUp.days.size(), 400u);
        signInAndPress(phone, "backup");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wBaC"}));
    }
    {
        Phone phone(second.path(), service.url());
        DayRecord localOnly;
        // This day lies outside the dates backed up, which end in February 2016. The equality
        // below therefore also proves that a restore replaces the phone's own notes and does not
        // merge with them.
        ASSERT_TRUE(writeDayChange(phone.store(), "1-6-2016", localOnly, DayField::Note, "only on this phone"));
        signInAndPress(phone, "restore");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wResC"}));
        Snapshot restored = snapshotOf(phone.store());
        // Compared separately first because a mismatch of two strings is printed in full, whereas
        // the whole snapshot only reports false.
        EXPECT_EQ(restored.index, backedUp.index);
        EXPECT_TRUE(restored == backedUp);
    }
}

// The longest notes the boxes take, in letters of two and three bytes and in
// emoji of four, and the pregnancy's dates, come back whole on a new phone,
// which then opens on the home screen she had, not on the setup.
TEST(OnlineEndToEnd, TheLongestNotesAndThePregnancyDatesComeBackWholeOnANewPhone) {
    Service service;
    TempDir first, second;
    // The limit is counted in characters here, so the emoji text takes four times kMaxNoteLength
    // bytes. A step that cut by bytes would shorten it or split a character.
    auto repeated = [](const char* character) {
        std::string text;
        for (int i = 0; i < ListNote::kMaxNoteLength; ++i) text += character;
        return text;
    };
    // Seconds since 1970, which for 2016 are about 1.45 to 1.48 billion and so fit an int of 32
    // bits. The two dates are 280 days apart.
    const int start = int(localMidnight(1, 2, 2016)), due = int(localMidnight(7, 11, 2016));
    Snapshot backedUp;
    {
        Phone phone(first.path(), service.url());
        ASSERT_TRUE(settings::setPregnancyDates(phone.store(), start, due));
        DayRecord day;
        // This change and the next belong to the same day and share its record; the following day
        // starts from a fresh one.
        ASSERT_TRUE(writeDayChange(phone.store(), "5-3-2016", day, DayField::Note, repeated("ệ")));
        ASSERT_TRUE(writeDayChange(phone.store(), "5-3-2016", day, DayField::Symptoms, repeated("\xF0\x9F\x98\x8A")));
        DayRecord other;
        ASSERT_TRUE(writeDayChange(phone.store(), "6-3-2016", other, DayField::Moods, repeated("ă")));
        backedUp = snapshotOf(phone.store());
        signInAndPress(phone, "backup");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wBaC"}));
    }
    {
        Phone phone(second.path(), service.url());
        signInAndPress(phone, "restore");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wResC"}));
        EXPECT_TRUE(snapshotOf(phone.store()) == backedUp);
        EXPECT_EQ(settings::startDate(phone.store()), start);
        EXPECT_EQ(settings::endDate(phone.store()), due);
        phone.open(ScreenId::Home);
        phone.drive().advance(0.5);
        auto shown = phone.drive().director().runningScene()->getChildren();
        // Stops here when nothing is shown, since front() on an empty list is undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(std::dynamic_pointer_cast<MainScreen>(shown.front()), nullptr) << "not the home screen";
    }
}

// Every tool's record comes back on a fresh install with the notes: the kick
// and contraction sessions, the appointments and the tablet reminder, each
// through the tool's own reader and writer.
TEST(OnlineEndToEnd, ABackupWithEveryToolsRecordRestoresThemAllOnAFreshInstall) {
    Service service;
    TempDir first, second;
    // The two sessions start 86400 seconds apart, matching their neighbouring day keys, and differ
    // in the last flag so that both of its values make the trip.
    const std::vector<KickSession> kicks = {{"5-3-2016", 1457168400, 754, 10, false},
                                            {"6-3-2016", 1457254800, 1800, 4, true}};
    std::vector<ContractionSession> contractions(1);
    // The -1 stands for a contraction still running, as the isRunning check below shows, so it
    // must return as it is and not as a length or zero.
    contractions[0].contractions = {{1457168400, 55}, {1457168700, 62}, {1457169000, -1}};
    // The first title holds '|' and ',', which also serve as separators in the service's texts.
    // Unlike in the chat, they must come back unchanged.
    const std::vector<Appointment> appointments = {
        {2027, 1, 12, 9, 30, "Khám thai | lần 2, siêu âm"}, {2027, 2, 1, 14, 0, "Midwife"}};
    const TabletReminder tablet{true, 8, 30};
    Snapshot backedUp;
    {
        Phone phone(first.path(), service.url());
        writeVariedDays(phone.store(), 3);
        for (const KickSession& kick : kicks) ASSERT_TRUE(saveKickSession(phone.store(), kick));
        ASSERT_TRUE(saveContractionSessions(phone.store(), contractions));
        ASSERT_TRUE(settings::setAppointments(phone.store(), appointments));
        ASSERT_TRUE(settings::setTabletReminder(phone.store(), tablet));
        // The snapshot covers only the day notes, so each tool's record needs its own check after
        // the restore.
        backedUp = snapshotOf(phone.store());
        signInAndPress(phone, "backup");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wBaC"}));
    }
    {
        Phone phone(second.path(), service.url());
        signInAndPress(phone, "restore");
        ASSERT_TRUE(phone.settle());
        EXPECT_EQ(phone.messages(), phone.messagesOf({"wResC"}));
        EXPECT_TRUE(snapshotOf(phone.store()) == backedUp);
        EXPECT_EQ(loadKickSessions(phone.store()), kicks);
        auto restored = loadContractionSessions(phone.store());
        // The sizes are asserted before the elements are indexed, so a lost session fails the test
        // instead of reading past the end.
        ASSERT_EQ(restored.size(), 1u);
        ASSERT_EQ(restored[0].contractions.size(), 3u);
        EXPECT_EQ(restored[0].contractions[1].seconds, 62);
        EXPECT_TRUE(restored[0].contractions[2].isRunning());
        EXPECT_EQ(settings::appointments(phone.store()), appointments);
        EXPECT_EQ(settings::tabletReminder(phone.store()), tablet);
    }
}

TEST(OnlineEndToEnd, AChatMessagePostedOnOnePhoneIsSeenOnAnother) {
    Service service;
    TempDir first, second;
    {
        Phone phone(first.path(), service.url());
        // The name is stored before the chat opens, and differs on the second phone, so that the
        // message counts there as somebody else's and is shown with its sender.
        ASSERT_TRUE(settings::setUserName(phone.store(), "Lan"));
        phone.open(ScreenId::Chat);
        ASSERT_TRUE(phone.settle());
        phone.typeInto("message", "Xin chào | các mẹ");
        phone.press("send");
        ASSERT_TRUE(phone.settle());
        // Hers, on her own phone: the text, without her name.
        EXPECT_TRUE(phone.drive().findByText("Xin chào \xC2\xA6 các mẹ"));
        EXPECT_FALSE(phone.drive().findByText("Lan"));
    }
    {
        Phone phone(second.path(), service.url());
        ASSERT_TRUE(settings::setUserName(phone.store(), "Mai"));
        phone.open(ScreenId::Chat);
        ASSERT_TRUE(phone.settle());
        EXPECT_TRUE(phone.drive().findByText("Lan"));
        // A '|' in a message comes back as a broken bar, so the list still
        // splits into whole messages.
        EXPECT_TRUE(phone.drive().findByText("Xin chào \xC2\xA6 các mẹ"));
        EXPECT_TRUE(phone.messages().empty());
    }
}

TEST(OnlineEndToEnd, AServiceThatStopsInTheMiddleOfABackupMakesItFailNotComplete) {
    Service service;
    TempDir data;
    Phone phone(data.path(), service.url());
    // Enough days that plenty are still waiting when about 30 have been answered.
    writeVariedDays(phone.store(), 1000);
    signInAndPress(phone, "backup");
    // Replies as they come, until the screen says 30 days have been answered.
    nm::HttpClient& http = phone.ctx().http();
    auto progress = std::dynamic_pointer_cast<tk::Label>(phone.drive().findByName("progress"));
    // Zero while the label is hidden or empty; otherwise the number after the colon. stoi skips
    // the leading space and stops at the first character that is no digit, so a text like "Days:
    // 30 of 1000" gives 30.
    auto answered = [&] {
        const std::string shown = progress->isVisibleInTree() ? progress->getString() : "";
        return shown.empty() ? 0 : std::stoi(shown.substr(shown.find(':') + 1));
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kPatience));
    while (answered() < 30 && http.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        // The count is read before the frame runs, so a reply that lands during the frame is
        // already past it and is not waited for again. A step of zero handles replies without
        // moving the app's clock.
        long seen = http.delivered();
        phone.drive().director().step(0);
        // Skipped once 30 is reached, so the service is stopped promptly with work still
        // outstanding.
        if (answered() < 30) http.waitForDelivery(seen, deadline);
    }
    ASSERT_GE(answered(), 30);
    ASSERT_GT(http.pending(), 0) << "the backup ended before the service was stopped";
    service.kill();
    // Needs finish and not settle: retries wait on the app's clock, which finish moves forward
    // until a message box appears.
    ASSERT_TRUE(phone.finish());
    ASSERT_EQ(phone.messages().size(), 1u);
    // Only the beginning is compared, because the number of missing days depends on how far the
    // backup had got when the service died.
    EXPECT_EQ(phone.messages()[0].rfind("Backup incomplete: ", 0), 0u) << phone.messages()[0];
}

TEST(OnlineEndToEnd, APostOverTheServicesLimitTellsHerToWaitAndKeepsHerText) {
    Service service;
    TempDir data;
    Phone phone(data.path(), service.url());
    ASSERT_TRUE(settings::setUserName(phone.store(), "Lan"));
    phone.open(ScreenId::Chat);
    ASSERT_TRUE(phone.settle());
    auto box = std::dynamic_pointer_cast<tk::EditBox>(phone.drive().findByName("message"));
    for (int post = 1; post <= 6; ++post) {
        phone.typeInto("message", "tin " + std::to_string(post));
        phone.press("send");
        ASSERT_TRUE(phone.settle());
        // An emptied box is the sign that the post was accepted; settling each time keeps the six
        // posts one after another.
        EXPECT_EQ(box->getText(), "");
    }
    EXPECT_TRUE(phone.messages().empty());
    phone.typeInto("message", "tin thứ bảy");  // the seventh within the minute
    phone.press("send");
    ASSERT_TRUE(phone.settle());
    EXPECT_EQ(phone.messages(), phone.messagesOf({"wChatWait"}));
    // The refused text stays in the box, so she can send it again later without retyping it.
    EXPECT_EQ(box->getText(), "tin thứ bảy");
}

}  // namespace
}  // namespace nm
