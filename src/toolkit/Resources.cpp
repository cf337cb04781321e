#include "toolkit/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tk {
namespace {

std::vector<std::string>& roots() {
    static std::vector<std::string> r;
    return r;
}

std::vector<std::string>& paths() {
    static std::vector<std::string> p;
    return p;
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

void Resources::setRoots(std::vector<std::string> r) { roots() = std::move(r); }
void Resources::setSearchPaths(std::vector<std::string> p) { paths() = std::move(p); }
const std::vector<std::string>& Resources::searchPaths() { return paths(); }

std::string Resources::fullPath(const std::string& name) {
    if (name.empty()) return {};
    std::filesystem::path given(name);
    if (given.is_absolute()) return isFile(given) ? name : std::string();
    for (const auto& root : roots()) {
        auto direct = std::filesystem::path(root) / given;
        if (isFile(direct)) return direct.string();
        for (const auto& sub : paths()) {
            auto nested = std::filesystem::path(root) / sub / given;
            if (isFile(nested)) return nested.string();
        }
    }
    return {};
}

std::optional<std::string> Resources::readFile(const std::string& name) {
    auto path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

}  // namespace tk
