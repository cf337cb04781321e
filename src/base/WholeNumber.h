#pragma once
// The one grammar of a whole number stored or given in our own texts: the
// entire text is the number, in std::from_chars' rules (decimal digits, a
// minus sign only for signed types, no blanks, no plus sign, no rest), and
// it fits the type. strtol would also take " 12", "+12" and "12abc".
//
//   int count = 0;
//   if (!readWholeNumber(piece, count)) continue;
//
// Pure; any thread.
#include <charconv>
#include <string_view>
#include <system_error>

namespace nm {

template <typename T>
bool readWholeNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace nm
