#include "desktop/Script.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/Utf8.h"
#include "toolkit/Runtime.h"
#include "testdriver/TestDriver.h"

namespace nm::desktop {
namespace {

// A plain decimal number: an optional '-', digits with an optional fraction
// ("12", "-3", "0.25", ".5"), and finite. strtof alone would also take
// "nan", "inf", "0x1p3", "1e9" and leading blanks.
bool number(const std::string& s, float& out) {
    std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    std::size_t digits = 0, dots = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] >= '0' && s[k] <= '9') ++digits;
        else if (s[k] == '.' && dots == 0) ++dots;
        else return false;
    }
    if (digits == 0) return false;
    out = std::strtof(s.c_str(), nullptr);
    return std::isfinite(out);
}

// A line as an error may show it: at most 60 characters, with control
// characters and bytes that are no UTF-8 as \xNN, so that a binary script
// can neither drive the terminal nor cut the message at a NUL.
std::string escaped(const std::string& line) {
    constexpr std::size_t kShown = 60;
    std::string out;
    std::size_t shown = 0, i = 0;
    for (; i < line.size() && shown < kShown; ++shown) {
        Utf8Step step = utf8StepAt(line, i);
        bool printable = step.valid && step.codePoint >= 0x20 && step.codePoint != 0x7F &&
                         !(step.codePoint >= 0x80 && step.codePoint < 0xA0);
        if (printable) {
            out.append(line, i, step.length);
        } else {
            for (std::size_t k = 0; k < step.length; ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(line[i + k]));
                out += hex;
            }
        }
        i += step.length;
    }
    if (i < line.size()) out += "...";
    return out;
}

}  // namespace

Result<std::vector<ScriptLine>> parseScript(const std::string& source) {
    std::vector<ScriptLine> out;
    std::istringstream in(source);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        std::string line = raw.substr(start);
        std::string word = line.substr(0, line.find_first_of(" \t"));
        std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
        std::istringstream args(rest);
        std::vector<std::string> parts;
        for (std::string p; args >> p;) parts.push_back(p);
        ScriptLine l{};
        l.number = n;
        auto bad = [&](const char* what) {
            return Failure{"script line " + std::to_string(n) + ": " + what + ": " + escaped(line)};
        };
        auto numbers = [&](std::size_t count) {
            if (parts.size() != count) return false;
            float* dst[4] = {&l.a, &l.b, &l.c, &l.d};
            for (std::size_t i = 0; i < count; ++i)
                if (!number(parts[i], *dst[i])) return false;
            return true;
        };
        if (word == "tap") {
            l.kind = ScriptLine::Kind::Tap;
            if (!numbers(2)) return bad("tap takes X Y");
        } else if (word == "drag") {
            l.kind = ScriptLine::Kind::Drag;
            if (!numbers(4)) return bad("drag takes X1 Y1 X2 Y2");
        } else if (word == "back") {
            l.kind = ScriptLine::Kind::Back;
            if (!parts.empty()) return bad("back takes nothing");
        } else if (word == "enter") {
            l.kind = ScriptLine::Kind::Enter;
            if (!parts.empty()) return bad("enter takes nothing");
        } else if (word == "type") {
            l.kind = ScriptLine::Kind::Type;
            l.text = rest;  // as written, blanks included
        } else if (word == "wait") {
            l.kind = ScriptLine::Kind::Wait;
            if (!numbers(1) || l.a < 0 || l.a > 3600) return bad("wait takes SECONDS (0 to 3600)");
        } else if (word == "shot" || word == "dump") {
            l.kind = word == "shot" ? ScriptLine::Kind::Shot : ScriptLine::Kind::Dump;
            if (rest.empty()) return bad("needs a PATH");
            l.text = rest;
        } else if (word == "resize") {
            l.kind = ScriptLine::Kind::Resize;
            // WIDTHxHEIGHT in whole pixels, each 1 to 8192.
            std::size_t x = parts.size() == 1 ? parts[0].find('x') : std::string::npos;
            auto pixels = [](const std::string& s, float& value) {
                if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
                value = float(std::stoi(s));
                return value >= 1 && value <= 8192;
            };
            if (x == std::string::npos || !pixels(parts[0].substr(0, x), l.a) || !pixels(parts[0].substr(x + 1), l.b))
                return bad("resize takes WIDTHxHEIGHT (pixels, 1 to 8192)");
        } else {
            return bad("unknown command");
        }
        out.push_back(std::move(l));
    }
    return out;
}

Status runScript(const std::vector<ScriptLine>& lines, tk::TestDriver& d, const std::function<int()>& stopSignal) {
    auto stopped = [&](const ScriptLine& l) -> std::optional<Failure> {
        int signal = stopSignal ? stopSignal() : 0;
        if (signal == 0) return std::nullopt;
        return Failure{"stopped by signal " + std::to_string(signal) + " at script line " + std::to_string(l.number)};
    };
    for (const auto& l : lines) {
        if (auto stop = stopped(l)) return *stop;
        switch (l.kind) {
            case ScriptLine::Kind::Tap: d.tap(l.a, l.b); break;
            case ScriptLine::Kind::Drag: d.drag(l.a, l.b, l.c, l.d); break;
            case ScriptLine::Kind::Back: d.back(); break;
            case ScriptLine::Kind::Enter: d.enter(); break;
            case ScriptLine::Kind::Type: d.type(l.text); break;
            case ScriptLine::Kind::Wait: {
                // Time on the manual clock, and real time (at most as long, in
                // all) for the replies of requests in flight; each reply is
                // handled before the clock moves on. A long wait is many
                // frames: a stop is looked for every second of it (whole
                // seconds keep the frames as one wait), and every second of
                // waiting for replies.
                using Clock = std::chrono::steady_clock;
                const auto start = Clock::now();
                auto realLeft = [&] {
                    return l.a - std::chrono::duration<double>(Clock::now() - start).count();
                };
                while (d.pendingReplies() > 0 && realLeft() > 0) {
                    d.awaitReplies(std::min(realLeft(), 1.0));
                    if (auto stop = stopped(l)) return *stop;
                }
                for (double left = l.a; left > 0; left -= 1) {
                    d.advanceWithReplies(std::min(left, 1.0), std::max(realLeft(), 0.0));
                    if (left > 1)
                        if (auto stop = stopped(l)) return *stop;
                }
                break;
            }
            case ScriptLine::Kind::Shot:
                d.frame();
                if (!d.screenshot(l.text))
                    return Failure{"script line " + std::to_string(l.number) + ": cannot write " + l.text};
                break;
            case ScriptLine::Kind::Resize:
                try {
                    d.resize(int(l.a), int(l.b));
                } catch (const std::exception& e) {
                    return Failure{"script line " + std::to_string(l.number) + ": cannot resize: " + e.what()};
                }
                break;
            case ScriptLine::Kind::Dump: {
                d.frame();
                std::ofstream f(l.text, std::ios::binary);
                f << d.dump();
                if (!f) return Failure{"script line " + std::to_string(l.number) + ": cannot write " + l.text};
                break;
            }
        }
    }
    return {};
}

}  // namespace nm::desktop
