#pragma once
// libcurl handles of the application layer. libcurl's global set-up is done once per process,
// before the first handle, and never undone while the process may still make requests: tearing it
// down per request races with other threads' transfers.
#include "common/ByteArray.h"

#include <curl/curl.h>

#include <cstddef>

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

// The body of one transfer, collected up to a limit: a longer body ends the transfer with a write
// error and sets tooLong. Pass CollectBody as CURLOPT_WRITEFUNCTION and the object as WRITEDATA.
struct CurlBody {
    CByteArray* body;
    size_t limit;
    bool tooLong;
};
size_t CollectBody(char* data, size_t size, size_t count, void* context);

// curl_global_init(CURL_GLOBAL_DEFAULT) on the first call of the process; true when it succeeded.
bool curlGlobalInit();

// A new easy handle after the global set-up; null when either fails.
CurlEasyPtr makeCurlEasy();

}  // namespace Velna
