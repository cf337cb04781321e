// The service's own HTTPS: with a throw-away self-signed certificate the
// real program serves the endpoints and the site to a client that trusts
// it, refuses plain HTTP and old TLS on that port, and will not start with a
// key it cannot use.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <optional>
#include <stdexcept>

#include "DayKeys.h"
#include "HttpTestClient.h"
#include "RunningServer.h"
#include "ServiceProcess.h"
#include "ServiceTestSupport.h"
#include "TlsContext.h"
#include "model/DayFormat.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "store/SqliteStore.h"

namespace nm::service::testing {
namespace {

struct Command {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

Command runCommand(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("popen");
    Command result;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A certificate for 127.0.0.1 and its key, made for this test only.
void makeCertificate(const std::string& certificate, const std::string& key) {
    Command made = runCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                              " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" + key +
                              "' -out '" + certificate + "'");
    if (made.exitCode != 0) throw std::runtime_error("openssl: " + made.output);
}

struct CurlReply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// One request through libcurl, trusting only `certificate`; `body` makes it a
// POST. `oldTls`: offer nothing newer than TLS 1.1.
// `onFirstBytes` runs once, when the first bytes of the body arrive.
CurlReply fetch(const std::string& url, const std::string& certificate, const std::string* body,
                bool oldTls = false, std::function<void()> onFirstBytes = {}) {
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("curl_easy_init");
    CurlReply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (body) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    if (oldTls) {
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1));
        // The client's own policy would refuse before the server is asked.
        curl_easy_setopt(curl, CURLOPT_SSL_CIPHER_LIST, "DEFAULT@SECLEVEL=0");
    }
    struct Sink {
        std::string& body;
        std::function<void()> onFirstBytes;
    } sink{reply.body, std::move(onFirstBytes)};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* out) {
        auto& to = *static_cast<Sink*>(out);
        if (to.body.empty() && to.onFirstBytes) to.onFirstBytes();
        to.body.append(data, size * count);
        return size * count;
    });
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// The service in this process, over a SQLite store in `folder`.
struct InProcessService {
    explicit InProcessService(const std::string& folder) : store(folder + "/service.db", 4) {}
    SqliteStore store;
    ManualClock clock;
    SeededTokenSource tokens{5};
    PasswordHasher hasher{HashingCost::minimal()};
    Service service{store, clock, tokens, hasher};
};

class ServiceTls : public ::testing::Test {
protected:
    void SetUp() override {
        makeCertificate(certificate, key);
        std::filesystem::create_directories(site);
        std::ofstream(site + "/index.html") << "<!doctype html><title>Nine Moons</title>";
    }
    std::vector<std::string> arguments(const std::string& keyFile) const {
        return {"--data-dir", dir.path(), "--web-root", site, "--tls-cert", certificate, "--tls-key", keyFile};
    }
    std::string url(const ServiceProcess& service, const std::string& path) const {
        return url(service.port(), path);
    }
    std::string url(unsigned short port, const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    TempDir dir;
    std::string certificate = dir.path() + "/cert.pem";
    std::string key = dir.path() + "/key.pem";
    std::string site = dir.path() + "/site";
};

TEST_F(ServiceTls, ServesTheChatListAndTheSiteToAClientThatTrustsTheCertificate) {
    ServiceProcess service(arguments(key));
    std::string chat = "4|Lan|Hello";
    CurlReply sent = fetch(url(service, "/SendChat.ashx"), certificate, &chat);
    ASSERT_EQ(sent.code, CURLE_OK) << curl_easy_strerror(sent.code);
    EXPECT_EQ(sent.status, 200);

    std::string room = "4";
    CurlReply list = fetch(url(service, "/HandlerGetCH.ashx"), certificate, &room);
    ASSERT_EQ(list.code, CURLE_OK) << curl_easy_strerror(list.code);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body.rfind("1|Lan|Hello|", 0), 0u) << list.body;

    CurlReply page = fetch(url(service, "/index.html"), certificate, nullptr);
    ASSERT_EQ(page.code, CURLE_OK) << curl_easy_strerror(page.code);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html><title>Nine Moons</title>");
}

TEST_F(ServiceTls, RefusesPlainHttpAndTlsOlderThanOnePointTwoOnItsPort) {
    ServiceProcess service(arguments(key));
    EXPECT_ANY_THROW(HttpTestClient(service.port()).post("/HandlerGetCH.ashx", "4"));
    std::string room = "4";
    CurlReply old = fetch(url(service, "/HandlerGetCH.ashx"), certificate, &room, true);
    EXPECT_NE(old.code, CURLE_OK);
    EXPECT_EQ(old.body, "");
    // Neither failure harmed the service.
    CurlReply after = fetch(url(service, "/HandlerGetCH.ashx"), certificate, &room);
    EXPECT_EQ(after.code, CURLE_OK) << curl_easy_strerror(after.code);
    EXPECT_EQ(after.body, "0|");
}

