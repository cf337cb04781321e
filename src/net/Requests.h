#pragma once
// The request bodies of the endpoints (see net/Protocol.h): the app
// builds them with the `...Body` functions, the service reads them back with
// the `tryParse...` ones. A body is the bytes of a formatted text with no
// terminating zero.
//
// The formats carry their fields unchanged, so a separator inside a field
// cannot be told from a separator between fields. The readers therefore
// count every separator (a trailing one ends an empty last field) and refuse
// a body whose fields cannot be told apart:
// - account creation "4,email,name,password" and sign-in "4,email,password"
//   must have exactly three or two ','s after the code: no field may hold a
//   ',' (an e-mail address cannot; a name or password with one is refused);
// - the backup header is "user id|||||index": exactly five '|' before the
//   index, which is ',' separated and holds no '|';
// - a day backup is "data id|value day key": the data id ends at the first
//   '|', the day key starts after the last one, and the value between is the
//   day's '|'-closed fields;
// - an extra's backup is "data id|key|value": the data id ends at the first
//   '|', the key at the second, and the value is everything after it;
// - a chat post is "4|name|text": the name ends at the first '|' after the
//   code, and the text is everything after it ('|'s included).
//
// Pure functions; any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nm::net {

// --- The app's side: building each body ----------------------------------

std::string accountCreationBody(std::string_view email, std::string_view userName,
                                std::string_view password);
std::string signInBody(std::string_view email, std::string_view password);
// The four middle fields carry what the service keeps beside the backup and
// returns in the restore header (our app: the pregnancy's start and due day
// keys, then two empty ones); the index is "listNote" format.
std::string backupHeaderBody(std::string_view userId, std::string_view index);
std::string backupHeaderBody(std::string_view userId, const std::array<std::string_view, 4>& extra,
                             std::string_view index);
// The day value as stored (normally eight '|'-closed fields) then its key.
std::string dayBackupBody(std::string_view dataId, std::string_view dayValue,
                          std::string_view dayKey);
std::string restoreHeaderBody(std::string_view userId);
std::string restoreDaysBody(std::string_view dataId);
// One of kExtraKeys and its value as stored ("" when the store has none).
std::string extraBackupBody(std::string_view dataId, std::string_view key, std::string_view value);
std::string restoreExtrasBody(std::string_view dataId);
std::string chatListBody();
std::string chatPostBody(std::string_view userName, std::string_view text);

// --- The service's side: reading each body ---------------------------------

struct AccountCreationRequest {
    std::string email;
    std::string userName;
    std::string password;
};
// Exactly "4,email,name,password"; nothing when the code differs or the field
// count is not four.
std::optional<AccountCreationRequest> tryParseAccountCreation(std::string_view body);

struct SignInRequest {
    std::string email;
    std::string password;
};
// Exactly "4,email,password".
std::optional<SignInRequest> tryParseSignIn(std::string_view body);

struct BackupHeaderRequest {
    std::string userId;
    std::array<std::string, 4> extra;  // fields 1 to 4, as sent
    std::string index;  // as sent, "listNote" format; may be empty
};
// Exactly six '|'-separated fields, the last one the index.
std::optional<BackupHeaderRequest> tryParseBackupHeader(std::string_view body);

struct DayBackupRequest {
    std::string dataId;
    // The day value's fields in order, as many as were sent (0 for an empty
    // value); each had its closing '|'.
    std::vector<std::string> fields;
    std::string dayKey;
};
// Needs at least one '|'. The value between the data id and the key is split
// by the day-value rule; the caller checks counts and contents.
std::optional<DayBackupRequest> tryParseDayBackup(std::string_view body);

// The whole body is the user id (restore header) or the data id (restore of
// the days); nothing when it is empty.
std::optional<std::string> tryParseRestoreHeader(std::string_view body);
std::optional<std::string> tryParseRestoreDays(std::string_view body);

struct ExtraBackupRequest {
    std::string dataId;
    std::string key;    // the caller checks it is one of kExtraKeys
    std::string value;  // may hold '|' and line breaks
};
// Needs two '|' and a data id.
std::optional<ExtraBackupRequest> tryParseExtraBackup(std::string_view body);
// The whole body is the data id of a restore; nothing when empty.
std::optional<std::string> tryParseRestoreExtras(std::string_view body);

bool isChatListBody(std::string_view body);

struct ChatPostRequest {
    std::string userName;
    std::string text;  // may hold '|': the service replaces it before storing
};
// "4|name|text": needs the code and at least two '|'.
std::optional<ChatPostRequest> tryParseChatPost(std::string_view body);

}  // namespace nm::net
