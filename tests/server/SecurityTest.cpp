// The ids the protocol hands out open nothing for anyone else: tokens are
// bound to the address that signed in and expire, data ids are bound to the
// session, failures are rate-limited, and malformed bodies get nothing.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "GatedStore.h"
#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

using net::Endpoint;

class Security : public ServiceTest {
protected:
    // A signed-in user with a complete one-day backup; returns the user id.
    std::string userWithBackup() {
        std::string userId = signUpAndIn();
        std::string dataId = startBackup(userId, "5-3-2016,");
        call(Endpoint::DayBackup, net::dayBackupBody(dataId, "|secret note|||||||", "5-3-2016"));
        return userId;
    }
    std::string restoreDataId(const std::string& userId) {
        return net::parseRestoreHeaderReply(call(Endpoint::RestoreHeader, userId).body).dataId;
    }
    // `count` requests at once, alternating between this service and a
    // second instance on the same database; the statuses and how often each came.
    std::map<int, int> burst(int count, Endpoint endpoint, const std::function<std::string(int)>& body,
                             const std::function<std::string(int)>& address) {
        auto otherStore = openStoreAgain(dir, storeUrl);
        Service other(*otherStore, clock, tokens, hasher, limits);
        std::vector<int> statuses(static_cast<std::size_t>(count));
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                Service& instance = i % 2 ? other : *service;
                statuses[static_cast<std::size_t>(i)] = instance.handle(endpoint, body(i), address(i)).status;
            });
        }
        for (auto& thread : threads) thread.join();
        std::map<int, int> tally;
        for (int status : statuses) ++tally[status];
        return tally;
    }
};

TEST_P(Security, ATokenFromAnotherAddressGetsNothing) {
    std::string userId = userWithBackup();
    Reply header = call(Endpoint::RestoreHeader, userId, kElsewhere);
    EXPECT_EQ(header.body, "");
    EXPECT_EQ(header.status, 403);
    EXPECT_EQ(call(Endpoint::BackupHeader, net::backupHeaderBody(userId, ""), kElsewhere).body, "false");
    // A data id taken to another address is as useless.
    std::string dataId = restoreDataId(userId);
    EXPECT_EQ(call(Endpoint::RestoreDays, dataId, kElsewhere).body, "");
    EXPECT_NE(call(Endpoint::RestoreDays, dataId).body, "");
}

TEST_P(Security, AnExpiredTokenAndItsDataIdsGetNothing) {
    std::string userId = userWithBackup();
    std::string dataId = restoreDataId(userId);
    std::string uploadId = startBackup(userId, "6-3-2016,");
    clock.advance(limits.sessionSeconds);
    EXPECT_EQ(call(Endpoint::RestoreHeader, userId).body, "");
    EXPECT_EQ(call(Endpoint::RestoreDays, dataId).body, "");
    EXPECT_EQ(call(Endpoint::DayBackup, net::dayBackupBody(uploadId, "||||||||", "6-3-2016")).status, 403);
}

TEST_P(Security, GuessedIdsGetNothing) {
    std::string userId = userWithBackup();
    std::string dataId = restoreDataId(userId);
    SeededTokenSource guesser(7);
    for (const std::string& guess : {std::string("1"), std::string("17"), guesser.next(14),
                                     guesser.next(12), dataId.substr(0, 13), userId + "x"}) {
        EXPECT_EQ(call(Endpoint::RestoreHeader, guess).body, "") << guess;
        EXPECT_EQ(call(Endpoint::RestoreDays, guess).body, "") << guess;
    }
}

TEST_P(Security, AnUploadDataIdCannotReadAndARestoreDataIdCannotWrite) {
    std::string userId = userWithBackup();
    std::string uploadId = startBackup(userId, "5-3-2016,");
    EXPECT_EQ(call(Endpoint::RestoreDays, uploadId).body, "");
    std::string downloadId = restoreDataId(userId);
    EXPECT_EQ(call(Endpoint::DayBackup, net::dayBackupBody(downloadId, "||||||||", "5-3-2016")).status, 403);
}

TEST_P(Security, MalformedBodiesGetNothing) {
    struct Case {
        Endpoint endpoint;
        std::string body;
        const char* reply;
    };
    const Case cases[] = {
        {Endpoint::AccountCreation, "4,a,b", "False"},
        {Endpoint::AccountCreation, "4,a,b,pass,word", "False"},  // a ',' in the password
        {Endpoint::AccountCreation, "5,a,b,c", "False"},
        {Endpoint::AccountCreation, "4,a,b,", "False"},           // no password
        {Endpoint::AccountCreation, "4,a b,c,d", "False"},
        {Endpoint::AccountCreation, "4,a,b\n,c", "False"},
        {Endpoint::SignIn, "4,a", "False"},
        {Endpoint::SignIn, "4,a,c,d", "False"},
        {Endpoint::BackupHeader, "x||||", "false"},
        {Endpoint::DayBackup, "nobar", "False"},
        {Endpoint::RestoreHeader, "", ""},
        {Endpoint::RestoreDays, "", ""},
        {Endpoint::ChatList, "5", ""},
        {Endpoint::ChatPost, "4|Lan", ""},
        {Endpoint::ChatPost, "4||Hi", ""},
        {Endpoint::ChatPost, "4|Lan|", ""},
    };
    for (const Case& c : cases) {
        Reply reply = call(c.endpoint, c.body);
        EXPECT_EQ(reply.body, c.reply) << c.body;
        EXPECT_EQ(reply.status, 400) << c.body;
    }
    EXPECT_EQ(call(Endpoint::ChatList, "4").body, "0|");
}

