#include "context/AppContext.h"

#include "model/Settings.h"
#include "context/Screen.h"
#include "ui/Theme.h"

namespace nm {

AppContext::AppContext(std::unique_ptr<KeyValueStore> store, std::unique_ptr<HostActivity> host)
    : m_sound([this](const std::string& name) { return resources().fullPath(name); }),
      m_http([this](std::function<void()> task) { director().runOnUiThread(std::move(task)); }),
      m_store(std::move(store)),
      m_platform(std::move(host)),
      m_navigation(director()),
      m_texts(*m_store, resources()),
      m_fastCode(*this) {
    // The toolkit knows no app font; these are the app's.
    fonts().setFallback(theme::font::kFallback);
    messages().setFont(theme::font::kUi);
    // Looked up for each box: the language may change while the app runs.
    messages().setButtonText([this] { return std::string(m_texts.lookup("ok")); });
    // A fresh context starts light, whatever a context before it used; its
    // first screen applies the stored choice.
    theme::use(theme::Shade::Light);
    usePalette();
    // A window dragged to another shape gets the running screen built anew
    // for it, as a fresh start at that size would lay it out.
    director().setRelayoutHook([this] { relayoutRunningScreen(director()); });
}

AppContext::~AppContext() { endScenes(); }

void AppContext::usePalette() {
    auto opaque = [](tk::Color3B c, std::uint8_t a = 255) { return tk::Color4B{c.r, c.g, c.b, a}; };
    tk::MessageBoxStyle box;
    box.shade = opaque(theme::kBoxShade, 130);
    box.panel = opaque(theme::kBoxPanel);
    box.title = theme::kBoxTitle;
    box.text = theme::kBoxText;
    box.primary = opaque(theme::kButtonPrimary);
    box.primaryCaption = theme::kText;
    box.secondary = opaque(theme::kButtonSecondary);
    box.secondaryCaption = theme::kText;
    box.secondaryEdge = opaque(theme::kBoxEdge);
    messages().setStyle(box);
    director().setLetterboxColor(opaque(theme::kLetterbox));
    // The pictures drawn for the dark palette stand under img/dark/.
    images().setVariant(theme::inUse() == theme::Shade::Dark ? "dark" : "");
}

bool AppContext::applyTheme() {
    bool dark = settings::drawsDark(settings::themeChoice(*m_store), m_platform.systemPrefersDark());
    // Dark screens with light pictures would be worse than light ones.
    if (dark && m_darkPicturesReady && !m_darkPicturesReady()) dark = false;
    const theme::Shade shade = dark ? theme::Shade::Dark : theme::Shade::Light;
    if (shade == theme::inUse()) return false;
    theme::use(shade);
    usePalette();
    return true;
}

void AppContext::systemThemeChanged() {
    if (applyTheme()) relayoutRunningScreen(director());
}

}  // namespace nm
