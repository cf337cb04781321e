#pragma once
// The reply texts of the endpoints (see net/Protocol.h): the app reads
// them with the `parse...` functions, the service forms them with the rest.
// Word replies are compared with the whole reply, case-sensitively and
// untrimmed: "Done\n" is no "Done". Lists are split on '|' by the splitting
// rule of model/Pieces.h (a trailing '|' adds no empty piece), so the service
// closes every piece with '|'.
//
// Pure functions; any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RestoredBackup.h"

namespace nm::net {

// --- Words -----------------------------------------------------------------

inline constexpr std::string_view kAccountCreated = "Done";
inline constexpr std::string_view kAccountExists = "Exist";
inline constexpr std::string_view kRefused = "False";           // account creation, sign-in
inline constexpr std::string_view kBackupRefused = "false";     // backup header (lower case)
inline constexpr std::string_view kNoBackup = "NoData";         // restore header
// A day backup's reply: the day is stored ("Done") or refused ("False"). The
// app counts a backup complete only when every day has said "Done", so that
// a refusal, a failed transfer and a service that stopped half-way all read
// as not stored.
inline constexpr std::string_view kDayStored = "Done";

// --- The app's side: reading each reply ------------------------------------

enum class AccountCreationReply { Created, Exists, Refused, Ignored };
AccountCreationReply parseAccountCreationReply(std::string_view reply);

struct SignInReply {
    enum class Kind { Refused, Ignored, Accepted };
    Kind kind = Kind::Ignored;
    std::string userId;    // piece 0, when accepted
    bool hasUserName = false;
    std::string userName;  // piece 1, when the reply has one
};
// "False": refused. Empty, or more than 14 characters: ignored. Otherwise
// accepted, split on '|': piece 0 the user id, piece 1 (if any) the name.
SignInReply parseSignInReply(std::string_view reply);

struct BackupHeaderReply {
    enum class Kind { Refused, Ignored, Accepted };
    Kind kind = Kind::Ignored;
    std::string dataId;  // the whole reply, when accepted
};
// "false": refused ("False" is a data id). Empty, or more than 14
// characters: ignored.
BackupHeaderReply parseBackupHeaderReply(std::string_view reply);

// True only for the whole word "Done": anything else, "" included, means the
// day was not stored.
bool isDayStoredReply(std::string_view reply);

struct RestoreHeaderReply {
    enum class Kind { Failed, NoBackup, Malformed, Accepted };
    Kind kind = Kind::Failed;
    std::string dataId;  // piece 0
    // Pieces 1 to 4, as the backup header sent them: our app puts the
    // pregnancy's start and due day keys in the first two.
    std::array<std::string, 4> extra;
    std::string index;   // piece 5, "listNote" format
};
// "": failed. "NoData": no backup. Fewer than six pieces: malformed.
RestoreHeaderReply parseRestoreHeaderReply(std::string_view reply);

struct RestoredDay {
    std::string dayKey;  // g8
    std::string value;   // g1..g7 then g0, each closed by '|'
};
// Groups of nine pieces, one day each; pieces after the last whole group are
// dropped.
std::vector<RestoredDay> parseRestoredDays(std::string_view reply);
// The longest day reply a restore reads (some ten thousand full days).
inline constexpr std::size_t kMaxRestoredDaysReplyBytes = 64u << 20;
// The days of a reply that is whole: nothing when pieces are left over after
// the last group (a cut or garbled reply) or the reply is longer than
// kMaxRestoredDaysReplyBytes.
std::optional<std::vector<RestoredDay>> tryParseWholeRestoredDays(std::string_view reply);

// An extra's backup is answered like a day: "Done" when stored, "False"
// when refused (isDayStoredReply reads it).
//
// The extras of a backup being restored: "key|length|value|" for each one
// the backup holds, the length being the value's bytes in decimal, so that
// a value may hold '|' and line breaks. An empty reply: the backup holds
// none (it was made by another client).
// The extras of a reply that is whole and sound: nothing when an entry is
// cut, its length is not plain digits or does not end at a '|', its key is
// not one of kExtraKeys or comes twice, or its value is longer than
// kMaxExtraValueBytes.
std::optional<std::vector<RestoredExtraValue>> tryParseRestoredExtras(std::string_view reply);

struct ChatMessage {
    std::string sender;
    std::string text;
    std::string side;  // shown small beside the message
};
struct ChatListReply {
    bool failed = true;  // an empty reply: the transfer failed
    std::vector<ChatMessage> messages;  // in reply order
};
// Piece 0 is skipped, then groups of three; an incomplete last group is
// dropped.
ChatListReply parseChatListReply(std::string_view reply);

// --- The service's side: forming each reply --------------------------------

// "token|name". The caller keeps it within 14 characters.
std::string signInReply(std::string_view userId, std::string_view userName);

// "data id|a|b|c|d|index|": pieces 1 to 4 are free for the service; the
// closing '|' keeps piece 5 even when the index is empty.
std::string restoreHeaderReply(std::string_view dataId,
                               const std::array<std::string_view, 4>& extra,
                               std::string_view index);

// Appends one nine-piece group for a day of eight fields: field 7 first,
// then fields 0 to 6, then the key, each closed by '|'.
void appendRestoredDay(std::string& reply, std::string_view dayKey,
                       const std::array<std::string_view, 8>& fields);

// Appends one extra's entry, "key|length|value|".
void appendRestoredExtra(std::string& reply, std::string_view key, std::string_view value);

// The text with each '|' replaced by U+00A6 BROKEN BAR, so that it stays one
// piece of a '|'-separated reply and still reads as a bar.
std::string withoutSeparators(std::string_view text);

// "count|sender|text|side|...|": every piece closed by '|', '|' inside a
// piece replaced, so the reply always splits into whole groups.
std::string chatListReply(const std::vector<ChatMessage>& messages);

}  // namespace nm::net
