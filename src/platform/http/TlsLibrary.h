// OpenSSL's libssl, loaded the first time an https address is asked for: a game whose server
// speaks plain http never maps it, and one that does pays for it only then.
#pragma once
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace pelluvia::http {

struct TlsApi {
  decltype(&::TLS_client_method) TLS_client_method;
  decltype(&::SSL_CTX_new) SSL_CTX_new;
  decltype(&::SSL_CTX_free) SSL_CTX_free;
  decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl;
  decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify;
  decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations;
  decltype(&::SSL_new) SSL_new;
  decltype(&::SSL_free) SSL_free;
  decltype(&::SSL_set_fd) SSL_set_fd;
  decltype(&::SSL_ctrl) SSL_ctrl;
  decltype(&::SSL_set1_host) SSL_set1_host;
  decltype(&::SSL_get0_param) SSL_get0_param;
  decltype(&::SSL_connect) SSL_connect;
  decltype(&::SSL_read) SSL_read;
  decltype(&::SSL_write) SSL_write;
  decltype(&::SSL_get_error) SSL_get_error;
  decltype(&::SSL_shutdown) SSL_shutdown;
  decltype(&::SSL_get_verify_result) SSL_get_verify_result;
  decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string;
  decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
  decltype(&::ERR_get_error) ERR_get_error;
  decltype(&::ERR_error_string_n) ERR_error_string_n;
  decltype(&::ERR_clear_error) ERR_clear_error;
};

// Loaded once (thread-safe); null, with the reason logged, when it cannot be.
const TlsApi* LoadTls();

// What every connection of one client verifies against: the system's authorities (its hashed
// folder where it has one, else its bundle), TLS 1.2 at least, and peer certificates always checked.
class TlsContext {
 public:
  // `extraCaFile`: more authorities to trust beside the system's, for tests and for operators
  // behind a private authority. Null with `error` set when TLS cannot be had.
  static std::unique_ptr<TlsContext> Make(const std::string& extraCaFile, std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  SSL_CTX* context() const { return context_; }
  const TlsApi& api() const { return *api_; }

 private:
  TlsContext(const TlsApi* api, SSL_CTX* context) : api_(api), context_(context) {}
  const TlsApi* api_;
  SSL_CTX* context_;
};

// The last OpenSSL error as text ("" when there is none); clears the queue.
std::string TlsErrorText(const TlsApi& api);

}  // namespace pelluvia::http
