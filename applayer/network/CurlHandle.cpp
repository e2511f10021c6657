/*
 * Creates easy handles once libcurl's set-up has succeeded, and gathers a transfer's body in
 * memory.
 */
#include "applayer/network/CurlHandle.h"

#include <mutex>

namespace Velna {

bool curlGlobalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    // Threads arriving meanwhile wait for the result; a failure is remembered, not retried.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

size_t CollectBody(char* data, size_t size, size_t count, void* context) {
    CurlBody* download = static_cast<CurlBody*>(context);
    const size_t length = size * count;
    // With limit 100 and 90 bytes held, 10 more fit; 11 are refused whole.
    if (download->body->Size() + length > download->limit) {
        download->tooLong = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    download->body->Append(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long>(length));
    return length;
}

CurlEasyPtr makeCurlEasy() {
    if (!curlGlobalInit())
        return nullptr;
    return CurlEasyPtr(curl_easy_init());
}

}  // namespace Velna
