#include "model/TextRules.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "base/DecimalChars.h"

namespace nm {

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string getValidChar(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachUtf8Step(text, [&](const Utf8Step& step, std::size_t at) {
        // An ill-formed subpart is dropped whole: its bytes after the lead
        // are continuation bytes, which can never start a character.
        if (step.valid) out.append(text.substr(at, step.length));
    });
    return out;
}

std::string getValidCharNumber(std::string_view text) {
    std::string digits = "0";
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') digits += c;
    }
    // from_chars reads as strtod does in the C locale, whatever locale the
    // process runs in; with only digits and separators left, the longest
    // number is digits with at most one '.'.
    double value = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    auto [end, error] = decimalFromChars(first, last, value, true);
    if (error == std::errc::result_out_of_range) {
        // Out of range either way: too large when the whole part has a
        // digit other than 0, too small (0) otherwise.
        std::string_view whole(first, static_cast<std::size_t>(std::find(first, end, '.') - first));
        value = whole.find_first_not_of('0') != std::string_view::npos ? FLT_MAX : 0.0;
    }
    if (value > FLT_MAX) value = FLT_MAX;
    float narrowed = static_cast<float>(value);
    char out[64];
    auto written = decimalToChars(out, out + sizeof out, static_cast<double>(narrowed), 2);
    return std::string(out, written.ptr);
}

std::string limitedStr(std::string_view text, int n) {
    std::size_t limit = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (text.size() <= limit) return std::string(text);
    std::size_t kept = 0;
    while (kept < text.size()) {
        std::size_t length = utf8StepAt(text, kept).length;
        if (kept + length > limit) break;
        kept += length;
    }
    return std::string(text.substr(0, kept));
}

std::string previewStr(std::string_view text, int n) {
    static constexpr char kEllipsis[] = "\xE2\x80\xA6";  // …
    std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    const bool more = lineEnd != std::string_view::npos && text.find_first_not_of(" \t\r\n", lineEnd) != std::string_view::npos;
    const std::size_t limit = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (line.size() <= limit && !more) return std::string(line);
    std::string kept = limitedStr(line, n);
    if (kept.size() < line.size()) {
        // Back to the last word boundary, unless that leaves too little.
        std::size_t blank = kept.size();
        while (blank > 0 && !(isWhiteSpace(line[blank]) || line[blank] == '\n')) --blank;
        if (blank > 0 && blank >= limit / 2) kept.resize(blank);
    }
    while (!kept.empty() && (isWhiteSpace(kept.back()) || kept.back() == ',' || kept.back() == ';' || kept.back() == ':'))
        kept.pop_back();
    return kept + kEllipsis;
}

std::string addBreakLine(std::string text, int n) {
    if (n >= 0 && static_cast<std::size_t>(n) >= text.size()) return text;
    // Positions may run below zero for n < 1, so they are signed.
    using Pos = long long;
    auto size = [&] { return static_cast<Pos>(text.size()); };
    Pos b = static_cast<Pos>(n) - 1;
    while (b < size()) {
        Pos c = std::min(b + 1, size() - 1);
        while (c >= 0 && !isWhiteSpace(text[c])) --c;
        if (c < 0) break;
        Pos d = c;
        while (d >= 0 && isWhiteSpace(text[d])) --d;
        if (d < 0) break;
        Pos e = d + 1;
        while (e < size() && isWhiteSpace(text[e])) ++e;
        // The run d+1 .. e-1 holds at least one byte: it becomes one line feed.
        text[static_cast<std::size_t>(d + 1)] = '\n';
        text.erase(static_cast<std::size_t>(d + 2), static_cast<std::size_t>(e - d - 2));
        b = d + n + 1;
    }
    return text;
}

int countStr(std::string_view text, std::string_view pattern) {
    long long count = 0;
    std::size_t found = text.find(pattern, 1);
    while (found != std::string_view::npos) {
        ++count;
        found = text.find(pattern, found + 1);
    }
    long long q = count / 9;
    long long result = q == 0 ? count : count + q + 1;
    return result > INT_MAX ? INT_MAX : static_cast<int>(result);
}

}  // namespace nm