TEST_P(Security, FailedLookupsAreLimitedPerAddress) {
    std::string userId = userWithBackup();
    for (int i = 0; i < limits.lookupFailuresPerAddress.limit; ++i) {
        call(Endpoint::RestoreHeader, "guess" + std::to_string(i));
    }
    // Now even the right token is refused from this address for a while...
    Reply limited = call(Endpoint::RestoreHeader, userId);
    EXPECT_EQ(limited.body, "");
    EXPECT_EQ(limited.status, 429);
    // ...but not from another one, and not after the window.
    std::string other = signUpAndIn("mai@example.org", "Mai", "pw", kElsewhere);
    EXPECT_EQ(call(Endpoint::RestoreHeader, other, kElsewhere).body, "NoData");
    clock.advance(limits.lookupFailuresPerAddress.seconds);
    EXPECT_NE(call(Endpoint::RestoreHeader, userId).body, "");
}

TEST_P(Security, ABurstOfGuessesOnTwoInstancesIsToldNoNoMoreOftenThanTheLimit) {
    const int limit = limits.lookupFailuresPerAddress.limit;
    auto tally = burst(limit + 20, Endpoint::RestoreHeader,
                       [](int i) { return "guess" + std::to_string(i); }, [](int) { return kHome; });
    EXPECT_EQ(tally[403], limit);
    EXPECT_EQ(tally[429], 20);
}

TEST_P(Security, ABurstOfWrongPasswordsOnTwoInstancesIsCheckedNoMoreOftenThanTheLimit) {
    call(Endpoint::AccountCreation, "4,lan,Lan,right");
    const int limit = limits.signInFailuresPerAccount.limit;
    auto tally = burst(64, Endpoint::SignIn, [](int i) { return "4,lan,wrong" + std::to_string(i); },
                       [](int i) { return "192.0.2." + std::to_string(i + 1); });
    EXPECT_EQ(tally[403], limit);
    EXPECT_EQ(tally[429], 64 - limit);
}

TEST_P(Security, AStrangersWrongPasswordsDoNotLockTheOwnerOutWhereSheSignedInBefore) {
    signUpAndIn("lan@example.org", "Lan", "right", kHome);
    for (int i = 0; i < limits.signInFailuresPerAccount.limit + 5; ++i) {
        call(Endpoint::SignIn, "4,lan@example.org,wrong", "192.0.2." + std::to_string(i + 1));
    }
    EXPECT_EQ(net::parseSignInReply(call(Endpoint::SignIn, "4,lan@example.org,right", kHome).body).kind,
              net::SignInReply::Kind::Accepted);
    // Her own typing errors at home are slowed like anyone's, and do not lock her out either.
    for (int i = 0; i < 3; ++i) call(Endpoint::SignIn, "4,lan@example.org,typo", kHome);
    EXPECT_EQ(net::parseSignInReply(call(Endpoint::SignIn, "4,lan@example.org,right", kHome).body).kind,
              net::SignInReply::Kind::Accepted);
    // From an address she never used, the account's limit holds.
    EXPECT_EQ(call(Endpoint::SignIn, "4,lan@example.org,right", kElsewhere).status, 429);
    // Home is remembered for at least knownAddressSeconds after her last sign-in.
    clock.advance(limits.knownAddressSeconds - 1);
    for (int i = 0; i < limits.signInFailuresPerAccount.limit + 5; ++i) {
        call(Endpoint::SignIn, "4,lan@example.org,wrong", "192.0.2." + std::to_string(i + 1));
    }
    EXPECT_EQ(net::parseSignInReply(call(Endpoint::SignIn, "4,lan@example.org,right", kHome).body).kind,
              net::SignInReply::Kind::Accepted);
}

TEST_P(Security, AFailedSignInIsAnsweredLaterTheMoreFailuresCameBefore) {
    call(Endpoint::AccountCreation, "4,lan,Lan,right");
    std::vector<std::int64_t> delays;
    for (int i = 0; i < 8; ++i) delays.push_back(call(Endpoint::SignIn, "4,lan,wrong", kHome).delayMilliseconds);
    const std::vector<std::int64_t> expected = {250, 500, 1000, 2000, 4000, 8000, 8000, 8000};
    EXPECT_EQ(delays, expected);
    // An unknown e-mail is refused the same way (and after the same hash).
    Reply unknown = call(Endpoint::SignIn, "4,nobody,wrong", kElsewhere);
    EXPECT_EQ(unknown.body, "False");
    EXPECT_EQ(unknown.status, 403);
    EXPECT_EQ(unknown.delayMilliseconds, 250);
    // A right password is answered at once.
    EXPECT_EQ(call(Endpoint::SignIn, "4,lan,right", kElsewhere).delayMilliseconds, 0);
}

