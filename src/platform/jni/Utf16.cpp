#include "platform/jni/Utf16.h"

namespace nm {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The well-formed range of the second byte depends on the lead byte; that is
// what excludes overlong forms, surrogates and values above U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char b) {
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return isContinuation(b);
    }
}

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
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            out.push_back(kReplacement);  // a continuation byte or a lead that never starts a character
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; at the first that does not,
        // everything taken so far is one ill-formed subsequence, and the byte
        // that did not fit starts afresh.
        std::size_t j = i + 1;
        int taken = 1;
        while (taken < length && j < n &&
               (taken == 1 ? secondByteFits(lead, p[j]) : isContinuation(p[j]))) {
            cp = (cp << 6) | (p[j] & 0x3F);
            ++j;
            ++taken;
        }
        if (taken == length)
            appendCodePoint(out, cp);
        else
            out.push_back(kReplacement);
        i = j;
    }
    return out;
}

}  // namespace nm
