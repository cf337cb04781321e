#pragma once
// Scripts that drive the app: one command a line, '#' starts a comment.
//   tap X Y | drag X1 Y1 X2 Y2 | back | enter | type TEXT | wait SECONDS |
//   shot PATH | dump PATH | resize WIDTHxHEIGHT
// Coordinates in design units (origin bottom left). Paths are relative to the
// current directory. `resize` gives the surface a new pixel size, as a window
// dragged to it, and the running screen is laid out again for it.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/Result.h"

namespace tk {
class TestDriver;
}

namespace nm::desktop {

struct ScriptLine {
    enum class Kind { Tap, Drag, Back, Enter, Type, Wait, Shot, Dump, Resize } kind;
    float a = 0, b = 0, c = 0, d = 0;
    std::string text;
    int number = 0;  // line number in the file
};

// Parses the whole script; the first bad line fails with one line naming it
// (shortened, control characters and stray bytes escaped). Numbers are plain
// decimals ("12", "-3.5"): no "nan", "inf", exponents or blanks.
Result<std::vector<ScriptLine>> parseScript(const std::string& source);
// Runs the lines; fails when a shot or dump cannot be written, or when
// `stopSignal` (asked before each line and each second of a wait) returns a
// signal number instead of 0: the run then ends there, as after its last line.
Status runScript(const std::vector<ScriptLine>& lines, tk::TestDriver& driver,
                 const std::function<int()>& stopSignal = {});

}  // namespace nm::desktop
