#include "platform/jni/Utf16.h"

#include "base/Utf8.h"

namespace nm {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    // Each ill-formed subpart becomes one replacement character, as Unicode
    // recommends; the step reader finds the subparts.
    forEachUtf8Step(utf8, [&](const Utf8Step& step, std::size_t) {
        if (step.valid) appendCodePoint(out, step.codePoint);
        else out.push_back(kReplacement);
    });
    return out;
}

}  // namespace nm
