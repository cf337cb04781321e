#pragma once
// RestoredBackup: what a restore writes, and how. A backup kept by the
// service comes back as its header (the index, the "listNote" text of
// DayIndex.h, and the pregnancy dates), one value per day and, from our own
// service, the extras: the texts of the app's tools (kBackupExtraKeys). Nothing of it
// is written until all of it has been checked: a cut, garbled or hostile
// reply changes no byte of the store.
//
//   auto checked = checkRestoredBackup(header.index, header.dates, parsedDays);
//   if (!checked || !writeRestoredBackup(store, *checked)) ... "wResF" ...
//
// Threading: UI thread, like the store.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace nm {

class KeyValueStore;

// The store keys a backup carries beside the days: the kick and contraction
// sessions and the reminders, each an opaque text its own reader takes
// tolerantly (KickSessions.h, Contractions.h, Reminders.h). A backup sends
// all four, "" for one the store lacks.
inline constexpr std::array<std::string_view, 4> kBackupExtraKeys = {
    "kickSessions", "contractionSessions", "appointments", "tabletReminder"};
bool isBackupExtraKey(std::string_view key);
// The longest extra that travels: above the fullest contraction history the
// app keeps (50 sessions of 500), and with its request within the service's
// body limit.
inline constexpr std::size_t kMaxBackupExtraBytes = 448 * 1024;

struct RestoredExtraValue {
    std::string key;    // one of kBackupExtraKeys
    std::string value;  // "" removes the key
    bool operator==(const RestoredExtraValue&) const = default;
};

struct RestoredDayValue {
    std::string dayKey;
    std::string value;  // eight '|'-closed fields, as DayRecord stores them
};

// The pregnancy dates as the backup header carries them: the day keys of
// the start and of the due date (pieces 1 and 2; pieces 3 and 4 stay empty).
struct BackedUpDates {
    std::string start;
    std::string due;
};
// The header pieces for the dates stored now; both "" when no setup has
// been made (a restore then keeps the dates of the device it lands on).
BackedUpDates backedUpDatesOf(const KeyValueStore& store);

struct CheckedBackup {
    std::string index;                   // the new "listNote", as sent
    std::vector<RestoredDayValue> days;  // one for every distinct listed key
    // Local midnights of the start and due dates, when the header had both.
    std::optional<std::pair<int, int>> dates;
    // Nothing when the service kept no extras (a backup made by another
    // client): the device keeps its own.
    std::optional<std::vector<RestoredExtraValue>> extras;
};

// The whole backup, or the reason it is refused. The index must list only
// day keys, each closed by ','; every listed day must have exactly one
// value and no unlisted day any; every value must be eight valid fields
// that fit. Dates that are not two day keys, start before due, are not used
// (a peer may put anything in those pieces), and the device keeps its own.
Result<CheckedBackup> checkRestoredBackup(std::string_view index, const BackedUpDates& dates,
                                          std::vector<RestoredDayValue> days);
// Adds the extras to a checked backup, or refuses them (and the backup
// stays without): each must be one of kBackupExtraKeys, once, valid UTF-8
// without NUL, at most kMaxBackupExtraBytes.
Status addRestoredExtras(CheckedBackup& backup, std::vector<RestoredExtraValue> extras);

// Writes a checked backup in one transaction: the index is replaced, every
// day value stored, the value of every day no longer listed removed (any
// key of day-key form, listed before or not), and the pregnancy dates set
// when the backup carries them, and each extra it carries stored (an empty
// one removed). After a failure the store is as before.
Status writeRestoredBackup(KeyValueStore& store, const CheckedBackup& backup);

}  // namespace nm
