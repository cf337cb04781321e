#include "net/Protocol.h"

#include "model/TextRules.h"

namespace nm::net {

namespace {

struct PathOf {
    Endpoint endpoint;
    std::string_view path;
};

constexpr PathOf kPaths[] = {
    {Endpoint::AccountCreation, "Adduser.ashx"},
    {Endpoint::SignIn, "UserLogin.ashx"},
    {Endpoint::BackupHeader, "setUserData.ashx"},
    {Endpoint::DayBackup, "setUserNote.ashx"},
    {Endpoint::RestoreHeader, "getUserData.ashx"},
    {Endpoint::RestoreDays, "getUserNote.ashx"},
    {Endpoint::ChatList, "HandlerGetCH.ashx"},
    {Endpoint::ChatPost, "SendChat.ashx"},
    {Endpoint::ExtraBackup, "setUserExtra.ashx"},
    {Endpoint::RestoreExtras, "getUserExtra.ashx"},
};
static_assert(std::size(kPaths) == kEndpoints.size(), "a path for each endpoint");

// The byte length of the character at `pos`: a stray byte is one character.
std::size_t characterLength(std::string_view text, std::size_t pos) {
    std::size_t length = utf8SequenceLength(text, pos);
    return length == 0 ? 1 : length;
}

}  // namespace

std::string_view endpointPath(Endpoint endpoint) {
    for (const PathOf& entry : kPaths) {
        if (entry.endpoint == endpoint) return entry.path;
    }
    return {};
}

std::optional<Endpoint> endpointOfPath(std::string_view path) {
    for (const PathOf& entry : kPaths) {
        if (entry.path == path) return entry.endpoint;
    }
    return std::nullopt;
}

bool isExtraKey(std::string_view key) { return isBackupExtraKey(key); }

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
        pos += characterLength(text, pos);
    }
    return text.substr(0, pos);
}

}  // namespace nm::net
