#include "model/Settings.h"

#include "model/DayKey.h"
#include "model/Pieces.h"
#include "toolkit/KeyValueStore.h"

namespace nm::settings {

int startDate(const tk::KeyValueStore& store) { return store.getInt(keys::kStartDate, 0); }
void setStartDate(tk::KeyValueStore& store, int seconds) { store.setInt(keys::kStartDate, seconds); }
int endDate(const tk::KeyValueStore& store) { return store.getInt(keys::kEndDate, 0); }
void setEndDate(tk::KeyValueStore& store, int seconds) { store.setInt(keys::kEndDate, seconds); }

std::string listNote(const tk::KeyValueStore& store) { return store.getString(keys::kListNote, ""); }
void setListNote(tk::KeyValueStore& store, const std::string& index) {
    store.setString(keys::kListNote, index);
}

bool isMonFirst(const tk::KeyValueStore& store) { return store.getBool(keys::kIsMonFirst, true); }
void setMonFirst(tk::KeyValueStore& store, bool mondayFirst) {
    store.setBool(keys::kIsMonFirst, mondayFirst);
}

bool isAbs(const tk::KeyValueStore& store) { return store.getBool(keys::kIsAbs, false); }
void setAbs(tk::KeyValueStore& store, bool abstinence) { store.setBool(keys::kIsAbs, abstinence); }

std::string language(const tk::KeyValueStore& store) { return store.getString(keys::kLanguage, ""); }
void setLanguage(tk::KeyValueStore& store, const std::string& fileName) {
    store.setString(keys::kLanguage, fileName);
}
bool isVietnameseDateOrder(const tk::KeyValueStore& store) {
    return language(store) == kLanguageVietnamese;
}

bool hasPasscode(const tk::KeyValueStore& store) {
    return !store.getString(keys::kAppPass, "").empty();
}

std::string userName(const tk::KeyValueStore& store) { return store.getString(keys::kUserName, ""); }
std::string chatSenderName(const tk::KeyValueStore& store) {
    return store.getString(keys::kUserName, "noname");
}
std::string addUserName(const tk::KeyValueStore& store) {
    return store.getString(keys::kUserName, "dfName");
}
bool hasUserName(const tk::KeyValueStore& store) {
    std::string name = userName(store);
    return !name.empty() && name != "dfName";
}
void setUserName(tk::KeyValueStore& store, const std::string& name) {
    store.setString(keys::kUserName, name);
}

void setEmail(tk::KeyValueStore& store, const std::string& email) {
    store.setString(keys::kEmail, email);
}

std::string userId(const tk::KeyValueStore& store) { return store.getString(keys::kUId, ""); }
void setUserId(tk::KeyValueStore& store, const std::string& id) { store.setString(keys::kUId, id); }

bool adAllowed(const tk::KeyValueStore& store) { return store.getInt(keys::kAd, 0) != 0; }
void setAdAllowed(tk::KeyValueStore& store, bool allowed) { store.setBool(keys::kAd, allowed); }

void deleteAllData(tk::KeyValueStore& store) {
    // Only well-formed day keys are removed: an index restored from outside
    // could otherwise list "appPass" and take the lock away with the notes.
    for (const std::string& key : splitPieces(listNote(store), ',')) {
        if (isDayKey(key)) store.remove(key);
    }
    store.remove(keys::kListNote);
    store.remove(keys::kStartDate);
    store.remove(keys::kEndDate);
    store.remove(keys::kUserName);
}

}  // namespace nm::settings
