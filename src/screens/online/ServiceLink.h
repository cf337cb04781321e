#pragma once
// ServiceLink: how the online screens talk to the companion service. Every
// request is a POST to the endpoint's path under the stored ServiceBaseUrl,
// through the context's one HTTP client; its reply reaches the handler on the
// UI thread, unless the screen that asked has been left (the owner's weak
// handle has expired), in which case it is dropped. A failed transfer reaches
// the handler as an empty reply.
//
//   if (!isOnline(ctx())) return;                 // told "wInter"
//   postToService(ctx(), net::Endpoint::SignIn, net::signInBody(email, pass),
//                 weak_from_this(), [this](const std::string& r) { callback2(r); });
//
// The connectivity rule: before anything the user starts (a button, a chat
// poll), ask the host whether there is a connection; without one nothing is
// sent and the user is told "wInter". Requests that follow from a reply are
// sent without asking again.
//
// Threading: UI thread only.
#include <memory>
#include <string>

#include "net/Protocol.h"
#include "toolkit/HttpClient.h"

namespace nm {

class AppContext;

// True when the host reports a connection; otherwise shows "wInter" (an
// identical box already on screen is not stacked) and returns false.
bool isOnline(AppContext& ctx);

// Shows the localized text of `key` under the localized title "Message".
void showServiceMessage(AppContext& ctx, const char* key);

// The endpoint's address under ServiceBaseUrl.
std::string serviceUrl(AppContext& ctx, net::Endpoint endpoint);

// Sends `body` to `endpoint`. A null handler sends it all the same and drops
// the reply.
void postToService(AppContext& ctx, net::Endpoint endpoint, std::string body,
                   std::weak_ptr<const void> owner, tk::HttpClient::Handler handler,
                   std::string tag = {});

}  // namespace nm
