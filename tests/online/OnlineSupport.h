#pragma once
// What the app's end-to-end tests share: a temporary folder, the real
// service on a free loopback port with a store of its own, and one
// installation of the app (its own data directory, store and context)
// pointed at a service.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "server/ServiceProcess.h"
#include "store/KeyValueStore.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"

namespace nm {

namespace fs = std::filesystem;
using service::testing::ServiceProcess;

// How long a test waits in real time for the service before it fails.
inline constexpr double kPatience = 60;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "nm-online-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The service on a free port with a store of its own.
class Service {
public:
    Service() : m_process({"--data-dir", m_dir.path().string()}) {}
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_process.port()) + "/"; }
    void kill() { m_process.stop(SIGKILL); }

private:
    TempDir m_dir;
    ServiceProcess m_process;
};

// One installation of the app: its own data directory, store and context,
// pointed at the service. Only one exists at a time (one runtime a process).
class Phone {
public:
    Phone(const fs::path& dataDir, const std::string& serviceUrl) {
        auto opened = KeyValueStore::open((dataDir / "ninemoons.db").string());
        if (!opened) throw std::runtime_error(opened.error());
        m_ctx = std::make_unique<AppContext>(std::move(*opened), std::make_unique<RecordingHost>());
        m_ctx->resources().setRoots({NM_ASSETS_DIR});
        m_ctx->resources().setSearchPaths({"fonts", "lang"});
        registerAllScreens(*m_ctx);
        EXPECT_TRUE(settings::setServiceBaseUrl(m_ctx->store(), serviceUrl));
        m_drive = std::make_unique<tk::TestDriver>(*m_ctx, 1080, 2340);
        m_drive->watchReplies(m_ctx->http());
    }
    ~Phone() {
        m_drive.reset();
        m_ctx.reset();
    }

    AppContext& ctx() { return *m_ctx; }
    KeyValueStore& store() { return m_ctx->store(); }
    tk::TestDriver& drive() { return *m_drive; }

    void open(ScreenId screen) {
        m_drive->run(m_ctx->navigation().sceneFor(screen));
        m_drive->frame();
    }
    void typeInto(const char* box, const std::string& text) {
        m_drive->tap(*m_drive->findByName(box));
        m_drive->type(text);
        m_drive->enter();
    }
    void press(const char* name) { m_drive->tap(*m_drive->findByName(name)); }
    // A backup for an e-mail this phone has not signed in with asks first
    // whether it may make an account: she goes on and types the password
    // again, where Enter presses the backup button once more. The question
    // leaves the history.
    void agreeToANewAccount(const std::string& password) {
        const auto& shown = m_drive->messages();
        if (shown.empty() || shown.back().title != LocalizedString(ctx(), "wNewAccountTitle")) return;
        m_drive->enter();
        m_ctx->messages().clearHistory();
        typeInto("passwordAgain", password);
    }
    bool settle() { return m_drive->awaitReplies(kPatience); }
    // Runs the clock (retries wait on it) and the network until a message
    // box is shown, or `patience` seconds of real time have passed.
    bool finish(double patience = kPatience) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        while (m_drive->messages().empty() && std::chrono::steady_clock::now() < deadline)
            m_drive->advanceWithReplies(0.5, patience);
        return !m_drive->messages().empty();
    }
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const auto& m : m_drive->messages()) texts.push_back(m.text);
        return texts;
    }
    std::vector<std::string> messagesOf(std::initializer_list<const char*> keys) {
        std::vector<std::string> texts;
        for (const char* key : keys) texts.push_back(LocalizedString(ctx(), key));
        return texts;
    }

private:
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<tk::TestDriver> m_drive;
};

}  // namespace nm
