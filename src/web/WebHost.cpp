#include "web/WebHost.h"

#include <emscripten.h>

#include "model/Settings.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"

namespace nm::web {
namespace {

// clang-format off
// 1: the share sheet opened; 0: the text was put on the clipboard instead.
EM_JS(int, nm_host_share, (const char* text, int isLink), {
    var t = UTF8ToString(text);
    if (navigator.share) {
        navigator.share(isLink ? {title: document.title, url: t} : {text: t}).catch(function() {});
        return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function() {});
    return 0;
});
EM_JS(int, nm_host_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, nm_host_notify, (const char* title, const char* text), {
    if (typeof Notification !== 'function' || Notification.permission !== 'granted') return;
    var t = UTF8ToString(title);
    var options = {body: UTF8ToString(text)};
    try {
        new Notification(t, options);
    } catch (e) {
        // Some browsers (Android's) show notifications only through the
        // service worker.
        if (navigator.serviceWorker)
            navigator.serviceWorker.ready.then(function(r) { return r.showNotification(t, options); })
                .catch(function() {});
    }
});
// clang-format on

}  // namespace

void WebHost::shareAppLink() {
    std::string link = settings::storeUrl(m_ctx.store());
    if (!nm_host_share(link.c_str(), 1)) m_ctx.messages().show(LocalizedString(m_ctx, "Message"), LocalizedString(m_ctx, "dtShareDone"));
}

void WebHost::share(const std::string& text) { nm_host_share(text.c_str(), 0); }

bool WebHost::isConnectedInternet() { return nm_host_online() != 0; }

void WebHost::showReminder(const std::string& title, const std::string& text) {
    nm_host_notify(title.c_str(), text.c_str());
}

}  // namespace nm::web
