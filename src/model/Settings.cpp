#include "model/Settings.h"

#include "model/DayKey.h"
#include "store/KeyValueStore.h"

namespace nm::settings {

int startDate(const KeyValueStore& store) { return store.getInt(keys::kStartDate, 0); }
Status setStartDate(KeyValueStore& store, int seconds) { return store.setInt(keys::kStartDate, seconds); }
int endDate(const KeyValueStore& store) { return store.getInt(keys::kEndDate, 0); }
Status setEndDate(KeyValueStore& store, int seconds) { return store.setInt(keys::kEndDate, seconds); }

Status setPregnancyDates(KeyValueStore& store, int startSeconds, int dueSeconds) {
    return store.transaction([&]() -> Status {
        if (Status s = setStartDate(store, startSeconds); !s) return s;
        return setEndDate(store, dueSeconds);
    });
}

std::string listNote(const KeyValueStore& store) { return store.getString(keys::kListNote, ""); }
Status setListNote(KeyValueStore& store, const std::string& index) {
    return store.setString(keys::kListNote, index);
}

bool isMonFirst(const KeyValueStore& store) { return store.getBool(keys::kIsMonFirst, true); }
Status setMonFirst(KeyValueStore& store, bool mondayFirst) {
    return store.setBool(keys::kIsMonFirst, mondayFirst);
}

bool isAbs(const KeyValueStore& store) { return store.getBool(keys::kIsAbs, false); }
Status setAbs(KeyValueStore& store, bool abstinence) { return store.setBool(keys::kIsAbs, abstinence); }

std::string language(const KeyValueStore& store) {
    std::string name = store.getString(keys::kLanguage, "");
    return name.empty() ? kLanguageEnglish : name;
}
Status setLanguage(KeyValueStore& store, const std::string& fileName) {
    return store.setString(keys::kLanguage, fileName);
}
bool isVietnameseDateOrder(const KeyValueStore& store) {
    return language(store) == kLanguageVietnamese;
}

bool hasPasscode(const KeyValueStore& store) {
    // A failed read counts as a lock: a bad sector must not open the app.
    auto stored = store.tryGetString(keys::kAppPass, "");
    return !stored || !stored->empty();
}

std::string userName(const KeyValueStore& store) { return store.getString(keys::kUserName, ""); }
std::string chatSenderName(const KeyValueStore& store) {
    return store.getString(keys::kUserName, "noname");
}
std::string addUserName(const KeyValueStore& store) {
    std::string name;
    for (char c : store.getString(keys::kUserName, "dfName")) {
        if (c != ',' && c != '|') name += c;
    }
    return name.empty() ? "dfName" : name;
}
bool isShortenedUserName(const KeyValueStore& store, const std::string& replyName) {
    std::string stored = userName(store);
    return !replyName.empty() && replyName.size() < stored.size() && stored.compare(0, replyName.size(), replyName) == 0;
}
bool holdsReservedNameCharacter(const std::string& name) {
    return name.find_first_of(",|") != std::string::npos;
}
bool hasUserName(const KeyValueStore& store) {
    std::string name = userName(store);
    return !name.empty() && name != "dfName";
}
Status setUserName(KeyValueStore& store, const std::string& name) {
    return store.setString(keys::kUserName, name);
}

Status setEmail(KeyValueStore& store, const std::string& email) {
    return store.setString(keys::kEmail, email);
}

std::string userId(const KeyValueStore& store) { return store.getString(keys::kUId, ""); }
Status setUserId(KeyValueStore& store, const std::string& id) { return store.setString(keys::kUId, id); }

bool adAllowed(const KeyValueStore& store) { return store.getInt(keys::kAd, 0) != 0; }
Status setAdAllowed(KeyValueStore& store, bool allowed) {
    // The setup screen clears the flag on every first run; where it already
    // reads as off (absent above all) that would be a synced write of a
    // default before the first frame.
    if (!allowed) {
        auto held = store.tryGetString(keys::kAd, "0");
        if (held && *held == "0") return {};
    }
    return store.setBool(keys::kAd, allowed);
}

std::vector<Appointment> appointments(const KeyValueStore& store) {
    return readAppointments(store.getString(keys::kAppointments, ""));
}
Status setAppointments(KeyValueStore& store, const std::vector<Appointment>& list) {
    return store.setString(keys::kAppointments, writeAppointments(list));
}
TabletReminder tabletReminder(const KeyValueStore& store) {
    return readTabletReminder(store.getString(keys::kTabletReminder, ""));
}
Status setTabletReminder(KeyValueStore& store, const TabletReminder& reminder) {
    return store.setString(keys::kTabletReminder, writeTabletReminder(reminder));
}

TextSize textSize(const KeyValueStore& store) {
    int stored = store.getInt(keys::kTextSize, 0);
    return stored == 1 ? TextSize::Large : stored == 2 ? TextSize::Largest : TextSize::Normal;
}
Status setTextSize(KeyValueStore& store, TextSize size) {
    return store.setInt(keys::kTextSize, static_cast<int>(size));
}
float textScale(TextSize size) {
    // Steps a reader notices without the layouts having to give up their
    // shape: the largest still keeps a settings row to two lines.
    switch (size) {
        case TextSize::Normal: return 1.f;
        case TextSize::Large: return 1.15f;
        case TextSize::Largest: return 1.3f;
    }
    return 1.f;
}

ThemeChoice themeChoice(const KeyValueStore& store) {
    int stored = store.getInt(keys::kTheme, 0);
    return stored == 1 ? ThemeChoice::Light : stored == 2 ? ThemeChoice::Dark : ThemeChoice::System;
}
Status setThemeChoice(KeyValueStore& store, ThemeChoice choice) {
    return store.setInt(keys::kTheme, static_cast<int>(choice));
}
bool drawsDark(ThemeChoice choice, bool systemPrefersDark) {
    return choice == ThemeChoice::Dark || (choice == ThemeChoice::System && systemPrefersDark);
}

Status deleteAllData(KeyValueStore& store) {
    // Every value of day-key form goes, listed or not: a day unlisted by an
    // old deletion or a restore still holds its notes. Keys of any other
    // form are never taken for days (an index from outside could list
    // "appPass").
    auto existing = store.allKeys();
    if (!existing) return Failure{existing.error()};
    Status removed = store.transaction([&]() -> Status {
        for (const std::string& key : *existing) {
            if (!isDayKey(key)) continue;
            if (Status s = store.remove(key); !s) return s;
        }
        for (const char* key : {keys::kListNote, keys::kStartDate, keys::kEndDate, keys::kUserName, keys::kEmail,
                                keys::kUId, keys::kKickSessions, keys::kContractionSessions, keys::kAppointments,
                                keys::kTabletReminder}) {
            if (Status s = store.remove(key); !s) return s;
        }
        return {};
    });
    if (!removed) return removed;
    // The removed notes must not stay readable in the log or in free pages.
    return store.compact();
}

std::string serviceBaseUrl(const KeyValueStore& store) {
    std::string url = store.getString(keys::kServiceBaseUrl, kDefaultServiceBaseUrl);
    if (url.empty()) return kDefaultServiceBaseUrl;
    if (url.back() != '/') url += '/';
    return url;
}

Status setServiceBaseUrl(KeyValueStore& store, const std::string& url) {
    return store.setString(keys::kServiceBaseUrl, url);
}

std::string storeUrl(const KeyValueStore& store) {
    std::string url = store.getString(keys::kStoreUrl, kDefaultStoreUrl);
    return url.empty() ? std::string(kDefaultStoreUrl) : url;
}

}  // namespace nm::settings
