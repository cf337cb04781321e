#include "screens/online/ServiceLink.h"

#include "model/Settings.h"
#include "ui/AppContext.h"
#include "ui/LocalizedString.h"

namespace nm {

bool isOnline(AppContext& ctx) {
    if (ctx.platform().isConnectedInternet()) return true;
    showServiceMessage(ctx, "wInter");
    return false;
}

void showServiceMessage(AppContext& ctx, const char* key) {
    ctx.messages().show(LocalizedString("Message"), LocalizedString(key));
}

std::string serviceUrl(AppContext& ctx, net::Endpoint endpoint) {
    return settings::serviceBaseUrl(ctx.store()) + std::string(net::endpointPath(endpoint));
}

void postToService(AppContext& ctx, net::Endpoint endpoint, std::string body,
                   std::weak_ptr<const void> owner, tk::HttpClient::Handler handler, std::string tag) {
    ctx.http().post(serviceUrl(ctx, endpoint), std::move(body), std::move(tag), std::move(owner),
                    std::move(handler));
}

}  // namespace nm
