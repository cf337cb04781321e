#include "context/AppContext.h"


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
    box.secondaryEdge = opaque(theme::palette::kRose);
    messages().setStyle(box);
    director().setLetterboxColor(opaque(theme::kLetterbox));
    // A window dragged to another shape gets the running screen built anew
    // for it, as a fresh start at that size would lay it out.
    director().setRelayoutHook([this] { relayoutRunningScreen(director()); });
}

AppContext::~AppContext() { endScenes(); }

}  // namespace nm
