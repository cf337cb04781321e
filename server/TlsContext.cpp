#include "TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/ssl/context.hpp>
#include <fstream>

namespace nm::service {

namespace ssl = boost::asio::ssl;

namespace {

// OpenSSL's first reason for the failure, without its queue of codes.
std::string openSslReason(const boost::system::error_code& error) {
    ERR_clear_error();
    return error.message();
}

void requireReadable(const std::string& file, const char* what) {
    std::ifstream in(file, std::ios::binary);
    if (!in || in.peek() == std::char_traits<char>::eof()) {
        throw TlsSetupError(std::string("cannot read the TLS ") + what + " " + file);
    }
}

}  // namespace

std::shared_ptr<ssl::context> loadTlsContext(const std::string& certificateFile, const std::string& keyFile) {
    requireReadable(certificateFile, "certificate");
    requireReadable(keyFile, "key");
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    // Compression leaks secrets through reply sizes (CRIME); versions before
    // 1.2 have known breaks and no browser needs them.
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                         ssl::context::no_compression | ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    boost::system::error_code error;
    context->use_certificate_chain_file(certificateFile, error);
    if (error) {
        throw TlsSetupError("the TLS certificate " + certificateFile + " is not usable: " + openSslReason(error));
    }
    context->use_private_key_file(keyFile, ssl::context::pem, error);
    if (error && ERR_GET_REASON(static_cast<unsigned long>(error.value())) == X509_R_KEY_VALUES_MISMATCH) {
        ERR_clear_error();
        throw TlsSetupError("the TLS key " + keyFile + " does not belong to the certificate " +
                            certificateFile);
    }
    if (error) throw TlsSetupError("the TLS key " + keyFile + " is not usable: " + openSslReason(error));
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        ERR_clear_error();
        throw TlsSetupError("the TLS key " + keyFile + " does not belong to the certificate " +
                            certificateFile);
    }
    return context;
}

}  // namespace nm::service