TEST_F(ServiceTls, AKeyItCannotUseStopsTheStartWithOneLineNamingIt) {
    std::string otherCertificate = dir.path() + "/other-cert.pem";
    std::string otherKey = dir.path() + "/other-key.pem";
    makeCertificate(otherCertificate, otherKey);
    struct Case {
        std::string keyFile;
        std::string line;
    };
    const std::vector<Case> cases = {
        {dir.path() + "/missing.pem", "ninemoons-service: cannot read the TLS key " + dir.path() + "/missing.pem\n"},
        {otherKey, "ninemoons-service: the TLS key " + otherKey + " does not belong to the certificate " +
                       certificate + "\n"},
    };
    for (const auto& c : cases) {
        std::string command = NM_SERVICE_PROGRAM " --port 0 --access-log off --data-dir '" + dir.path() +
                              "' --tls-cert '" + certificate + "' --tls-key '" + c.keyFile + "'";
        Command started = runCommand(command);
        EXPECT_EQ(started.exitCode, 2) << c.keyFile;
        EXPECT_EQ(started.output, c.line);
    }
}

// A restore of many pages goes over TLS as over TCP: whole when nothing
// changes, and cut off, an error to the client and not a short success,
// when its backup is replaced while it is sent.
TEST_F(ServiceTls, ARestoreComesWholeOrVisiblyCutOffOverHttps) {
    InProcessService local(dir.path());
    SqliteStore& store = local.store;
    Service& service = local.service;
    ManualClock& clock = local.clock;
    HttpSettings settings;
    settings.tls = loadTlsContext(certificate, key);
    RunningServer server(service, settings);
    const std::string address = "127.0.0.1";
    service.handle(net::Endpoint::AccountCreation, net::accountCreationBody("lan@example.org", "Lan", "secret"),
                   address);
    std::string userId =
        net::parseSignInReply(service.handle(net::Endpoint::SignIn, net::signInBody("lan@example.org", "secret"), address)
                                  .body)
            .userId;
    ASSERT_FALSE(userId.empty());
    // 8 MB, more than the sockets' buffers hold: the last pages are read
    // only after the client has taken the first.
    const std::vector<std::string> keys = consecutiveDayKeys(500);
    std::string index;
    for (const auto& k : keys) index += k + ",";
    const std::string note(4000, 'n');
    const std::string value = "|" + note + "|" + note + "|||" + note + "|" + note + "||";
    std::string uploadId = service.handle(net::Endpoint::BackupHeader, net::backupHeaderBody(userId, index), address).body;
    std::int64_t backupId = store.findHandle(uploadId, clock.now())->backupId;
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (std::size_t i = static_cast<std::size_t>(w); i < keys.size(); i += 8) store.addDay(backupId, keys[i], value);
        });
    }
    for (auto& writer : writers) writer.join();
    std::string whole;
    for (const auto& k : keys) net::appendRestoredDay(whole, k, dayFieldViewsOf(value));
    auto restoreId = [&] {
        return net::parseRestoreHeaderReply(service.handle(net::Endpoint::RestoreHeader, userId, address).body).dataId;
    };

    std::string dataId = restoreId();
    ASSERT_FALSE(dataId.empty());
    CurlReply restored = fetch(url(server.port(), "/getUserNote.ashx"), certificate, &dataId);
    ASSERT_EQ(restored.code, CURLE_OK) << curl_easy_strerror(restored.code);
    EXPECT_TRUE(restored.body == whole) << restored.body.size() << " of " << whole.size() << " bytes";

    dataId = restoreId();
    CurlReply cut = fetch(url(server.port(), "/getUserNote.ashx"), certificate, &dataId, false, [&] {
        std::int64_t newer = store.createBackup(store.findSession(userId)->accountId, "5-3-2016,", {"5-3-2016"}, "",
                                                clock.now());
        store.addDay(newer, "5-3-2016", "||||||||");
    });
    EXPECT_NE(cut.code, CURLE_OK);
    EXPECT_LT(cut.body.size(), whole.size());
}

// A client that connects and never starts the handshake holds a descriptor;
// the idle deadline lets it go, as it does a client that never sends a
// request over plain HTTP.
TEST_F(ServiceTls, AClientThatNeverHandshakesIsLetGoAtTheIdleDeadline) {
    InProcessService local(dir.path());
    HttpSettings settings;
    settings.tls = loadTlsContext(certificate, key);
    settings.idleTimeout = std::chrono::seconds(1);
    RunningServer server(local.service, settings);

    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket silent(io);
    silent.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    // Waits (for long enough that only a missing deadline fails) until the
    // service hangs up.
    char byte = 0;
    std::optional<boost::system::error_code> ended;
    silent.async_read_some(asio::buffer(&byte, 1),
                           [&ended](boost::system::error_code error, std::size_t) { ended = error; });
    io.run_for(std::chrono::seconds(15));
    ASSERT_TRUE(ended) << "still connected after 15 s";
    EXPECT_EQ(*ended, asio::error::eof) << ended->message();
}

}  // namespace
}  // namespace nm::service::testing
