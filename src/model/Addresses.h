#pragma once
// The two web addresses the app uses, kept as settings so a build or a user
// can point them elsewhere: the companion service's base address (ending in
// '/') and the app's store page.
#include <string>

namespace tk {
class KeyValueStore;
}

namespace nm::settings {

inline constexpr char kDefaultServiceBaseUrl[] = "http://127.0.0.1:8765/";
inline constexpr char kDefaultStoreUrl[] = "https://play.google.com/store/apps/details?id=org.ninemoons.app";

std::string serviceBaseUrl(const tk::KeyValueStore& store);
void setServiceBaseUrl(tk::KeyValueStore& store, const std::string& url);
std::string storeUrl(const tk::KeyValueStore& store);

}  // namespace nm::settings
