#pragma once
// The command line of the ninemoons program.
#include <optional>
#include <string>

namespace nm::desktop {

struct Options {
    std::string dataDir;        // empty: the XDG data directory
    int width = 0, height = 0;  // pixels; 0: a phone shape that fits the screen
    std::string serviceUrl;
    bool headless = false;
    bool offline = false;
    std::string script;
    bool version = false;
    bool help = false;
};

// Parses argv; on a wrong option returns nothing and sets `error` to one line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace nm::desktop
