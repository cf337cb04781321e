#pragma once
// The store a returning user leaves behind, for the benchmarks: a pregnancy
// that started 28 days ago and a note on each of the `days` days up to
// today (one transaction for the notes).
#include <ctime>
#include <string>

#include "model/DayKey.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nmbench {

inline nm::Status writeReturningUser(nm::KeyValueStore& store, int days) {
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    auto midnight = [&](int daysBack) {
        std::tm t = today;
        t.tm_mday -= daysBack;
        t.tm_hour = t.tm_min = t.tm_sec = 0;
        t.tm_isdst = -1;
        std::mktime(&t);
        return t;
    };
    nm::Status written = store.transaction([&]() -> nm::Status {
        std::string index;
        for (int back = days - 1; back >= 0; --back) {
            std::tm t = midnight(back);
            std::string key = nm::dayKeyOf(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
            index += key + ',';
            if (nm::Status s = store.setString(key, "true|cramps|tired|36.60|55.20||a short note|0|"); !s) return s;
        }
        return nm::settings::setListNote(store, index);
    });
    if (!written) return written;
    std::tm start = midnight(28);
    int startSeconds = int(std::mktime(&start));
    return nm::settings::setPregnancyDates(store, startSeconds, startSeconds + 280 * 86400);
}

}  // namespace nmbench
