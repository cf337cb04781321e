#include "ServiceTestSupport.h"

#include <stdlib.h>

#include "PostgresCluster.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace nm::service::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nm-service-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::unique_ptr<Store> openFreshStore(Backend backend, const TempDir& dir, std::string* url) {
    if (backend == Backend::Sqlite) {
        if (url) url->clear();
        return std::make_unique<SqliteStore>(dir.path() + "/service.db", 4);
    }
    std::string address = PostgresCluster::shared().freshDatabaseUrl();
    if (url) *url = address;
    return std::make_unique<PostgresStore>(address, 4);
}

std::unique_ptr<Store> openStoreAgain(const TempDir& dir, const std::string& url) {
    if (url.empty()) return std::make_unique<SqliteStore>(dir.path() + "/service.db", 4);
    return std::make_unique<PostgresStore>(url, 4);
}

std::optional<std::string> backendUnavailable(Backend backend) {
    if (backend == Backend::Sqlite) return std::nullopt;
    return PostgresCluster::whyUnavailable();
}

void ServiceTest::SetUp() {
    if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
    store = openFreshStore(GetParam(), dir, &storeUrl);
    service = std::make_unique<Service>(*store, clock, tokens, hasher, limits);
}

std::string ServiceTest::signUpAndIn(const std::string& email, const std::string& name,
                                     const std::string& password, const std::string& address) {
    Reply created = call(net::Endpoint::AccountCreation, net::accountCreationBody(email, name, password),
                         address);
    EXPECT_TRUE(created.body == "Done" || created.body == "Exist") << created.body;
    Reply signedIn = call(net::Endpoint::SignIn, net::signInBody(email, password), address);
    net::SignInReply reply = net::parseSignInReply(signedIn.body);
    EXPECT_EQ(reply.kind, net::SignInReply::Kind::Accepted) << signedIn.body;
    return reply.userId;
}

std::string ServiceTest::startBackup(const std::string& userId, const std::string& index,
                                     const std::string& address) {
    Reply header = call(net::Endpoint::BackupHeader, net::backupHeaderBody(userId, index), address);
    net::BackupHeaderReply reply = net::parseBackupHeaderReply(header.body);
    EXPECT_EQ(reply.kind, net::BackupHeaderReply::Kind::Accepted) << header.body;
    return reply.dataId;
}

std::vector<std::pair<std::string, std::string>> ServiceTest::restore(const std::string& userId,
                                                                      const std::string& address) {
    Reply header = call(net::Endpoint::RestoreHeader, net::restoreHeaderBody(userId), address);
    net::RestoreHeaderReply parsed = net::parseRestoreHeaderReply(header.body);
    if (parsed.kind != net::RestoreHeaderReply::Kind::Accepted) return {};
    Reply days = call(net::Endpoint::RestoreDays, net::restoreDaysBody(parsed.dataId), address);
    // The rest of a reply of several pages, as the HTTP layer would send it.
    while (days.stream && days.body.size() < days.stream->length()) {
        if (!days.stream->next(days.body)) {
            ADD_FAILURE() << "the restore was cut off";
            break;
        }
    }
    std::vector<std::pair<std::string, std::string>> restored;
    for (auto& day : net::parseRestoredDays(days.body)) restored.emplace_back(day.dayKey, day.value);
    return restored;
}

}  // namespace nm::service::testing
