#pragma once
// UTF-8 decoding, the one place it is written. Texts everywhere in the app
// are UTF-8 byte strings that may come from outside (a restored backup, an
// old store, a paste), so every reader must cope with bytes that are not a
// valid character.
//
// A step reads one character at a byte position: a valid sequence (1 to 4
// bytes, no overlong form, no surrogate, nothing beyond U+10FFFF), or, where
// none starts, the "maximal subpart" of an ill-formed one (the lead byte and
// the continuation bytes that still fitted; at least one byte), as Unicode
// recommends for replacing bad input. So the steps of any text tile it
// exactly, and a reader that counts steps counts a stray byte as one
// character.
//
//   nm::forEachUtf8Step(text, [&](const nm::Utf8Step& s, std::size_t at) {
//       if (s.valid) use(s.codePoint);
//   });
//
// Pure functions; any thread.
#include <cstddef>
#include <string_view>

namespace nm {

struct Utf8Step {
    char32_t codePoint = 0;  // when valid
    std::size_t length = 1;  // bytes taken, at least 1
    bool valid = false;
};

// `pos` < text.size().
Utf8Step utf8StepAt(std::string_view text, std::size_t pos);

// Calls visit(step, position) for each step of `text`, in order.
template <typename Visit>
void forEachUtf8Step(std::string_view text, Visit&& visit) {
    for (std::size_t pos = 0; pos < text.size();) {
        Utf8Step step = utf8StepAt(text, pos);
        visit(step, pos);
        pos += step.length;
    }
}

// The length of the valid sequence at `pos`, or 0 when none starts there.
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
    Utf8Step s = utf8StepAt(text, pos);
    return s.valid ? s.length : 0;
}
bool isValidUtf8(std::string_view text);

// Characters (steps) in the text.
std::size_t utf8Length(std::string_view text);
// The byte position where the character before `pos` starts (0 at the start);
// `pos` must be a step boundary.
std::size_t utf8PreviousBoundary(std::string_view text, std::size_t pos);
// The byte position after the character at `pos` (text.size() at the end).
inline std::size_t utf8NextBoundary(std::string_view text, std::size_t pos) {
    return pos >= text.size() ? text.size() : pos + utf8StepAt(text, pos).length;
}
// The byte position of the boundary after `count` characters from the start
// (text.size() when the text is shorter).
std::size_t utf8BoundaryAfter(std::string_view text, std::size_t count);

}  // namespace nm
