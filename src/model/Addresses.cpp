#include "model/Addresses.h"

#include "toolkit/KeyValueStore.h"

namespace nm::settings {

std::string serviceBaseUrl(const tk::KeyValueStore& store) {
    std::string url = store.getString("ServiceBaseUrl", kDefaultServiceBaseUrl);
    if (url.empty()) return kDefaultServiceBaseUrl;
    if (url.back() != '/') url += '/';
    return url;
}

void setServiceBaseUrl(tk::KeyValueStore& store, const std::string& url) {
    store.setString("ServiceBaseUrl", url);
}

std::string storeUrl(const tk::KeyValueStore& store) {
    std::string url = store.getString("StoreUrl", kDefaultStoreUrl);
    return url.empty() ? std::string(kDefaultStoreUrl) : url;
}

}  // namespace nm::settings
