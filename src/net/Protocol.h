#pragma once
// The service protocol: the endpoints the app posts to, and the few
// constants both sides of the conversation share. The request bodies live in
// net/Requests.h, the replies in net/Replies.h; both sides build and read the
// texts through those two files only, so the app and the service cannot drift
// apart.
//
// The conversation, seen from the app: post a body to ServiceBaseUrl followed
// by the endpoint's path, take the reply body as text (a failed transfer reads
// as an empty reply), split it on '|' with the rule of model/Pieces.h.
//
//   std::string url = baseUrl + std::string(net::endpointPath(net::Endpoint::SignIn));
//   http.post(url, net::signInBody(email, password), handler);
//
// Pure functions; any thread.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/RestoredBackup.h"

namespace nm::net {

enum class Endpoint {
    AccountCreation,  // "Adduser.ashx"
    SignIn,           // "UserLogin.ashx"
    BackupHeader,     // "setUserData.ashx"
    DayBackup,        // "setUserNote.ashx"
    RestoreHeader,    // "getUserData.ashx"
    RestoreDays,      // "getUserNote.ashx"
    ChatList,         // "HandlerGetCH.ashx"
    ChatPost,         // "SendChat.ashx"
    // Our service's own, which other clients never call: one kept text of
    // the app's tools for the backup being sent, and all of them for the
    // backup being restored (see kExtraKeys).
    ExtraBackup,      // "setUserExtra.ashx"
    RestoreExtras,    // "getUserExtra.ashx"
};

inline constexpr std::array kEndpoints = {
    Endpoint::AccountCreation, Endpoint::SignIn,       Endpoint::BackupHeader,
    Endpoint::DayBackup,       Endpoint::RestoreHeader, Endpoint::RestoreDays,
    Endpoint::ChatList,        Endpoint::ChatPost,     Endpoint::ExtraBackup,
    Endpoint::RestoreExtras,
};

// The path under the base URL, exactly as the service serves it.
std::string_view endpointPath(Endpoint endpoint);
// The endpoint whose path is exactly `path` (case-sensitive), or nothing.
std::optional<Endpoint> endpointOfPath(std::string_view path);

// The application code: first field of the account and chat bodies, and the
// whole body of the chat list request.
inline constexpr std::string_view kAppCode = "4";
// The tag the chat list request carries (HTTP client bookkeeping; not sent).
inline constexpr std::string_view kChatListTag = "POST test1";

// The sign-in and backup header replies are read only when they are at most
// this many characters long.
inline constexpr std::size_t kMaxShortReplyCharacters = 14;

// The store keys a backup carries beside the days, each one opaque text
// (model/RestoredBackup.h names them), and the longest value that travels.
inline constexpr const auto& kExtraKeys = kBackupExtraKeys;
inline constexpr std::size_t kMaxExtraValueBytes = kMaxBackupExtraBytes;
bool isExtraKey(std::string_view key);

// Characters of a UTF-8 text: each valid sequence counts one, and a byte that
// belongs to none counts one of its own (so a count never exceeds the bytes).
std::size_t characterCount(std::string_view text);
// The first `count` characters of the text, cut on a character boundary.
std::string_view firstCharacters(std::string_view text, std::size_t count);

}  // namespace nm::net
