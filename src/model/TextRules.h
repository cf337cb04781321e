#pragma once
// The text rules behind FastCode's text helpers, as free functions with no
// dependency beyond the standard library and base/ (so they can be fuzzed
// alone).
// Screens call them through FastCode (FastCode.h), under the names the
// screens know.
//
// Texts are UTF-8 byte strings, read as base/Utf8.h reads them.
//
// Pure functions; any thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace nm {

// The text without the bytes that are not part of a valid UTF-8 sequence;
// every valid character, ASCII or not, is kept in order. No byte of a
// multi-byte character is ever '|' or ',', so the separators of the stored
// records stay as they are.
std::string getValidChar(std::string_view text);

// A number text with exactly two decimals: keep digits, ',' and '.'; put "0"
// in front; read the longest leading decimal number (a ',' ends it); narrow
// to single precision; print "%.2f" (always with '.'). "" gives 0.00, ".5"
// 0.50, "36,6" 36.00, "36.6" 36.60. A number beyond single precision reads
// as the largest one, so the result is always a finite number.
std::string getValidCharNumber(std::string_view text);

// At most `n` bytes of the text, ending on a character boundary: the text
// itself when it has `n` bytes or fewer. `n` below 0 counts as 0.
std::string limitedStr(std::string_view text, int n);

// A preview of the text in at most `n` bytes before a closing "…": the text
// itself when it has `n` bytes or fewer; otherwise cut at the last white
// space (blank, tab, line break) that keeps at least half of `n`, or else
// at a character boundary, with the white space and a trailing ',', ';' or
// ':' before the cut dropped, then "…". A line break ends the preview.
std::string previewStr(std::string_view text, int n);

// The text wrapped at white space (blank, tab, carriage return) to lines of
// at most `n` bytes where possible: each pass turns one run of white space
// into one line feed; a word longer than `n` stays whole. Nothing changes
// when `n` is not smaller than the length.
std::string addBreakLine(std::string text, int n);

// A line estimate: the occurrences of `pattern` found searching from byte 1,
// then each time from one past the previous find (an occurrence at byte 0 is
// never counted); with q = count / 9 the result is count when q is 0, else
// count + q + 1.
int countStr(std::string_view text, std::string_view pattern);

}  // namespace nm
