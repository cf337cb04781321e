#include "model/RestoredBackup.h"

#include "model/DayKey.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {

Status writeRestoredBackup(KeyValueStore& store, const std::string& index,
                           const std::vector<RestoredDayValue>& days) {
    return store.transaction([&]() -> Status {
        if (Status s = settings::setListNote(store, index); !s) return s;
        for (const RestoredDayValue& day : days) {
            if (!isDayKey(day.dayKey)) continue;
            if (Status s = store.setString(day.dayKey, day.value); !s) return s;
        }
        return {};
    });
}

}  // namespace nm
