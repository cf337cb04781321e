#pragma once
// StaticSite: the browser version's files (`--web-root DIR`), served by the
// service beside its endpoints, so that the page and its backups share one
// origin. Only GET and HEAD of regular files inside the folder: a path that
// would leave it (dot segments, encoded or not, a backslash, a NUL, a link
// pointing out) is not found, and so are hidden files. Every answer carries
// the headers a page with wasm needs (COOP/COEP for threads, a content
// security policy, nosniff); files whose name carries a version (a hash
// after the first dot) may be cached for a year, the rest are revalidated
// (ETag). A file's precompressed copy (.br, .gz beside it) is sent when the
// client accepts that encoding.
//
//   StaticSite site("build-web/site");          // throws when not a folder
//   if (auto reply = site.serve("GET", "/index.html", "gzip, br", ""))
//       ... reply->status, reply->headers, reply->body
//
// Thread-safe: serve() reads the file system only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nm::service {

struct StaticReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // empty for HEAD and 304
    std::size_t contentLength = 0;
};

class StaticSite {
public:
    explicit StaticSite(const std::filesystem::path& root);

    // `path` is the request target's path below the site's base (no query),
    // still percent-encoded, starting with '/'. Nothing (nullopt) when the
    // method is not GET or HEAD; a 404 reply when no file of the site
    // answers the path.
    std::optional<StaticReply> serve(std::string_view method, std::string_view path,
                                     std::string_view acceptEncoding, std::string_view ifNoneMatch) const;

    // The file a path names, relative to the root; nullopt when it would
    // leave the root or is not a plain name. Exposed for tests.
    static std::optional<std::string> relativeFile(std::string_view encodedPath);
    static std::string mimeType(std::string_view fileName);

private:
    std::filesystem::path m_root;  // canonical
};

}  // namespace nm::service
