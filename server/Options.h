#pragma once
// The command line of ninemoons-service. Each option may also come from the
// environment as NINEMOONS_ and its name in capitals with '_' for '-'
// (--database: NINEMOONS_DATABASE); the command line wins.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nm::service {

struct Options {
    std::string listenAddress = "127.0.0.1";
    int port = 8765;
    std::string dataDir;      // default: $XDG_DATA_HOME/ninemoons-service
    std::string databaseUrl;  // postgresql://...; empty: SQLite under dataDir
    int threads = 0;          // 0: one per core
    int hashThreads = 0;      // 0: a quarter of the cores, at least one
    int storeThreads = 0;     // 0: 16 on PostgreSQL; two per core, at least 16, on SQLite
    std::string trustedProxy;
    std::string basePath = "/";
    std::string webRoot;  // the browser version's site folder; empty: none
    // PEM files for HTTPS on the port; both or neither (neither: plain HTTP).
    std::string tlsCert;
    std::string tlsKey;
    std::string accessLog = "-";  // a file, "-" for standard error, "off"
    // How long a connection may sit with no byte moving (HttpSettings::idleTimeout).
    int idleTimeoutMilliseconds = 75'000;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // one line when options is empty
};

// `environment` reads one variable (nothing when unset); by default none.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
ParsedOptions parseOptions(const std::vector<std::string>& arguments, const Environment& environment = {});
// The process's own environment.
std::optional<std::string> processEnvironment(const std::string& name);
std::string usageText();

}  // namespace nm::service
