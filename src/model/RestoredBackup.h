#pragma once
// RestoredBackup: what a restore writes, and how. A backup kept by the
// service comes back as its index (the "listNote" text, DayIndex.h) and one
// value per day; the restore replaces the local index with it and stores each
// day's value under its key.
//
//   std::vector<RestoredDayValue> days = ...;   // from the service's reply
//   if (!writeRestoredBackup(store, index, days)) ... nothing was changed ...
//
// Threading: UI thread, like the store.
#include <string>
#include <vector>

#include "base/Result.h"

namespace nm {

class KeyValueStore;

struct RestoredDayValue {
    std::string dayKey;
    std::string value;  // eight '|'-closed fields, as DayRecord stores them
};

// Replaces "listNote" with `index` and stores every day value, all in one
// transaction: after a failure the store is exactly as before, so the local
// notes are never left half replaced. A day whose key is not a day key as
// dayKeyOf writes it is skipped: a reply from the network must never write
// any other setting (the passcode, the language, the account). Days that the
// old index listed and the new one does not are no longer listed (their
// values are never read again).
Status writeRestoredBackup(KeyValueStore& store, const std::string& index,
                           const std::vector<RestoredDayValue>& days);

}  // namespace nm
