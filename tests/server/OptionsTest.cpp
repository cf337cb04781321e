#include "Options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace nm::service {
namespace {

TEST(ServiceOptions, ReadTheListenAddressStoreAndThreads) {
    auto parsed = parseOptions({"--listen", "::", "--port", "0", "--database", "postgresql://db/nm",
                                "--threads", "8", "--hash-threads", "2", "--trusted-proxy",
                                "127.0.0.1", "--base-path", "/nm", "--access-log", "off", "--idle-timeout", "0.3"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& o = *parsed.options;
    EXPECT_EQ(o.listenAddress, "::");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.databaseUrl, "postgresql://db/nm");
    EXPECT_EQ(o.threads, 8);
    EXPECT_EQ(o.hashThreads, 2);
    EXPECT_EQ(o.trustedProxy, "127.0.0.1");
    EXPECT_EQ(o.basePath, "/nm/");
    EXPECT_EQ(o.accessLog, "off");
    EXPECT_EQ(o.idleTimeoutMilliseconds, 300);
}

TEST(ServiceOptions, RefuseWhatTheyCannotUseWithOneLine) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--port", "65536"}, {"--port", "80x"}, {"--threads", "0"}, {"--threads"},
        {"--base-path", "nm"}, {"--frobnicate", "1"},
        {"--idle-timeout", "0"}, {"--idle-timeout", "-1"}, {"--idle-timeout", "5s"}, {"--idle-timeout", "nan"},
        {"--tls-cert", "cert.pem"}, {"--tls-key", "key.pem"},  // one of the pair alone
    };
    for (const auto& arguments : wrong) {
        auto parsed = parseOptions(arguments);
        EXPECT_FALSE(parsed.options) << arguments[0];
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(ServiceOptions, TheEnvironmentSetsWhatTheCommandLineLeavesOut) {
    std::map<std::string, std::string> environment = {
        {"NINEMOONS_DATABASE", "postgresql://db/nm"}, {"NINEMOONS_HASH_THREADS", "3"},
        {"NINEMOONS_PORT", "9000"}, {"NINEMOONS_TRUSTED_PROXY", "10.0.0.1"},
        {"NINEMOONS_TLS_CERT", "cert.pem"}, {"NINEMOONS_TLS_KEY", "key.pem"},
        {"NINEMOONS_IDLE_TIMEOUT", "120"}};
    auto lookUp = [&](const std::string& name) {
        auto found = environment.find(name);
        return found == environment.end() ? std::optional<std::string>() : std::optional(found->second);
    };
    auto parsed = parseOptions({"--port", "9001", "--store-threads", "32"}, lookUp);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->databaseUrl, "postgresql://db/nm");
    EXPECT_EQ(parsed.options->hashThreads, 3);
    EXPECT_EQ(parsed.options->trustedProxy, "10.0.0.1");
    EXPECT_EQ(parsed.options->tlsCert, "cert.pem");
    EXPECT_EQ(parsed.options->tlsKey, "key.pem");
    EXPECT_EQ(parsed.options->port, 9001);  // the command line wins
    EXPECT_EQ(parsed.options->storeThreads, 32);
    EXPECT_EQ(parsed.options->idleTimeoutMilliseconds, 120'000);
    // A bad value from the environment is refused like one typed.
    environment.emplace("NINEMOONS_THREADS", std::string(1, '0'));
    EXPECT_FALSE(parseOptions({}, lookUp).options);
}

TEST(ServiceOptions, HelpListsEveryOption) {
    std::FILE* help = ::popen(NM_SERVICE_PROGRAM " --help", "r");
    ASSERT_TRUE(help);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, help)) text.append(buffer, n);
    EXPECT_EQ(::pclose(help), 0);
    for (const char* option : {"--listen", "--port", "--data-dir", "--database", "--threads",
                               "--hash-threads", "--store-threads", "--trusted-proxy", "--base-path",
                               "--tls-cert", "--tls-key", "--access-log", "--idle-timeout", "NINEMOONS_DATABASE"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace nm::service
