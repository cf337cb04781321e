#include "Options.h"

#include <charconv>
#include <cstdlib>

namespace nm::service {

namespace {

std::optional<int> parseCount(const std::string& text, int least, int most) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// Seconds, with up to three decimals ("0.3"), as milliseconds.
std::optional<int> parseMilliseconds(const std::string& text, int least, int most) {
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds * 1000 >= least) ||
        !(seconds * 1000 <= most)) {
        return std::nullopt;
    }
    return static_cast<int>(seconds * 1000 + 0.5);
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/ninemoons-service";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/ninemoons-service";
}

}  // namespace

std::string usageText() {
    return "Usage: ninemoons-service [options]\n"
           "The Nine Moons companion service: accounts, backup and restore, chat.\n"
           "\n"
           "  --listen ADDR         address to listen on (default 127.0.0.1)\n"
           "  --port N              TCP port, 0 for any free one (default 8765)\n"
           "  --data-dir DIR        folder of the SQLite store service.db\n"
           "                        (default $XDG_DATA_HOME/ninemoons-service)\n"
           "  --database URL        use PostgreSQL instead: postgresql://user@host:port/db\n"
           "  --threads N           worker threads (default: one per core)\n"
           "  --hash-threads N      threads for password hashing (default: a quarter of the cores)\n"
           "  --store-threads N     threads for database work (default: 16 on PostgreSQL,\n"
           "                        two per core and at least 16 on SQLite)\n"
           "  --trusted-proxy ADDR  take the client address from X-Forwarded-For on requests\n"
           "                        from this address (the TLS-terminating reverse proxy)\n"
           "  --base-path PATH      serve the endpoints under PATH (default /)\n"
           "  --web-root DIR        serve the browser version's files from DIR under the\n"
           "                        base path, beside the endpoints\n"
           "  --tls-cert FILE       serve HTTPS with this PEM certificate (chain) ...\n"
           "  --tls-key FILE        ... and this PEM private key; both or neither\n"
           "  --access-log FILE     one line per request to FILE, - for standard error\n"
           "                        (the default), off for none\n"
           "  --idle-timeout SECS   let a connection go after this long with no byte moving,\n"
           "                        waiting for a request or writing a reply (default 75)\n"
           "  --version             print the version\n"
           "  --help                print this text\n"
           "\n"
           "Each option may also be set in the environment: NINEMOONS_DATABASE for\n"
           "--database, NINEMOONS_HASH_THREADS for --hash-threads, and so on.\n"
           "The command line wins. SIGTERM finishes the requests under way, then exits.\n";
}

std::optional<std::string> processEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

ParsedOptions parseOptions(const std::vector<std::string>& commandLine, const Environment& environment) {
    // The environment's values go first, so that the command line overrides them.
    std::vector<std::string> arguments;
    if (environment) {
        for (const char* name : {"--listen", "--port", "--data-dir", "--database", "--threads",
                                 "--hash-threads", "--store-threads", "--trusted-proxy", "--base-path",
                                 "--tls-cert", "--tls-key", "--access-log", "--idle-timeout"}) {
            std::string variable = "NINEMOONS_";
            for (const char* c = name + 2; *c; ++c) {
                variable += *c == '-' ? '_' : static_cast<char>(*c - 'a' + 'A');
            }
            if (auto value = environment(variable)) {
                arguments.push_back(name);
                arguments.push_back(*value);
            }
        }
    }
    arguments.insert(arguments.end(), commandLine.begin(), commandLine.end());
    Options options;
    options.dataDir = defaultDataDir();
    auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help") {
            options.help = true;
            continue;
        }
        if (name == "--version") {
            options.version = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return fail(name + " needs a value (see --help)");
        const std::string& value = arguments[++i];
        if (name == "--listen") {
            options.listenAddress = value;
        } else if (name == "--port") {
            auto port = parseCount(value, 0, 65535);
            if (!port) return fail("--port takes a number from 0 to 65535");
            options.port = *port;
        } else if (name == "--data-dir") {
            options.dataDir = value;
        } else if (name == "--database") {
            options.databaseUrl = value;
        } else if (name == "--threads" || name == "--hash-threads" || name == "--store-threads") {
            auto count = parseCount(value, 1, 1024);
            if (!count) return fail(name + " takes a number from 1 to 1024");
            (name == "--threads"        ? options.threads
             : name == "--hash-threads" ? options.hashThreads
                                        : options.storeThreads) = *count;
        } else if (name == "--trusted-proxy") {
            options.trustedProxy = value;
        } else if (name == "--base-path") {
            if (value.empty() || value.front() != '/') return fail("--base-path must begin with /");
            options.basePath = value.back() == '/' ? value : value + '/';
        } else if (name == "--web-root") {
            if (value.empty()) return fail("--web-root needs a folder");
            options.webRoot = value;
        } else if (name == "--tls-cert" || name == "--tls-key") {
            if (value.empty()) return fail(name + " needs a file");
            (name == "--tls-cert" ? options.tlsCert : options.tlsKey) = value;
        } else if (name == "--access-log") {
            options.accessLog = value;
        } else if (name == "--idle-timeout") {
            auto milliseconds = parseMilliseconds(value, 50, 3600 * 1000);
            if (!milliseconds) return fail("--idle-timeout takes seconds from 0.05 to 3600");
            options.idleTimeoutMilliseconds = *milliseconds;
        } else {
            return fail("unknown option " + name + " (see --help)");
        }
    }
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        return fail("--tls-cert and --tls-key go together");
    }
    return {options, {}};
}

}  // namespace nm::service
