#include "toolkit/Url.h"

#include <SDL.h>

namespace tk {
namespace {

std::function<void(const std::string&)>& opener() {
    static std::function<void(const std::string&)> o;
    return o;
}

}  // namespace

void openUrl(const std::string& url) {
    if (opener()) {
        opener()(url);
        return;
    }
    // Only web addresses are handed to the system, never a file or a command.
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) SDL_OpenURL(url.c_str());
}

void setUrlOpener(std::function<void(const std::string&)> o) { opener() = std::move(o); }

}  // namespace tk
