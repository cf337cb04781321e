#include "toolkit/Resources.h"

#include <filesystem>
#include <fstream>

namespace tk {
namespace {

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string Resources::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    std::filesystem::path given(name);
    if (given.is_absolute()) return isFile(given) ? name : std::string();
    for (const auto& root : m_roots) {
        auto direct = std::filesystem::path(root) / given;
        if (isFile(direct)) return direct.string();
        for (const auto& sub : m_paths) {
            auto nested = std::filesystem::path(root) / sub / given;
            if (isFile(nested)) return nested.string();
        }
    }
    return {};
}

std::optional<std::string> Resources::readFile(const std::string& name) const {
    auto path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // In large reads: copying the file buffer into a string stream goes a
    // character at a time, which the browser build felt at every start.
    std::string bytes;
    char chunk[16 << 10];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, std::size_t(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace tk
