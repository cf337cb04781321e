#include "context/LocalizedString.h"

#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "toolkit/Resources.h"
#include "context/AppContext.h"

namespace nm {
namespace {

// The setting is outside input (an old store, a restore, another program):
// it may name only a file of the language folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::string LocalizedTexts::currentLanguage() {
    // Every text on a screen is looked up; the store is read again only
    // when something in it may have changed. English where none is stored;
    // nothing is written for it, so a first start makes no synced write
    // before its first frame.
    if (m_languageKnown && m_languageRead == m_store.changeCount()) return m_language;
    m_language = settings::language(m_store);
    m_languageRead = m_store.changeCount();
    m_languageKnown = true;
    return m_language;
}

const char* LocalizedTexts::lookup(const char* key) {
    if (key == nullptr) return "";
    std::string name = currentLanguage();
    if (name != m_fileName) {
        m_table.clear();
        m_filled = false;
        m_fileName = name;
    }
    if (!m_filled) {
        if (isPlainFileName(name)) {
            if (auto bytes = m_resources.readFile("lang/" + name)) m_table = parseLanguageFile(*bytes);
        }
        m_filled = true;
    }
    auto found = m_table.find(std::string_view(key));
    if (found == m_table.end() || found->second.empty()) return key;
    return found->second.c_str();
}

void LocalizedTexts::purge() {
    m_table.clear();
    m_filled = false;
    m_languageKnown = false;
}

const char* LocalizedString(AppContext& ctx, const char* key) { return ctx.texts().lookup(key); }

std::string LocalizedString(AppContext& ctx, const std::string& key) { return LocalizedString(ctx, key.c_str()); }

void PurgeLocalizedStringCache(AppContext& ctx) { ctx.texts().purge(); }

}  // namespace nm
