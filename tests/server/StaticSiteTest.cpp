#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "StaticSite.h"

namespace fs = std::filesystem;
using nm::service::StaticReply;
using nm::service::StaticSite;

namespace {

std::string header(const StaticReply& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return {};
}

// A site folder beside a secret that no path may reach.
class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("nm-site-" + std::to_string(::getpid()));
        fs::create_directories(base / "site" / "img");
        write(base / "secret.txt", "secret");
        write(base / "site" / "index.html", "<!doctype html>");
        write(base / "site" / "ninemoons.0123456789ab.wasm", "plain");
        write(base / "site" / "ninemoons.0123456789ab.wasm.br", "brotli");
        write(base / "site" / "ninemoons.0123456789ab.wasm.gz", "gzip");
        write(base / "site" / "img" / "icon.png", "png");
        write(base / "site" / ".hidden", "hidden");
        fs::create_symlink(base / "secret.txt", base / "site" / "link.txt");
    }
    void TearDown() override { fs::remove_all(base); }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path base;
};

TEST_F(StaticSiteTest, NoPathLeavesTheFolderWhateverItsSpelling) {
    StaticSite site(base / "site");
    for (const char* path : {"/../secret.txt", "/img/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                             "/.%2e/secret.txt", "/..%5csecret.txt", "//secret.txt", "/img//icon.png", "/.hidden",
                             "/index.html%00.png", "/link.txt", "/%252e%252e/secret.txt", "/%zz", "/img/", "secret.txt"}) {
        auto reply = site.serve("GET", path, "", "");
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
        EXPECT_EQ(reply->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(StaticSiteTest, ServesFilesWithTheirTypesAndTheIsolationHeaders) {
    StaticSite site(base / "site");
    struct Case {
        const char* path;
        const char* type;
        const char* body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html>"},
        {"/img/icon.png", "image/png", "png"},
        {"/img%2Ficon.png", "image/png", "png"},
        {"/ninemoons.0123456789ab.wasm", "application/wasm", "plain"},
    };
    for (const Case& c : cases) {
        auto reply = site.serve("GET", c.path, "", "");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << c.path;
        EXPECT_EQ(header(*reply, "Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply->body, c.body) << c.path;
        EXPECT_EQ(header(*reply, "Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(header(*reply, "Cross-Origin-Embedder-Policy"), "require-corp");
        EXPECT_NE(header(*reply, "Content-Security-Policy").find("default-src 'self'"), std::string::npos);
    }
    EXPECT_FALSE(site.serve("POST", "/index.html", "", "")) << "other methods are the endpoints' business";
    auto head = site.serve("HEAD", "/index.html", "", "");
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->contentLength, 15u);
}

TEST_F(StaticSiteTest, SendsThePrecompressedCopyTheClientAcceptsAndCachesOnlyVersionedNames) {
    StaticSite site(base / "site");
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    } cases[] = {
        {"gzip, deflate, br", "brotli", "br"},
        {"gzip", "gzip", "gzip"},
        {"br;q=0, gzip", "gzip", "gzip"},
        {"", "plain", ""},
        {"identity", "plain", ""},
    };
    for (const Case& c : cases) {
        auto reply = site.serve("GET", "/ninemoons.0123456789ab.wasm", c.accept, "");
        EXPECT_EQ(reply->body, c.body) << c.accept;
        EXPECT_EQ(header(*reply, "Content-Encoding"), c.encoding) << c.accept;
        EXPECT_EQ(header(*reply, "Content-Type"), "application/wasm");
        EXPECT_EQ(header(*reply, "Cache-Control"), "public, max-age=31536000, immutable");
    }
    auto page = site.serve("GET", "/", "", "");
    EXPECT_EQ(header(*page, "Cache-Control"), "no-cache");
    auto again = site.serve("GET", "/", "", header(*page, "ETag"));
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
}

TEST(StaticSiteRoot, AFolderThatIsNotThereIsRefusedAtStart) {
    EXPECT_THROW(StaticSite("/nonexistent-nm-site-folder"), std::runtime_error);
}

}  // namespace
