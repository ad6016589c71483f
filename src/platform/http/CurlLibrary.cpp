#include "platform/http/CurlLibrary.h"

#include <dlfcn.h>
#include <spdlog/spdlog.h>

namespace pelluvia::http {

namespace {
template <class F>
bool Bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  if (!slot) spdlog::error("http: {} is missing from libcurl", name);
  return slot != nullptr;
}

const CurlApi* Open() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    spdlog::error("http: libcurl cannot be loaded ({}); web requests will fail", dlerror());
    return nullptr;
  }
  static CurlApi api;
  CURLcode (*global_init)(long) = nullptr;
  bool ok = Bind(library, "curl_global_init", global_init) & Bind(library, "curl_easy_init", api.easy_init) &
            Bind(library, "curl_easy_cleanup", api.easy_cleanup) & Bind(library, "curl_easy_setopt", api.easy_setopt) &
            Bind(library, "curl_easy_getinfo", api.easy_getinfo) &
            Bind(library, "curl_easy_perform", api.easy_perform) &
            Bind(library, "curl_easy_strerror", api.easy_strerror) &
            Bind(library, "curl_multi_init", api.multi_init) &
            Bind(library, "curl_multi_cleanup", api.multi_cleanup) &
            Bind(library, "curl_multi_add_handle", api.multi_add_handle) &
            Bind(library, "curl_multi_remove_handle", api.multi_remove_handle) &
            Bind(library, "curl_multi_perform", api.multi_perform) &
            Bind(library, "curl_multi_info_read", api.multi_info_read) &
            Bind(library, "curl_multi_poll", api.multi_poll) & Bind(library, "curl_multi_wakeup", api.multi_wakeup);
  if (!ok || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    dlclose(library);
    return nullptr;
  }
  return &api;  // kept loaded for the life of the process
}
}  // namespace

const CurlApi* LoadCurl() {
  static const CurlApi* api = Open();
  return api;
}

}  // namespace pelluvia::http
