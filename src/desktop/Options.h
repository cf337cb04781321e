#pragma once
// The command line of the ninemoons program.
#include <string>

#include "base/Result.h"

namespace nm::desktop {

struct Options {
    std::string dataDir;        // empty: the XDG data directory
    int width = 0, height = 0;  // pixels; 0: a phone shape that fits the screen
    std::string serviceUrl;
    bool headless = false;
    bool offline = false;
    // --theme: what the host answers when the app asks whether the system
    // prefers dark screens ("system": ask the desktop).
    enum class Theme { System, Light, Dark } theme = Theme::System;
    std::string script;
    std::string exportFile;     // --export: write this .csv or .pdf and end, no window
    bool version = false;
    bool help = false;
};

// Parses argv; a wrong option fails with one line.
Result<Options> parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace nm::desktop
