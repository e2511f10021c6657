#include "applayer/revocation/CrlDownload.h"

#include "applayer/network/CurlHandle.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"
#include "common/Util.h"

#include <cstdio>
#include <cstring>

Velna::CByteArray fetch_CRL_file(const char* url) { return fetch_CRL_file(url, Velna::CrlDownloadLimits()); }

Velna::CByteArray fetch_CRL_file(const char* url, const Velna::CrlDownloadLimits& limits) {
    using namespace Velna;
    if (url == nullptr || std::strncmp(url, "http", 4) != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Invalid URL for fetch_CRL_file()");
        return CByteArray();
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "Downloading CRL: %s", url);

    CurlEasyPtr curl = makeCurlEasy();
    if (!curl) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, L"curl_easy_init() failed!");
        return CByteArray();
    }
    CurlSlistPtr headers(curl_slist_append(nullptr, "User-Agent: Torlanda eID v1"));
    curl_slist* longer = headers ? curl_slist_append(headers.get(), "Accept: application/x-pkcs7-crl") : nullptr;
    if (longer == nullptr)
        return CByteArray();

    CByteArray body;
    CurlBody download{&body, limits.maxBytes, false};
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_URL, url);
    // "http" also begins "httpfoo://": only the two web schemes are fetched, and no redirect
    // leads elsewhere.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    if (!curl_set_proxy(handle, url))
        return CByteArray();
    curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 0L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        const char* reason = download.tooLong ? "the CRL is longer than allowed"
                             : errorText[0]   ? errorText
                                              : curl_easy_strerror(result);
        MWLOG(LEV_ERROR, MOD_APPLAYER, L"Error downloading CRL. Libcurl returned %ls\n",
              utilStringWiden(reason).c_str());
        return CByteArray();
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CRL Download failed! HTTP status code: %ld", status);
        return CByteArray();
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "CRL download succeeded.");
    return body;
}
