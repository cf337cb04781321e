#pragma once
// Consecutive day keys from 1 January 2010, for backups of many days.
#include <ctime>
#include <string>
#include <vector>

#include "model/DayKey.h"

namespace nm::service::testing {

inline std::vector<std::string> consecutiveDayKeys(int count) {
    std::vector<std::string> keys;
    std::tm date{};
    date.tm_year = 110;
    date.tm_mday = 1;
    std::time_t start = timegm(&date);
    for (int i = 0; i < count; ++i) {
        std::time_t day = start + static_cast<std::time_t>(i) * 86400;
        std::tm broken{};
        gmtime_r(&day, &broken);
        keys.push_back(dayKeyOf(broken));
    }
    return keys;
}

}  // namespace nm::service::testing
