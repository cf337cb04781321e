#pragma once
// LocalizedString: every text the user sees, looked up by key in the
// language file that the store key "language" names ("Localized_en.json" or
// "Localized_vn.json", found in the resource folder "lang").
//
//   label->setText(LocalizedString(ctx, "today"));
//   std::string title = LocalizedString(ctx, std::string(monthName));
//
// The file is parsed once and kept in the context's text cache, and so is
// the stored name: it is read again from the store only after the store has
// changed (KeyValueStore::changeCount), never on every lookup. The lookup
// notices a change of the stored name by itself and refills the cache, so
// changing the language needs nothing but writing "language". An absent or
// empty "language" is taken as, and written as, "Localized_en.json".
//
// Only a plain file name is ever opened, and only in the "lang" folder: a
// stored name with a folder in it ("../../etc/passwd") or one that starts
// with a dot names a language file that does not exist.
//
// A key without a text (missing, empty value, or a language file that cannot
// be read) gives the key back: the very pointer passed in.
//
// The returned pointer stays valid until the cache is cleared or refilled
// (the next lookup after a language change, or PurgeLocalizedStringCache);
// the context is always passed in, so a lookup reads the texts of the app it
// is for and no other.
// copy it at once.
//
// Threading: UI thread only; the cache is not locked.
#include <cstdint>
#include <string>

#include "model/LanguageFile.h"

namespace tk {
class Resources;
}

namespace nm {

class AppContext;
class KeyValueStore;

// The cache behind LocalizedString, one per application context.
class LocalizedTexts {
public:
    LocalizedTexts(KeyValueStore& store, const tk::Resources& resources) : m_store(store), m_resources(resources) {}

    const char* lookup(const char* key);
    // Empties the cache (the remembered file name stays), so that the next
    // lookup reads the file again.
    void purge();

private:
    std::string currentLanguage();

    KeyValueStore& m_store;
    const tk::Resources& m_resources;
    // The stored name as last read, and the store's change count then.
    std::string m_language;
    std::uint64_t m_languageRead = 0;
    bool m_languageKnown = false;
    LanguageTable m_table;
    std::string m_fileName;  // the name the table was filled from
    // Set once the file has been read (or found unreadable), so that a
    // missing or empty file is not read again on every lookup.
    bool m_filled = false;
};

// The text of `key` in the language of `ctx`.
const char* LocalizedString(AppContext& ctx, const char* key);
// The same, copied.
std::string LocalizedString(AppContext& ctx, const std::string& key);
void PurgeLocalizedStringCache(AppContext& ctx);

}  // namespace nm