TEST_P(Security, SignInFailuresAreLimitedPerAccountAndPerAddress) {
    call(Endpoint::AccountCreation, "4,lan,Lan,right", kHome);
    // Per account: the attacker moves between addresses, the account still locks.
    for (int i = 0; i < limits.signInFailuresPerAccount.limit; ++i) {
        std::string address = "192.0.2." + std::to_string(i + 1);
        EXPECT_EQ(call(Endpoint::SignIn, "4,lan,wrong" + std::to_string(i), address).body, "False");
    }
    Reply locked = call(Endpoint::SignIn, "4,lan,right", kHome);
    EXPECT_EQ(locked.body, "False");
    EXPECT_EQ(locked.status, 429);
    clock.advance(limits.signInFailuresPerAccount.seconds);
    EXPECT_NE(call(Endpoint::SignIn, "4,lan,right", kHome).body, "False");

    // Per address: one address trying many accounts.
    for (int i = 0; i < limits.signInFailuresPerAddress.limit; ++i) {
        call(Endpoint::SignIn, "4,user" + std::to_string(i) + ",pw", kElsewhere);
    }
    EXPECT_EQ(call(Endpoint::SignIn, "4,lan,right", kElsewhere).status, 429);
    EXPECT_NE(call(Endpoint::SignIn, "4,lan,right", kHome).body, "False");
}

TEST_P(Security, AccountCreationIsLimitedPerAddress) {
    for (int i = 0; i < limits.accountCreationsPerAddress.limit; ++i) {
        std::string email = std::to_string(i) + "@example.org";
        EXPECT_EQ(call(Endpoint::AccountCreation, net::accountCreationBody(email, "n", "p")).body, "Done");
    }
    Reply limited = call(Endpoint::AccountCreation, "4,one-more,n,p");
    EXPECT_EQ(limited.body, "False");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(call(Endpoint::AccountCreation, "4,one-more,n,p", kElsewhere).body, "Done");
}

TEST_P(Security, BackupAndRestoreHeadersAreLimitedPerSession) {
    std::string userId = userWithBackup();
    for (int i = 0; i < limits.restoresPerSession.limit; ++i) {
        EXPECT_EQ(restoreDataId(userId).size(), kDataIdLength) << i;
    }
    Reply restores = call(Endpoint::RestoreHeader, userId);
    EXPECT_EQ(restores.status, 429);
    EXPECT_EQ(restores.body, "");
    for (int i = 1; i < limits.backupsPerSession.limit; ++i) startBackup(userId, "5-3-2016,");
    Reply backups = call(Endpoint::BackupHeader, net::backupHeaderBody(userId, "5-3-2016,"));
    EXPECT_EQ(backups.status, 429);
    EXPECT_EQ(backups.body, "false");
}

TEST_P(Security, PasswordsAreStoredAsArgon2idHashes) {
    call(Endpoint::AccountCreation, "4,lan,Lan,right");
    std::optional<Account> account = store->findAccount("lan");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(account->passwordHash.find("right"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, Security, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, Security, ::testing::Values(Backend::Postgres));

class SharedTime : public ::testing::TestWithParam<Backend> {};

TEST_P(SharedTime, TheServiceTimeIsTheDatabasesAndNeverGoesBack) {
    if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
    TempDir dir;
    auto store = openFreshStore(GetParam(), dir);
    // The database's own clock, read through both stores' statement.
    std::int64_t machine = SystemClock().now();
    EXPECT_NEAR(static_cast<double>(store->databaseNow()), static_cast<double>(machine), 5.0);

    GatedStore database(*store);
    database.setDatabaseNow(2'000'000'000);
    DatabaseClock clock(database, 0);  // read the database on every call
    EXPECT_EQ(clock.now(), 2'000'000'000);
    database.setDatabaseNow(2'000'000'100);
    EXPECT_EQ(clock.now(), 2'000'000'100);
    database.setDatabaseNow(1'999'999'000);  // the database's clock stepped back
    EXPECT_EQ(clock.now(), 2'000'000'100);
    database.setBroken(true);  // unreachable for a moment: carried forward
    EXPECT_EQ(clock.now(), 2'000'000'100);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, SharedTime, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, SharedTime, ::testing::Values(Backend::Postgres));

TEST(RateKeys, IPv6AddressesShareTheirSlash64) {
    EXPECT_EQ(rateKeyOf("198.51.100.7"), "198.51.100.7");
    EXPECT_EQ(rateKeyOf("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(rateKeyOf("2001:db8:1:2:bbbb::9"), "2001:db8:1:2::/64");
    EXPECT_EQ(rateKeyOf("not an address"), "not an address");
}

}  // namespace
}  // namespace nm::service::testing
