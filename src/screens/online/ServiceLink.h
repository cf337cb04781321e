#pragma once
// ServiceLink: how the online screens talk to the companion service. Every
// request is a POST to the endpoint's path under the stored ServiceBaseUrl,
// through the context's one HTTP client; its reply reaches the handler on the
// UI thread while the screen holds the returned transfer (Screen::keep), and
// never once the screen has been left. A failed transfer reaches the handler
// with status 0 and an empty body.
//
//   if (!isOnline(ctx())) return;                 // told "wInter"
//   keep(postToService(ctx(), net::Endpoint::SignIn, net::signInBody(email, pass),
//                      [this](const nm::HttpReply& r) { callback2(r.body); }));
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
#include "platform/HttpClient.h"

namespace nm {

class AppContext;

// True when the host reports a connection; otherwise shows "wInter" (an
// identical box already on screen is not stacked) and returns false.
bool isOnline(AppContext& ctx);

// Shows the localized text of `key` under the localized title "Message".
void showServiceMessage(AppContext& ctx, const char* key);
// Shows `text` (already localized) under the localized title "Message".
void showServiceText(AppContext& ctx, const std::string& text);

// The endpoint's address under ServiceBaseUrl.
std::string serviceUrl(AppContext& ctx, net::Endpoint endpoint);

// Sends `body` to `endpoint`; the handler runs while the transfer lives.
[[nodiscard]] nm::Transfer postToService(AppContext& ctx, net::Endpoint endpoint, std::string body,
                                         nm::HttpClient::Handler handler, std::string tag = {});

}  // namespace nm
