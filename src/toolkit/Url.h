#pragma once
// Opening a web address with the platform's browser. Tests install a hook
// that records the address instead.
#include <functional>
#include <string>

namespace tk {

void openUrl(const std::string& url);
void setUrlOpener(std::function<void(const std::string&)> opener);

}  // namespace tk
