// What both stores must hold to under concurrent use: days sent at once from
// many threads are all stored, the backup completes exactly once, and a day
// the backup does not list fails alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DayKeys.h"
#include "ServiceTestSupport.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"
#include "store/SqliteStore.h"

namespace nm::service::testing {
namespace {

class Stores : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
        store = openFreshStore(GetParam(), dir);
    }
    TempDir dir;
    std::unique_ptr<Store> store;
};

TEST_P(Stores, ConcurrentDaysAreAllStoredAndCompleteTheBackupOnce) {
    const auto keys = consecutiveDayKeys(400);
    std::int64_t older = store->createBackup(1, "", {}, "", 100);
    std::int64_t backup = store->createBackup(1, "index", keys, "a|b|||", 200);
    std::atomic<std::size_t> next{0};
    std::atomic<int> completed{0}, notListed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < keys.size();) {
                if (store->addDay(backup, keys[i], "|" + keys[i] + "|||||||") == DayOutcome::Completed) {
                    ++completed;
                }
                // A stray day in between must not spoil the ones around it.
                if (i % 50 == 0 && store->addDay(backup, "1-1-1999", "||||||||") == DayOutcome::NotListed) {
                    ++notListed;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(completed.load(), 1);
    EXPECT_EQ(notListed.load(), 8);
    auto days = store->daysOf(backup);
    ASSERT_EQ(days.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(days[i].dayKey, keys[i]);  // in index order
        EXPECT_EQ(days[i].value, "|" + keys[i] + "|||||||");
    }
    std::optional<Backup> newest = store->newestCompleteBackup(1);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, backup);
    EXPECT_TRUE(store->daysOf(older).empty());
    EXPECT_EQ(store->addDay(backup, keys[0], "true||||||||"), DayOutcome::Stored);  // a resend
}

TEST_P(Stores, RateCountersCountPerBucketAndWindow) {
    EXPECT_EQ(store->countEvent("a", 60), 1);
    EXPECT_EQ(store->countEvent("a", 60), 2);
    EXPECT_EQ(store->countEvent("b", 60), 1);
    EXPECT_EQ(store->countEvent("a", 120), 1);
    EXPECT_EQ(store->eventsIn("a", 60), 2);
    store->sweep({1000, 100, 0, 0});
    EXPECT_EQ(store->eventsIn("a", 60), 0);
    EXPECT_EQ(store->eventsIn("a", 120), 1);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, Stores, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, Stores, ::testing::Values(Backend::Postgres));

TEST(SqliteFile, AForeignSqliteFileIsRefusedAndLeftUntouched) {
    TempDir dir;
    std::string path = dir.path() + "/service.db";
    {
        SqliteConnection other(path, SqliteConnection::Mode::ReadWrite);
        other.exec("CREATE TABLE notes(x)");
    }
    auto size = std::filesystem::file_size(path);
    EXPECT_THROW(SqliteStore(path, 1), StoreError);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    // Our own file opens again, and is readable by its owner alone.
    TempDir ours;
    { SqliteStore first(ours.path() + "/service.db", 1); }
    SqliteStore second(ours.path() + "/service.db", 1);
    EXPECT_EQ(std::filesystem::status(ours.path() + "/service.db").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SqliteFile, ABackupUnderWayInAVersion1DatabaseCompletesAfterTheUpgrade) {
    TempDir dir;
    std::string path = dir.path() + "/service.db";
    std::int64_t backup = 0;
    {
        SqliteStore store(path, 1);
        backup = store.createBackup(1, "index", {"1-1-2020", "2-1-2020"}, "", 100);
        EXPECT_EQ(store.addDay(backup, "1-1-2020", "||||||||"), DayOutcome::Stored);
    }
    {
        // As version 1 left it: the count of days received on the backups row.
        SqliteConnection db(path, SqliteConnection::Mode::ReadWrite);
        db.exec("UPDATE backups SET received = 1");
        db.exec("DROP TABLE backup_progress");
        db.exec("ALTER TABLE backups DROP COLUMN header_pieces");
        db.exec("DROP TABLE backup_extras");
        db.exec("ALTER TABLE backups DROP COLUMN revision");
        db.exec("DROP INDEX backup_days_in_order");
        db.exec("UPDATE schema_version SET version = 1");
    }
    SqliteStore upgraded(path, 1);
    EXPECT_FALSE(upgraded.newestCompleteBackup(1));
    EXPECT_EQ(upgraded.addDay(backup, "2-1-2020", "||||||||"), DayOutcome::Completed);
    EXPECT_EQ(upgraded.newestCompleteBackup(1)->id, backup);
    EXPECT_EQ(upgraded.daysOf(backup).size(), 2u);  // read in pages, at the revision it was given
}

TEST(SqliteFile, ADatabaseFromANewerServiceIsRefused) {
    TempDir dir;
    std::string path = dir.path() + "/service.db";
    { SqliteStore created(path, 1); }
    {
        SqliteConnection db(path, SqliteConnection::Mode::ReadWrite);
        db.exec("UPDATE schema_version SET version = 99");
    }
    try {
        SqliteStore reopened(path, 1);
        ADD_FAILURE() << "opened a schema it does not know";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer service"), std::string::npos) << error.what();
    }
}

TEST(SqliteFile, ABackupKeptBeforeHeaderPiecesWereKeptComesBackWithEmptyOnes) {
    TempDir dir;
    std::string path = dir.path() + "/service.db";
    { SqliteStore created(path, 1); }
    {
        // The file as the first schema left it, with one complete backup.
        SqliteConnection db(path, SqliteConnection::Mode::ReadWrite);
        db.exec("DROP TABLE backups");
        db.exec("DROP TABLE backup_progress");
        db.exec("DROP TABLE backup_extras");
        db.exec("DROP INDEX backup_days_in_order");
        db.exec(schema::migrations(schema::Dialect::Sqlite)[0][3]);
        db.exec("INSERT INTO backups VALUES (1, 7, '5-3-2016,', 100, 1, 1, 1)");
        db.exec("UPDATE schema_version SET version = 1");
    }
    SqliteStore upgraded(path, 1);
    auto backup = upgraded.newestCompleteBackup(7);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->index, "5-3-2016,");
    EXPECT_EQ(backup->headerPieces, "");
    // The tools' records join a backup kept before they travelled.
    EXPECT_TRUE(upgraded.setExtra(1, "kickSessions", "5-3-2016,1457168400,754,10,0;"));
    EXPECT_EQ(upgraded.extrasOf(1).size(), 1u);
}

}  // namespace
}  // namespace nm::service::testing
