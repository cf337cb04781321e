#include "Options.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace nm::service {
namespace {

TEST(ServiceOptions, ReadTheListenAddressStoreAndThreads) {
    auto parsed = parseOptions({"--listen", "::", "--port", "0", "--database", "postgresql://db/nm",
                                "--threads", "8", "--hash-threads", "2", "--trusted-proxy",
                                "127.0.0.1", "--base-path", "/nm", "--access-log", "off"});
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
}

TEST(ServiceOptions, RefuseWhatTheyCannotUseWithOneLine) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--port", "65536"}, {"--port", "80x"}, {"--threads", "0"}, {"--threads"},
        {"--base-path", "nm"}, {"--frobnicate", "1"},
    };
    for (const auto& arguments : wrong) {
        auto parsed = parseOptions(arguments);
        EXPECT_FALSE(parsed.options) << arguments[0];
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(ServiceOptions, HelpListsEveryOption) {
    std::FILE* help = ::popen(NM_SERVICE_PROGRAM " --help", "r");
    ASSERT_TRUE(help);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, help)) text.append(buffer, n);
    EXPECT_EQ(::pclose(help), 0);
    for (const char* option : {"--listen", "--port", "--data-dir", "--database", "--threads",
                               "--hash-threads", "--trusted-proxy", "--base-path", "--access-log"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace nm::service
