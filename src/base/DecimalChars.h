#pragma once
// DecimalChars: std::to_chars / std::from_chars for doubles, for the one
// standard library we build with that lacks them (the browser build's libc++
// of emscripten 3.1.6). Elsewhere these are the standard functions; there,
// snprintf and strtod stand in, which read and write as in the C locale (its
// libc has no other decimal point), with from_chars' rules kept: no leading
// space or '+', no hexadecimal, and an out-of-range number leaves `value`
// as it was.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace nm {

// The stand-ins themselves, on every build, so that tests hold them to the
// standard functions where both exist.
namespace portable {

inline std::from_chars_result decimalFromChars(const char* first, const char* last, double& value, bool fixedOnly) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p == last || !((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    // Only the characters a decimal can have, so that strtod reads no
    // hexadecimal and (fixed) no exponent.
    const char* end = p;
    bool digits = false;
    while (end < last && *end >= '0' && *end <= '9') ++end, digits = true;
    if (end < last && *end == '.') {
        ++end;
        while (end < last && *end >= '0' && *end <= '9') ++end, digits = true;
    }
    if (digits && !fixedOnly && end < last && (*end == 'e' || *end == 'E')) {
        const char* e = end + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        if (e < last && *e >= '0' && *e <= '9') {
            while (e < last && *e >= '0' && *e <= '9') ++e;
            end = e;
        }
    }
    if (!digits) end = last;  // inf, infinity, nan: strtod takes the words it knows
    std::string text(first, end);
    char* stop = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (stop - text.c_str());
    if (errno == ERANGE && (v == HUGE_VAL || v == -HUGE_VAL || v == 0)) return {ptr, std::errc::result_out_of_range};
    value = v;
    return {ptr, std::errc()};
}

inline std::to_chars_result decimalToChars(char* first, char* last, double value, int decimals) {
    int n = std::snprintf(first, std::size_t(last - first), "%.*f", decimals, value);
    if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
}

}  // namespace portable

// `fixedOnly`: no exponent accepted (std::chars_format::fixed).
inline std::from_chars_result decimalFromChars(const char* first, const char* last, double& value,
                                               bool fixedOnly = false) {
#if defined(__EMSCRIPTEN__)
    return portable::decimalFromChars(first, last, value, fixedOnly);
#else
    return std::from_chars(first, last, value, fixedOnly ? std::chars_format::fixed : std::chars_format::general);
#endif
}

// `value` with `decimals` digits after the point.
inline std::to_chars_result decimalToChars(char* first, char* last, double value, int decimals) {
#if defined(__EMSCRIPTEN__)
    return portable::decimalToChars(first, last, value, decimals);
#else
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
#endif
}

}  // namespace nm
