#include "net/Replies.h"

#include "model/DayFormat.h"
#include "model/Pieces.h"
#include "net/Protocol.h"

namespace nm::net {

namespace {

constexpr std::string_view kBrokenBar = "\xC2\xA6";

bool isShortReply(std::string_view reply) {
    return !reply.empty() && characterCount(reply) <= kMaxShortReplyCharacters;
}

void appendPiece(std::string& reply, std::string_view piece) {
    reply += piece;
    reply += '|';
}

}  // namespace

AccountCreationReply parseAccountCreationReply(std::string_view reply) {
    if (reply == kAccountCreated) return AccountCreationReply::Created;
    if (reply == kAccountExists) return AccountCreationReply::Exists;
    if (reply == kRefused) return AccountCreationReply::Refused;
    return AccountCreationReply::Ignored;
}

SignInReply parseSignInReply(std::string_view reply) {
    SignInReply result;
    if (reply == kRefused) {
        result.kind = SignInReply::Kind::Refused;
        return result;
    }
    if (!isShortReply(reply)) return result;
    result.kind = SignInReply::Kind::Accepted;
    int index = 0;
    forEachPiece(reply, '|', [&](std::string_view piece) {
        if (index == 0) result.userId = piece;
        if (index == 1) {
            result.userName = piece;
            result.hasUserName = true;
        }
        return ++index < 2;
    });
    return result;
}

BackupHeaderReply parseBackupHeaderReply(std::string_view reply) {
    BackupHeaderReply result;
    if (reply == kBackupRefused) {
        result.kind = BackupHeaderReply::Kind::Refused;
    } else if (isShortReply(reply)) {
        result.kind = BackupHeaderReply::Kind::Accepted;
        result.dataId = reply;
    }
    return result;
}

bool isDayStoredReply(std::string_view reply) { return reply == kDayStored; }

RestoreHeaderReply parseRestoreHeaderReply(std::string_view reply) {
    RestoreHeaderReply result;
    if (reply.empty()) return result;
    if (reply == kNoBackup) {
        result.kind = RestoreHeaderReply::Kind::NoBackup;
        return result;
    }
    std::vector<std::string> pieces = splitPieces(reply, '|');
    if (pieces.size() < 6) {
        result.kind = RestoreHeaderReply::Kind::Malformed;
        return result;
    }
    result.kind = RestoreHeaderReply::Kind::Accepted;
    result.dataId = std::move(pieces[0]);
    for (std::size_t i = 0; i < result.extra.size(); ++i) result.extra[i] = std::move(pieces[i + 1]);
    result.index = std::move(pieces[5]);
    return result;
}

std::vector<RestoredDay> parseRestoredDays(std::string_view reply) {
    std::vector<RestoredDay> days;
    std::array<std::string_view, 9> group;
    std::size_t held = 0;
    forEachPiece(reply, '|', [&](std::string_view piece) {
        group[held++] = piece;
        if (held == group.size()) {
            // g0 is the flow level, field 7; g1 to g7 are fields 0 to 6.
            RestoredDay day;
            day.dayKey = group[8];
            day.value = dayValueOf({group[1], group[2], group[3], group[4], group[5], group[6], group[7], group[0]});
            days.push_back(std::move(day));
            held = 0;
        }
        return true;
    });
    return days;
}

std::optional<std::vector<RestoredDay>> tryParseWholeRestoredDays(std::string_view reply) {
    if (reply.size() > kMaxRestoredDaysReplyBytes) return std::nullopt;
    std::size_t pieces = 0;
    forEachPiece(reply, '|', [&](std::string_view) {
        ++pieces;
        return true;
    });
    if (pieces % 9 != 0) return std::nullopt;
    return parseRestoredDays(reply);
}

std::optional<std::vector<RestoredExtraValue>> tryParseRestoredExtras(std::string_view reply) {
    std::vector<RestoredExtraValue> extras;
    std::size_t pos = 0;
    while (pos < reply.size()) {
        std::size_t keyEnd = reply.find('|', pos);
        if (keyEnd == std::string_view::npos) return std::nullopt;
        std::string_view key = reply.substr(pos, keyEnd - pos);
        if (!isExtraKey(key)) return std::nullopt;
        for (const RestoredExtraValue& seen : extras) {
            if (seen.key == key) return std::nullopt;
        }
        std::size_t lengthEnd = reply.find('|', keyEnd + 1);
        if (lengthEnd == std::string_view::npos) return std::nullopt;
        std::string_view digits = reply.substr(keyEnd + 1, lengthEnd - keyEnd - 1);
        // Seven digits hold any allowed length; more cannot be one.
        if (digits.empty() || digits.size() > 7) return std::nullopt;
        std::size_t length = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        if (length > kMaxExtraValueBytes) return std::nullopt;
        std::size_t valueStart = lengthEnd + 1;
        if (reply.size() - valueStart < length + 1 || reply[valueStart + length] != '|') return std::nullopt;
        extras.push_back({std::string(key), std::string(reply.substr(valueStart, length))});
        pos = valueStart + length + 1;
    }
    return extras;
}

ChatListReply parseChatListReply(std::string_view reply) {
    ChatListReply result;
    if (reply.empty()) return result;
    result.failed = false;
    std::array<std::string_view, 3> group;
    std::size_t held = 0;
    bool first = true;
    forEachPiece(reply, '|', [&](std::string_view piece) {
        if (first) {
            first = false;
            return true;
        }
        group[held++] = piece;
        if (held == group.size()) {
            result.messages.push_back(
                {std::string(group[0]), std::string(group[1]), std::string(group[2])});
            held = 0;
        }
        return true;
    });
    return result;
}

std::string signInReply(std::string_view userId, std::string_view userName) {
    std::string reply(userId);
    reply += '|';
    reply += userName;
    return reply;
}

std::string restoreHeaderReply(std::string_view dataId,
                               const std::array<std::string_view, 4>& extra,
                               std::string_view index) {
    std::string reply;
    appendPiece(reply, dataId);
    for (std::string_view piece : extra) appendPiece(reply, withoutSeparators(piece));
    appendPiece(reply, index);
    return reply;
}

void appendRestoredDay(std::string& reply, std::string_view dayKey,
                       const std::array<std::string_view, 8>& fields) {
    appendPiece(reply, fields[7]);
    for (std::size_t i = 0; i < 7; ++i) appendPiece(reply, fields[i]);
    appendPiece(reply, dayKey);
}

void appendRestoredExtra(std::string& reply, std::string_view key, std::string_view value) {
    appendPiece(reply, key);
    appendPiece(reply, std::to_string(value.size()));
    appendPiece(reply, value);
}

std::string withoutSeparators(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|') {
            out += kBrokenBar;
        } else {
            out += c;
        }
    }
    return out;
}

std::string chatListReply(const std::vector<ChatMessage>& messages) {
    std::string reply;
    appendPiece(reply, std::to_string(messages.size()));
    for (const ChatMessage& message : messages) {
        appendPiece(reply, withoutSeparators(message.sender));
        appendPiece(reply, withoutSeparators(message.text));
        appendPiece(reply, withoutSeparators(message.side));
    }
    return reply;
}

}  // namespace nm::net
