#include "desktop/Options.h"

#include <charconv>
#include <cstring>
#include <string_view>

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
           "  --version          print the version\n"
           "  --help             print this text\n";
}

namespace {

// Digits only: strtol would also take blanks and signs (" 100x 200", "+100x+200").
bool parseDimension(std::string_view text, unsigned& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && stop == end;
}

bool parseSize(const char* s, int& w, int& h) {
    std::string_view text(s);
    std::size_t x = text.find_first_of("xX");
    unsigned a = 0, b = 0;
    if (x == std::string_view::npos || !parseDimension(text.substr(0, x), a) ||
        !parseDimension(text.substr(x + 1), b))
        return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

Result<Options> parseOptions(int argc, char** argv) {
    Options o;
    std::string error;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return Failure{error};
            o.dataDir = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return Failure{error};
            if (!parseSize(v, o.width, o.height)) {
                return Failure{"--size takes WIDTHxHEIGHT in pixels, 64 to 8192 each, e.g. 1080x2340"};
            }
        } else if (a == "--service") {
            const char* v = value("--service");
            if (!v) return Failure{error};
            o.serviceUrl = v;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return Failure{error};
            o.script = v;
        } else if (a == "--export") {
            const char* v = value("--export");
            if (!v) return Failure{error};
            o.exportFile = v;
            if (o.exportFile.empty()) return Failure{"--export needs a file name ending in .csv or .pdf"};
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
