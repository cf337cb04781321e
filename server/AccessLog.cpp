#include "AccessLog.h"

#include <ctime>

namespace nm::service {

namespace {

// A path from outside, printable and bounded, so a hostile one cannot forge
// log lines.
std::string printable(std::string_view text, std::size_t most) {
    std::string out;
    for (char c : text.substr(0, most)) {
        auto byte = static_cast<unsigned char>(c);
        out += byte < 0x21 || byte >= 0x7F ? '?' : c;
    }
    if (text.size() > most) out += "...";
    return out;
}

}  // namespace

void AccessLog::request(std::string_view address, std::string_view method, std::string_view path,
                        int status, std::size_t bytes, double milliseconds) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + ' ' + printable(address, 64) + ' ' +
                       printable(method, 16) + ' ' + printable(path, 120) + ' ' +
                       std::to_string(status) + ' ' + std::to_string(bytes) + ' ';
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2fms\n", milliseconds);
    line += elapsed;
    std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), m_out);
    std::fflush(m_out);
}

}  // namespace nm::service
