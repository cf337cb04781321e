/*
 * Gives the online screens their connection check, their message box and their way to post a
 * request. Posting does not check the connection itself, so a caller that needs the check calls
 * isOnline first.
 */
#include "screens/online/ServiceLink.h"

#include "model/Settings.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"

namespace nm {

bool isOnline(AppContext& ctx) {
    if (ctx.platform().isConnectedInternet()) return true;
    showServiceMessage(ctx, "wInter");
    return false;
}

void showServiceMessage(AppContext& ctx, const char* key) { showServiceText(ctx, LocalizedString(ctx, key)); }

void showServiceText(AppContext& ctx, const std::string& text) {
    ctx.messages().show(LocalizedString(ctx, "Message"), text);
}

std::string serviceUrl(AppContext& ctx, net::Endpoint endpoint) {
    return settings::serviceBaseUrl(ctx.store()) + std::string(net::endpointPath(endpoint));
}

nm::Transfer postToService(AppContext& ctx, net::Endpoint endpoint, std::string body,
                           nm::HttpClient::Handler handler, std::string tag) {
    // The client takes the tag before the handler, the reverse of this function's own parameters.
    return ctx.http().post(serviceUrl(ctx, endpoint), std::move(body), std::move(tag), std::move(handler));
}

}  // namespace nm
