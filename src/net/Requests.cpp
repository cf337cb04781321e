#include "net/Requests.h"

#include "model/DayFormat.h"
#include "net/Protocol.h"

namespace nm::net {

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) text += part;
    return text;
}

// Every separator ends a field and the text after the last one is a field of
// its own, even when empty: "a,b," has three fields. Unlike the splitting rule
// for replies, this keeps the count of separators, which is what tells a body
// with an extra ',' from a well-formed one.
std::vector<std::string_view> fieldsOf(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::string accountCreationBody(std::string_view email, std::string_view userName,
                                std::string_view password) {
    return joined({kAppCode, ",", email, ",", userName, ",", password});
}

std::string signInBody(std::string_view email, std::string_view password) {
    return joined({kAppCode, ",", email, ",", password});
}

std::string backupHeaderBody(std::string_view userId, std::string_view index) {
    return backupHeaderBody(userId, {"", "", "", ""}, index);
}

std::string backupHeaderBody(std::string_view userId, const std::array<std::string_view, 4>& extra,
                             std::string_view index) {
    return joined({userId, "|", extra[0], "|", extra[1], "|", extra[2], "|", extra[3], "|", index});
}

std::string dayBackupBody(std::string_view dataId, std::string_view dayValue,
                          std::string_view dayKey) {
    return joined({dataId, "|", dayValue, dayKey});
}

std::string restoreHeaderBody(std::string_view userId) { return std::string(userId); }

std::string restoreDaysBody(std::string_view dataId) { return std::string(dataId); }

std::string extraBackupBody(std::string_view dataId, std::string_view key, std::string_view value) {
    return joined({dataId, "|", key, "|", value});
}

std::string restoreExtrasBody(std::string_view dataId) { return std::string(dataId); }

std::string chatListBody() { return std::string(kAppCode); }

std::string chatPostBody(std::string_view userName, std::string_view text) {
    return joined({kAppCode, "|", userName, "|", text});
}

std::optional<AccountCreationRequest> tryParseAccountCreation(std::string_view body) {
    auto fields = fieldsOf(body, ',');
    if (fields.size() != 4 || fields[0] != kAppCode) return std::nullopt;
    return AccountCreationRequest{std::string(fields[1]), std::string(fields[2]),
                                  std::string(fields[3])};
}

std::optional<SignInRequest> tryParseSignIn(std::string_view body) {
    auto fields = fieldsOf(body, ',');
    if (fields.size() != 3 || fields[0] != kAppCode) return std::nullopt;
    return SignInRequest{std::string(fields[1]), std::string(fields[2])};
}

std::optional<BackupHeaderRequest> tryParseBackupHeader(std::string_view body) {
    auto fields = fieldsOf(body, '|');
    if (fields.size() != 6 || fields[0].empty()) return std::nullopt;
    BackupHeaderRequest request;
    request.userId = fields[0];
    for (std::size_t i = 0; i < request.extra.size(); ++i) request.extra[i] = fields[i + 1];
    request.index = fields[5];
    return request;
}

std::optional<DayBackupRequest> tryParseDayBackup(std::string_view body) {
    std::size_t first = body.find('|');
    if (first == std::string_view::npos || first == 0) return std::nullopt;
    std::size_t last = body.rfind('|');
    DayBackupRequest request;
    request.dataId = body.substr(0, first);
    request.dayKey = body.substr(last + 1);
    // The value keeps its closing '|' so the day-value rule reads it as stored.
    request.fields = dayFieldsOf(body.substr(first + 1, last - first));
    return request;
}

std::optional<std::string> tryParseRestoreHeader(std::string_view body) {
    if (body.empty()) return std::nullopt;
    return std::string(body);
}

std::optional<std::string> tryParseRestoreDays(std::string_view body) {
    if (body.empty()) return std::nullopt;
    return std::string(body);
}

std::optional<ExtraBackupRequest> tryParseExtraBackup(std::string_view body) {
    std::size_t first = body.find('|');
    if (first == std::string_view::npos || first == 0) return std::nullopt;
    std::size_t second = body.find('|', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    return ExtraBackupRequest{std::string(body.substr(0, first)),
                              std::string(body.substr(first + 1, second - first - 1)),
                              std::string(body.substr(second + 1))};
}

std::optional<std::string> tryParseRestoreExtras(std::string_view body) {
    if (body.empty()) return std::nullopt;
    return std::string(body);
}

bool isChatListBody(std::string_view body) { return body == kAppCode; }

std::optional<ChatPostRequest> tryParseChatPost(std::string_view body) {
    if (body.size() < kAppCode.size() + 1 || body.substr(0, kAppCode.size()) != kAppCode ||
        body[kAppCode.size()] != '|') {
        return std::nullopt;
    }
    std::string_view rest = body.substr(kAppCode.size() + 1);
    std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    return ChatPostRequest{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

}  // namespace nm::net
