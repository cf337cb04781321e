#pragma once
// Scripts that drive the app: one command a line, '#' starts a comment.
//   tap X Y | drag X1 Y1 X2 Y2 | back | enter | type TEXT | wait SECONDS |
//   shot PATH | dump PATH
// Coordinates in design units (origin bottom left). Paths are relative to the
// current directory.
#include <string>
#include <variant>
#include <vector>

namespace tk {
class TestDriver;
}

namespace nm::desktop {

struct ScriptLine {
    enum class Kind { Tap, Drag, Back, Enter, Type, Wait, Shot, Dump } kind;
    float a = 0, b = 0, c = 0, d = 0;
    std::string text;
    int number = 0;  // line number in the file
};

// Parses the whole script; on the first bad line returns false with a
// one-line error naming it.
bool parseScript(const std::string& source, std::vector<ScriptLine>& out, std::string& error);
// Runs the lines; false with an error when a shot or dump cannot be written.
bool runScript(const std::vector<ScriptLine>& lines, tk::TestDriver& driver, std::string& error);

}  // namespace nm::desktop
