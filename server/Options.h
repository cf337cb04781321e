#pragma once
// The command line of ninemoons-service.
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
    std::string trustedProxy;
    std::string basePath = "/";
    std::string webRoot;  // the browser version's site folder; empty: none
    std::string accessLog = "-";  // a file, "-" for standard error, "off"
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // one line when options is empty
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace nm::service
