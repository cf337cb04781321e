#pragma once
// Resources: finds asset files by the names the screens use.
//
// A name is looked up first as given under each root folder, then under each
// search path inside each root, in order: with root "assets" and the search
// paths ["fonts", "lang"], "img/bg1.jpg" is assets/img/bg1.jpg and
// "Localized_en.json" is assets/lang/Localized_en.json.
//
//   tk::Resources::setRoots({assetsDir});
//   tk::Resources::setSearchPaths({"fonts", "lang"});
//   auto bytes = tk::Resources::readFile("Localized_en.json");
//
// Threading: set up once at start on the UI thread; lookups from the UI thread.
#include <optional>
#include <string>
#include <vector>

namespace tk {

class Resources {
public:
    static void setRoots(std::vector<std::string> roots);
    static void setSearchPaths(std::vector<std::string> paths);
    static const std::vector<std::string>& searchPaths();

    // The full path of an existing file for `name`, or empty when none exists.
    // An absolute name is returned as it is when the file exists.
    static std::string fullPath(const std::string& name);
    // The whole file as bytes, or nothing when it cannot be found or read.
    static std::optional<std::string> readFile(const std::string& name);
};

}  // namespace tk
