#include "desktop/Options.h"

#include <cstring>
#include <string_view>

#include "base/WholeNumber.h"

namespace nm::desktop {

const char* usageText() {
    return "usage: ninemoons [options]\n"
           "  --data-dir DIR     where the store lives (default: $XDG_DATA_HOME/ninemoons)\n"
           "  --size WxH         window size in pixels (default: a phone shape that fits the screen)\n"
           "  --service URL      base address of the companion service\n"
           "  --headless         run without a display (a script then runs on a manual clock)\n"
           "  --script FILE      drive the app from FILE: tap X Y | drag X1 Y1 X2 Y2 | back | enter |\n"
           "                     type TEXT | wait SECONDS | shot PATH | dump PATH   (# starts a comment;\n"
           "                     coordinates in design units, origin bottom left)\n"
           "  --export FILE      write the notes for the midwife to FILE (.csv or .pdf) and end, without\n"
           "                     a window; with a passcode set, it is read from standard input\n"
           "  --offline          report no internet connection\n"
           "  --theme MODE       light, dark or system: what the app is told the system prefers (default:\n"
           "                     system, the desktop's own light or dark setting; light when headless)\n"
           "  --version          print the version\n"
           "  --help             print this text\n";
}

namespace {

bool parseSize(const char* s, int& w, int& h) {
    std::string_view text(s);
    std::size_t x = text.find_first_of("xX");
    unsigned a = 0, b = 0;
    if (x == std::string_view::npos || !readWholeNumber(text.substr(0, x), a) ||
        !readWholeNumber(text.substr(x + 1), b))
        return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = int(a);
    h = int(b);
    return true;
}

// The options whose value is kept as it is written.
struct TextOption {
    const char* name;
    std::string Options::*field;
};
const TextOption kTextOptions[] = {
    {"--data-dir", &Options::dataDir},
    {"--service", &Options::serviceUrl},
    {"--script", &Options::script},
    {"--export", &Options::exportFile},
};

}  // namespace

Result<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const TextOption* text = nullptr;
        for (const TextOption& option : kTextOptions) {
            if (a == option.name) text = &option;
        }
        if ((text || a == "--size" || a == "--theme") && i + 1 >= argc) return Failure{a + " needs a value"};
        if (text) {
            o.*(text->field) = argv[++i];
            if (a == "--export" && o.exportFile.empty()) {
                return Failure{"--export needs a file name ending in .csv or .pdf"};
            }
        } else if (a == "--size") {
            if (!parseSize(argv[++i], o.width, o.height)) {
                return Failure{"--size takes WIDTHxHEIGHT in pixels, 64 to 8192 each, e.g. 1080x2340"};
            }
        } else if (a == "--theme") {
            std::string_view mode = argv[++i];
            if (mode == "system") o.theme = Options::Theme::System;
            else if (mode == "light") o.theme = Options::Theme::Light;
            else if (mode == "dark") o.theme = Options::Theme::Dark;
            else return Failure{"--theme takes light, dark or system"};
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            return Failure{"unknown option '" + a + "' (see --help)"};
        }
    }
    return o;
}

}  // namespace nm::desktop
