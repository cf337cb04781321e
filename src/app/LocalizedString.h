#pragma once
// LocalizedString: every text the user sees, looked up by key in the
// language file that the store key "language" names ("Localized_en.json" or
// "Localized_vn.json", found under the resource search path "lang").
//
//   label->setText(LocalizedString("today"));
//   std::string title = LocalizedString(std::string(monthName));
//
// The file is parsed once and kept in a cache; the lookup notices a change
// of the stored name by itself and refills the cache, so changing the
// language needs nothing but writing "language". An absent or empty
// "language" is taken as, and written as, "Localized_en.json".
//
// A key without a text (missing, empty value, or a language file that cannot
// be read) gives the key back: the very pointer passed in.
//
// The returned pointer stays valid until the cache is cleared or refilled
// (the next lookup after a language change, or PurgeLocalizedStringCache);
// copy it at once.
//
// Threading: UI thread only; the cache is not locked. Reads
// tk::KeyValueStore::shared() and tk::Resources.
#include <string>

namespace nm {

const char* LocalizedString(const char* key);
// The same, copied.
std::string LocalizedString(const std::string& key);

// Empties the cache (the remembered file name stays), so that the next
// lookup reads the file again.
void PurgeLocalizedStringCache();

}  // namespace nm
