/*
 * Hands out libcurl easy handles, each only after the process-wide set-up has succeeded.
 */
#include "applayer/CurlHandle.h"

#include <mutex>

namespace Velna {

bool curlGlobalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    // Concurrent first callers wait here until the result is written; a set-up that failed is not
    // tried again.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

CurlEasyPtr makeCurlEasy() {
    if (!curlGlobalInit())
        return nullptr;
    return CurlEasyPtr(curl_easy_init());
}

}  // namespace Velna
