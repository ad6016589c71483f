/*
 * Opens libcurl at run time, binds the functions the HTTP code calls into one table, and
 * initialises the library before handing the table out. LoadCurl runs Open once and keeps its
 * result, a null included, so a failed load is not tried again.
 */
#include "platform/http/CurlLibrary.h"

#include <spdlog/spdlog.h>

#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/http/TrustFolder.h"

namespace pelluvia::http {

namespace {
const CurlApi* Open() {
  std::string error;
  void* library = DynamicLibrary::Open("libcurl.so.4", error);
  if (!library) {
    spdlog::error("http: libcurl cannot be loaded ({}); web requests will fail", error);
    return nullptr;
  }
  static CurlApi api;
  CURLcode (*global_init)(long) = nullptr;
  DynamicLibrary::Binder bind(library, "libcurl");
  bind("curl_global_init", global_init)("curl_easy_init", api.easy_init)("curl_easy_cleanup", api.easy_cleanup)(
      "curl_easy_setopt", api.easy_setopt)("curl_easy_getinfo", api.easy_getinfo)("curl_easy_perform", api.easy_perform)(
      "curl_easy_strerror", api.easy_strerror)("curl_multi_init", api.multi_init)("curl_multi_cleanup", api.multi_cleanup)(
      "curl_multi_add_handle", api.multi_add_handle)("curl_multi_remove_handle", api.multi_remove_handle)(
      "curl_multi_perform", api.multi_perform)("curl_multi_info_read", api.multi_info_read)(
      "curl_multi_poll", api.multi_poll)("curl_multi_wakeup", api.multi_wakeup)("curl_slist_append", api.slist_append)(
      "curl_slist_free_all", api.slist_free_all);
  // global_init is called only once the binder reports success, as the pointer is null until
  // bound; either failure unloads the library, and the table is never returned.
  if (!bind.ok() || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    dlclose(library);
    return nullptr;
  }
  // Needs the global initialisation above. If the probe or the query fails, trustFolderOnly stays
  // false.
  if (CURL* probe = api.easy_init()) {
    const char* folder = nullptr;
    if (api.easy_getinfo(probe, CURLINFO_CAPATH, &folder) == CURLE_OK) api.trustFolderOnly = HasHashedCertificates(folder);
    api.easy_cleanup(probe);
  }
  return &api;  // kept loaded for the life of the process
}
}  // namespace

const CurlApi* LoadCurl() {
  static const CurlApi* api = Open();
  return api;
}

}  // namespace pelluvia::http
