#include "model/DayFormat.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "base/DecimalChars.h"
#include "base/Utf8.h"
#include "model/DayKey.h"
#include "model/Pieces.h"

namespace nm {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

template <class Fields>
std::string joinFields(const Fields& fields) {
    std::string value;
    std::size_t i = 0;
    for (const auto& field : fields) {
        if (i++ == kDayValueFields) break;
        value.append(field.data(), field.size());
        value += '|';
    }
    for (; i < kDayValueFields; ++i) value += '|';
    return value;
}

}  // namespace

std::string dayValueOf(const std::vector<std::string>& fields) { return joinFields(fields); }

std::string dayValueOf(const std::array<std::string_view, kDayValueFields>& fields) {
    return joinFields(fields);
}

std::vector<std::string> dayFieldsOf(std::string_view value) { return splitPieces(value, '|'); }

std::array<std::string_view, kDayValueFields> dayFieldViewsOf(std::string_view value) {
    std::array<std::string_view, kDayValueFields> fields{};
    std::size_t i = 0;
    forEachPiece(value, '|', [&](std::string_view field) {
        fields[i++] = field;
        return i < fields.size();
    });
    return fields;
}

std::string dayFieldTextOf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '|') out += c;
    }
    return out;
}

bool fitsDayField(std::string_view text) {
    return text.size() <= kMaxFieldBytes && utf8Length(text) <= kMaxFieldCharacters;
}

bool isNumberFieldText(std::string_view text) {
    if (text.size() > kMaxNumberFieldBytes) return false;
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') ++at;
    std::size_t whole = digitsFrom(text, at);
    if (whole == 0) return false;
    at += whole;
    if (at == text.size()) return true;
    if (text[at] != '.') return false;
    std::size_t decimals = digitsFrom(text, at + 1);
    return decimals > 0 && at + 1 + decimals == text.size();
}

std::string numberFieldText(double value) {
    char out[64];
    auto written = decimalToChars(out, out + sizeof out, value, 2);
    return std::string(out, written.ptr);
}

std::optional<double> readTypedNumber(std::string_view typed, double least, double most) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!typed.empty() && isBlank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && isBlank(typed.back())) typed.remove_suffix(1);
    std::string text(typed);
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    // Digits with at most one decimal point, a digit on at least one side.
    std::size_t whole = digitsFrom(text, 0);
    std::size_t at = whole, decimals = 0;
    if (at < text.size() && text[at] == '.') {
        decimals = digitsFrom(text, at + 1);
        at += 1 + decimals;
    }
    if (at != text.size() || whole + decimals == 0 || text.size() > kMaxNumberFieldBytes) return std::nullopt;
    double value = 0;
    auto [end, error] = decimalFromChars(text.data(), text.data() + text.size(), value, true);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    if (value < least || value > most) return std::nullopt;
    return value;
}

bool isDayFieldText(std::size_t index, std::string_view text) {
    if (text.find('|') != std::string_view::npos) return false;
    switch (index) {
        case 0: return text.empty() || text == "true" || text == "false";
        case 3:
        case 4: return text.empty() || isNumberFieldText(text);
        case 7: return text.empty() || (text.size() == 1 && text[0] >= '0' && text[0] <= '4');
        case 1:
        case 2:
        case 5:
        case 6: return isValidUtf8(text) && fitsDayField(text);
        default: return false;
    }
}

bool areDayFields(const std::vector<std::string>& fields) {
    if (fields.size() > kDayValueFields) return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!isDayFieldText(i, fields[i])) return false;
    }
    return true;
}

bool isDayValue(std::string_view value) {
    if (value.empty() || value.back() != '|') return false;
    std::size_t count = 0;
    bool valid = true;
    forEachPiece(value, '|', [&](std::string_view field) {
        valid = count < kDayValueFields && isDayFieldText(count, field);
        ++count;
        return valid;
    });
    return valid && count == kDayValueFields;
}

std::optional<std::vector<std::string>> strictIndexKeys(std::string_view index, std::size_t most) {
    if (!index.empty() && index.back() != ',') return std::nullopt;
    std::vector<std::string> keys;
    bool valid = true;
    forEachPiece(index, ',', [&](std::string_view key) {
        valid = isDayKey(key) && keys.size() < most;
        if (valid) keys.emplace_back(key);
        return valid;
    });
    if (!valid) return std::nullopt;
    return keys;
}

std::vector<std::string> sendableDayKeys(std::string_view index) {
    std::vector<std::string> keys;
    std::unordered_set<std::string_view> seen;
    forEachPiece(index, ',', [&](std::string_view key) {
        if (isDayKey(key) && seen.insert(key).second) keys.emplace_back(key);
        return true;
    });
    return keys;
}

std::string indexTextOf(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text.append(key).append(1, ',');
    return text;
}

}  // namespace nm
