// libcurl, loaded by the HTTP worker when it starts rather than linked: curl and its TLS stack would
// otherwise cost every start of the game about 8 ms of library loading before the first frame.
#pragma once
#include <curl/curl.h>

namespace pelluvia::http {

struct CurlApi {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURLcode (*easy_perform)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
  struct curl_slist* (*slist_append)(struct curl_slist*, const char*);
  void (*slist_free_all)(struct curl_slist*);
  // The system's certificate folder holds the same authorities as its bundle, one file each under
  // the hash of its name: trusting the folder alone loads the few a connection needs instead of
  // parsing the whole bundle into memory. False when the folder has no such files.
  bool trustFolderOnly = false;
};

// The library's functions, loaded and globally initialised once (thread-safe); null, with the
// reason logged, when it cannot be loaded.
const CurlApi* LoadCurl();

}  // namespace pelluvia::http
