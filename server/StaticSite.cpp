#include "StaticSite.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nm::service {
namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name with a version: a run of at least eight hex digits between dots
// ("ninemoons.3fa9c21b00de.wasm").
bool isVersioned(std::string_view name) {
    std::size_t first = name.find('.');
    if (first == std::string_view::npos) return false;
    std::size_t second = name.find('.', first + 1);
    if (second == std::string_view::npos || second - first - 1 < 8) return false;
    for (std::size_t i = first + 1; i < second; ++i)
        if (hexValue(name[i]) < 0) return false;
    return true;
}

bool accepts(std::string_view acceptEncoding, std::string_view coding) {
    // "gzip, br;q=1.0"; a q of 0 refuses it.
    std::size_t at = 0;
    while (at < acceptEncoding.size()) {
        std::size_t end = acceptEncoding.find(',', at);
        std::string_view item = acceptEncoding.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? acceptEncoding.size() : end + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        std::string_view name = item.substr(0, item.find(';'));
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != coding) continue;
        std::size_t q = item.find("q=");
        return q == std::string_view::npos || item.substr(q + 2).find_first_not_of("0.") != std::string_view::npos;
    }
    return false;
}

bool readWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = std::move(text).str();
    return !in.bad();
}

}  // namespace

StaticSite::StaticSite(const fs::path& root) {
    std::error_code ec;
    m_root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_root)) throw std::runtime_error("the web root " + root.string() + " is not a folder");
}

std::optional<std::string> StaticSite::relativeFile(std::string_view encodedPath) {
    if (encodedPath.empty() || encodedPath.front() != '/') return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < encodedPath.size(); ++i) {
        char c = encodedPath[i];
        if (c == '%') {
            int hi = i + 2 < encodedPath.size() ? hexValue(encodedPath[i + 1]) : -1;
            int lo = hi >= 0 ? hexValue(encodedPath[i + 2]) : -1;
            if (lo < 0) return std::nullopt;
            c = char(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0' || c == '\\') return std::nullopt;
        decoded += c;
    }
    if (decoded == "/") return "index.html";
    // Each segment a plain name: no empty segment ("//", an absolute path
    // after the base), no "." or "..", nothing hidden.
    std::string relative;
    std::size_t at = 1;
    while (at <= decoded.size()) {
        std::size_t end = decoded.find('/', at);
        if (end == std::string::npos) end = decoded.size();
        std::string_view segment(decoded.data() + at, end - at);
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        for (char c : segment)
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (!relative.empty()) relative += '/';
        relative += segment;
        at = end + 1;
    }
    return relative;
}

std::string StaticSite::mimeType(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".data", "application/octet-stream"},
    };
    std::size_t dot = name.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    for (const auto& [e, type] : kTypes)
        if (e == ext) return std::string(type);
    return "application/octet-stream";
}

std::optional<StaticReply> StaticSite::serve(std::string_view method, std::string_view path,
                                             std::string_view acceptEncoding, std::string_view ifNoneMatch) const {
    bool head = method == "HEAD";
    if (!head && method != "GET") return std::nullopt;
    StaticReply reply;
    auto& h = reply.headers;
    // On every answer, the 404 too: a page of this origin is isolated and
    // runs only its own code.
    h.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    h.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    h.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    h.emplace_back("Content-Security-Policy",
                   "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
                   "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
                   "object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'");
    h.emplace_back("X-Content-Type-Options", "nosniff");
    h.emplace_back("Referrer-Policy", "no-referrer");

    std::optional<std::string> relative = relativeFile(path);
    fs::path file;
    std::error_code ec;
    if (relative) {
        file = fs::weakly_canonical(m_root / *relative, ec);
        // A link may point anywhere: the real file must still be inside.
        auto [rootEnd, fileAt] = std::mismatch(m_root.begin(), m_root.end(), file.begin(), file.end());
        if (ec || rootEnd != m_root.end() || !fs::is_regular_file(file, ec)) relative.reset();
    }
    if (!relative) {
        reply.status = 404;
        h.emplace_back("Content-Type", "text/plain; charset=utf-8");
        h.emplace_back("Cache-Control", "no-store");
        reply.body = head ? "" : "Not found";
        reply.contentLength = 9;
        return reply;
    }
    std::string name = file.filename().string();
    h.emplace_back("Content-Type", mimeType(name));
    h.emplace_back("Cache-Control", isVersioned(name) ? "public, max-age=31536000, immutable" : "no-cache");
    fs::path sent = file;
    std::string coding;
    for (const char* c : {"br", "gzip"}) {
        fs::path packed = file;
        packed += std::string(".") + (std::string_view(c) == "br" ? "br" : "gz");
        if (accepts(acceptEncoding, c) && fs::is_regular_file(packed, ec)) {
            sent = packed;
            coding = c;
            break;
        }
    }
    h.emplace_back("Vary", "Accept-Encoding");
    struct stat st{};
    if (::stat(sent.c_str(), &st) != 0) {
        reply.status = 404;
        return reply;
    }
    std::string etag = "\"" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtime) +
                       (coding.empty() ? "" : "-" + coding) + "\"";
    h.emplace_back("ETag", etag);
    if (!ifNoneMatch.empty() && ifNoneMatch.find(etag) != std::string_view::npos) {
        reply.status = 304;
        return reply;
    }
    if (!coding.empty()) h.emplace_back("Content-Encoding", coding);
    reply.contentLength = std::size_t(st.st_size);
    if (!head && !readWhole(sent, reply.body)) {
        reply.status = 404;
        reply.body.clear();
        reply.contentLength = 0;
    }
    return reply;
}

}  // namespace nm::service
