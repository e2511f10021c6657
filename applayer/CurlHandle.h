#pragma once
// libcurl handles of the application layer. libcurl's global set-up is done once per process,
// before the first handle, and never undone while the process may still make requests: tearing it
// down per request races with other threads' transfers.
#include <curl/curl.h>

#include <memory>

namespace Velna {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

// curl_global_init(CURL_GLOBAL_DEFAULT) on the first call of the process; true when it succeeded.
bool curlGlobalInit();

// A new easy handle after the global set-up; null when either fails.
CurlEasyPtr makeCurlEasy();

}  // namespace Velna
