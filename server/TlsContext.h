#pragma once
// The service's own HTTPS: a server context from a PEM certificate (chain)
// and its private key, TLS 1.2 or newer, without compression. Loaded once at
// start, so that a wrong file stops the service before it listens.
//
//   auto tls = loadTlsContext("cert.pem", "key.pem");  // throws TlsSetupError
#include <memory>
#include <stdexcept>
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace nm::service {

// One line that names the file and what is wrong with it.
struct TlsSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::shared_ptr<boost::asio::ssl::context> loadTlsContext(const std::string& certificateFile,
                                                          const std::string& keyFile);

}  // namespace nm::service
