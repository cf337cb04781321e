#include "app/LocalizedString.h"

#include "app/LanguageFile.h"
#include "model/Settings.h"
#include "toolkit/KeyValueStore.h"
#include "toolkit/Resources.h"

namespace nm {

namespace {

struct Cache {
    LanguageTable table;
    std::string fileName;  // the name the table was filled from
    // Set once the file has been read (or found unreadable), so that a
    // missing or empty file is not read again on every lookup.
    bool filled = false;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

std::string currentLanguage() {
    tk::KeyValueStore& store = tk::KeyValueStore::shared();
    std::string name = settings::language(store);
    if (name.empty()) {
        name = kLanguageEnglish;
        settings::setLanguage(store, name);
    }
    return name;
}

}  // namespace

const char* LocalizedString(const char* key) {
    if (key == nullptr) return "";
    Cache& c = cache();
    std::string name = currentLanguage();
    if (name != c.fileName) {
        c.table.clear();
        c.filled = false;
        c.fileName = name;
    }
    if (!c.filled) {
        if (auto bytes = tk::Resources::readFile(name)) c.table = parseLanguageFile(*bytes);
        c.filled = true;
    }
    auto found = c.table.find(std::string_view(key));
    if (found == c.table.end() || found->second.empty()) return key;
    return found->second.c_str();
}

std::string LocalizedString(const std::string& key) { return LocalizedString(key.c_str()); }

void PurgeLocalizedStringCache() {
    Cache& c = cache();
    c.table.clear();
    c.filled = false;
}

}  // namespace nm
