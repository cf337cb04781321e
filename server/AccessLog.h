#pragma once
// AccessLog: one line per request, "time address method path status bytes
// milliseconds". Never a body, a query string or a header: passwords, notes
// and tokens travel in bodies, and the path is the endpoint name alone.
//
// Threading: any thread; lines never interleave.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace nm::service {

class AccessLog {
public:
    explicit AccessLog(std::FILE* out) : m_out(out) {}
    void request(std::string_view address, std::string_view method, std::string_view path,
                 int status, std::size_t bytes, double milliseconds);

private:
    std::mutex m_mutex;
    std::FILE* m_out;
};

}  // namespace nm::service
