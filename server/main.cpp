// ninemoons-service: the Nine Moons companion web service.
#include <sodium.h>
#include <sys/resource.h>

#include <boost/asio/ip/address.hpp>
#include <csignal>
#include <cstdio>
#include <thread>

#include "AccessLog.h"
#include "HttpServer.h"
#include "Options.h"
#include "Passwords.h"
#include "Service.h"
#include "TlsContext.h"
#include "Tokens.h"
#include "store/Store.h"

#ifndef NM_VERSION
#define NM_VERSION "dev"
#endif

namespace {

// Each keep-alive client holds a descriptor; the usual soft limit of 1024
// would turn away the 1025th.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nm::service;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedOptions parsed = parseOptions(arguments, processEnvironment);
    if (!parsed.options) {
        std::fprintf(stderr, "ninemoons-service: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ninemoons-service %s\n", NM_VERSION);
        return 0;
    }
    if (!options.trustedProxy.empty()) {
        boost::system::error_code error;
        boost::asio::ip::make_address(options.trustedProxy, error);
        if (error) {
            std::fprintf(stderr, "ninemoons-service: --trusted-proxy takes an IP address\n");
            return 2;
        }
    }
    // Before the store opens: a certificate that cannot serve stops the
    // service at once, as a bad option does.
    std::shared_ptr<boost::asio::ssl::context> tls;
    if (!options.tlsCert.empty()) {
        try {
            tls = loadTlsContext(options.tlsCert, options.tlsKey);
        } catch (const TlsSetupError& error) {
            std::fprintf(stderr, "ninemoons-service: %s\n", error.what());
            return 2;
        }
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "ninemoons-service: libsodium cannot start\n");
        return 1;
    }
    raiseDescriptorLimit();

    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    HttpSettings settings;
    settings.listenAddress = options.listenAddress;
    settings.port = static_cast<unsigned short>(options.port);
    settings.threads = options.threads > 0 ? options.threads : cores;
    settings.hashThreads = options.hashThreads > 0 ? options.hashThreads : std::max(1, cores / 4);
    // Store workers mostly wait on the database (a sync, a round trip), so
    // there are more of them than cores; on PostgreSQL each holds a
    // connection, and several instances share the server's max_connections.
    int storeThreads = options.databaseUrl.empty() ? std::max(16, 2 * cores) : 16;
    settings.storeThreads = options.storeThreads > 0 ? options.storeThreads : storeThreads;
    settings.trustedProxy = options.trustedProxy;
    settings.basePath = options.basePath;
    settings.idleTimeout = std::chrono::milliseconds(options.idleTimeoutMilliseconds);
    settings.tls = tls;
    settings.stopOnSignals = true;
    std::signal(SIGPIPE, SIG_IGN);

    std::FILE* logFile = nullptr;
    if (options.accessLog == "-") {
        logFile = stderr;
    } else if (options.accessLog != "off") {
        logFile = std::fopen(options.accessLog.c_str(), "a");
        if (!logFile) {
            std::fprintf(stderr, "ninemoons-service: cannot open the access log %s\n",
                         options.accessLog.c_str());
            return 1;
        }
    }

    try {
        // One database connection per thread that may use one at a time.
        auto store = openStore(options.databaseUrl, options.dataDir,
                               settings.storeThreads + settings.hashThreads);
        DatabaseClock clock(*store);
        SecureTokenSource tokens;
        PasswordHasher hasher(HashingCost::interactive());
        Service service(*store, clock, tokens, hasher);
        AccessLog log(logFile ? logFile : stderr);
        if (!options.webRoot.empty()) settings.site = std::make_shared<StaticSite>(options.webRoot);
        HttpServer server(service, settings, logFile ? &log : nullptr);
        server.start();
        std::printf("ninemoons-service: listening on %s port %u\n", settings.listenAddress.c_str(),
                    server.boundPort());
        std::fflush(stdout);
        server.run();
        std::fprintf(stderr, "ninemoons-service: stopped\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ninemoons-service: %s\n", error.what());
        return 1;
    }
    return 0;
}
