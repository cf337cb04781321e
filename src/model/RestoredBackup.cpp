#include "model/RestoredBackup.h"

#include <cstdint>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "base/Utf8.h"
#include "model/DayFormat.h"
#include "model/DayKey.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {

namespace {

std::string dayKeyOfInstant(int seconds) {
    std::time_t at = seconds;
    std::tm local{};
    if (!localtime_r(&at, &local)) return {};
    return dayKeyOf(local);
}

std::optional<int> localMidnightOf(const std::string& key) {
    auto numbers = tryParseDayKey(key);
    if (!numbers) return std::nullopt;
    std::time_t at = localMidnight(numbers->day, numbers->month, numbers->year);
    if (at == std::time_t(-1) || at < 0 || at > std::time_t(INT32_MAX)) return std::nullopt;
    return static_cast<int>(at);
}

}  // namespace

static_assert(kBackupExtraKeys[0] == keys::kKickSessions && kBackupExtraKeys[1] == keys::kContractionSessions &&
                  kBackupExtraKeys[2] == keys::kAppointments && kBackupExtraKeys[3] == keys::kTabletReminder,
              "the extras are the tools' own store keys");

bool isBackupExtraKey(std::string_view key) {
    for (std::string_view extra : kBackupExtraKeys) {
        if (extra == key) return true;
    }
    return false;
}

BackedUpDates backedUpDatesOf(const KeyValueStore& store) {
    int start = settings::startDate(store), due = settings::endDate(store);
    if (start <= 0 || due <= 0) return {};
    return {dayKeyOfInstant(start), dayKeyOfInstant(due)};
}

Result<CheckedBackup> checkRestoredBackup(std::string_view index, const BackedUpDates& dates,
                                          std::vector<RestoredDayValue> days) {
    auto listed = strictIndexKeys(index);
    if (!listed) return Failure{"the backup's index lists something that is not a day"};
    std::unordered_set<std::string> wanted(listed->begin(), listed->end());
    if (days.size() != wanted.size()) return Failure{"the backup's days do not match its index"};
    std::unordered_set<std::string> seen;
    for (const RestoredDayValue& day : days) {
        if (!wanted.count(day.dayKey) || !seen.insert(day.dayKey).second)
            return Failure{"the backup's days do not match its index"};
        if (!isDayValue(day.value)) return Failure{"the backup holds a day that cannot be read"};
    }
    CheckedBackup checked;
    checked.index = std::string(index);
    checked.days = std::move(days);
    auto start = localMidnightOf(dates.start), due = localMidnightOf(dates.due);
    if (start && due && *start < *due) checked.dates = std::make_pair(*start, *due);
    return checked;
}

Status addRestoredExtras(CheckedBackup& backup, std::vector<RestoredExtraValue> extras) {
    std::unordered_set<std::string> seen;
    for (const RestoredExtraValue& extra : extras) {
        if (!isBackupExtraKey(extra.key) || !seen.insert(extra.key).second)
            return Failure{"the backup holds a record that is not one of the app's tools"};
        if (extra.value.size() > kMaxBackupExtraBytes || !isValidUtf8(extra.value) ||
            extra.value.find('\0') != std::string::npos)
            return Failure{"the backup holds a tool's record that cannot be read"};
    }
    backup.extras = std::move(extras);
    return {};
}

Status writeRestoredBackup(KeyValueStore& store, const CheckedBackup& backup) {
    auto existing = store.allKeys();
    if (!existing) return Failure{existing.error()};
    std::unordered_set<std::string> kept;
    for (const RestoredDayValue& day : backup.days) kept.insert(day.dayKey);
    return store.transaction([&]() -> Status {
        if (Status s = settings::setListNote(store, backup.index); !s) return s;
        for (const std::string& key : *existing) {
            if (isDayKey(key) && !kept.count(key)) {
                if (Status s = store.remove(key); !s) return s;
            }
        }
        for (const RestoredDayValue& day : backup.days) {
            if (Status s = store.setString(day.dayKey, day.value); !s) return s;
        }
        if (backup.extras) {
            for (const RestoredExtraValue& extra : *backup.extras) {
                Status s = extra.value.empty() ? store.remove(extra.key) : store.setString(extra.key, extra.value);
                if (!s) return s;
            }
        }
        if (!backup.dates) return {};
        if (Status s = settings::setStartDate(store, backup.dates->first); !s) return s;
        return settings::setEndDate(store, backup.dates->second);
    });
}

}  // namespace nm
