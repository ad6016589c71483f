/*
 * Loads libssl at run time, fills a table with its functions, and builds from that table the
 * context that connections verify against. LoadTls does the loading on its first call and
 * remembers the outcome, so TlsContext::Make finds either a complete table or null. Make then
 * creates the context, sets the protocol floor and peer verification, and adds the system's
 * authorities and the caller's extra file, in that order.
 */
#include "platform/http/TlsLibrary.h"

#include <spdlog/spdlog.h>

#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/http/TrustFolder.h"

namespace pelluvia::http {
namespace {

constexpr const char* kTrustFolder = "/etc/ssl/certs";
constexpr const char* kTrustBundle = "/etc/ssl/certs/ca-certificates.crt";

const TlsApi* Open() {
  std::string error;
  void* library = DynamicLibrary::Open("libssl.so.3", error);
  if (!library) {
    spdlog::error("http: libssl cannot be loaded ({}); https requests will fail", error);
    return nullptr;
  }
  // Static, because callers keep the pointer returned below long after this function has ended.
  static TlsApi api;
  DynamicLibrary::Binder bind(library, "libssl");
  bind("TLS_client_method", api.TLS_client_method)("SSL_CTX_new", api.SSL_CTX_new)("SSL_CTX_free", api.SSL_CTX_free)(
      "SSL_CTX_ctrl", api.SSL_CTX_ctrl)("SSL_CTX_set_verify", api.SSL_CTX_set_verify)(
      "SSL_CTX_load_verify_locations", api.SSL_CTX_load_verify_locations)("SSL_new", api.SSL_new)(
      "SSL_free", api.SSL_free)("SSL_set_fd", api.SSL_set_fd)("SSL_ctrl", api.SSL_ctrl)(
      "SSL_set1_host", api.SSL_set1_host)("SSL_get0_param", api.SSL_get0_param)("SSL_connect", api.SSL_connect)(
      "SSL_read", api.SSL_read)("SSL_write", api.SSL_write)("SSL_get_error", api.SSL_get_error)(
      "SSL_shutdown", api.SSL_shutdown)("SSL_get_verify_result", api.SSL_get_verify_result)(
      "X509_verify_cert_error_string", api.X509_verify_cert_error_string)(
      "X509_VERIFY_PARAM_set1_ip_asc", api.X509_VERIFY_PARAM_set1_ip_asc)("ERR_get_error", api.ERR_get_error)(
      "ERR_error_string_n", api.ERR_error_string_n)("ERR_clear_error", api.ERR_clear_error);
  if (!bind.ok()) {
    // Addresses already bound would point into an unloaded library, so the table is not handed out
    // after this.
    dlclose(library);
    return nullptr;
  }
  return &api;  // kept loaded for the life of the process
}

}  // namespace

const TlsApi* LoadTls() {
  // The static is initialised once even when several worker threads arrive together. A null is
  // kept too, so a failed load is neither retried nor logged again.
  static const TlsApi* api = Open();
  return api;
}

std::string TlsErrorText(const TlsApi& api) {
  // Takes the oldest entry off this thread's error queue. The clear below drops the rest, because
  // leftovers would mislead a later SSL_get_error on the same thread.
  unsigned long code = api.ERR_get_error();
  std::string text;
  if (code != 0) {
    char buffer[256] = {};
    api.ERR_error_string_n(code, buffer, sizeof buffer);
    text = buffer;
  }
  api.ERR_clear_error();
  return text;
}

std::unique_ptr<TlsContext> TlsContext::Make(const std::string& extraCaFile, std::string& error) {
  const TlsApi* api = LoadTls();
  if (!api) {
    error = "TLS is not available (libssl cannot be loaded)";
    return nullptr;
  }
  SSL_CTX* context = api->SSL_CTX_new(api->TLS_client_method());
  if (!context) {
    error = "TLS could not be set up: " + TlsErrorText(*api);
    return nullptr;
  }
  // From here tls owns the context, so the early return below frees it through the destructor.
  std::unique_ptr<TlsContext> tls(new TlsContext(api, context));
  api->SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  api->SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // The hashed folder loads only the authorities a connection needs; the bundle would be parsed
  // whole into memory.
  const bool folder = HasHashedCertificates(kTrustFolder);
  // One of the two paths is null, which tells OpenSSL to skip that source. Failure here only
  // warns, since extraCaFile may still supply authorities; failure to read extraCaFile makes the
  // whole call fail.
  if (api->SSL_CTX_load_verify_locations(context, folder ? nullptr : kTrustBundle, folder ? kTrustFolder : nullptr) != 1)
    spdlog::warn("http: the system's trusted authorities cannot be read ({})", TlsErrorText(*api));
  if (!extraCaFile.empty() && api->SSL_CTX_load_verify_locations(context, extraCaFile.c_str(), nullptr) != 1) {
    error = "the authorities in " + extraCaFile + " cannot be read: " + TlsErrorText(*api);
    return nullptr;
  }
  api->ERR_clear_error();
  return tls;
}

TlsContext::~TlsContext() { api_->SSL_CTX_free(context_); }

}  // namespace pelluvia::http
