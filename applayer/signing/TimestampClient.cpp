/*
 * Obtains an RFC 3161 time-stamp for a SHA-256 digest over HTTP and reduces the authority's answer
 * to its bare token. timestamp_data reads the address from the settings and passes it to
 * requestTimestamp, which draws a nonce, has makeTimestampRequest lay out the DER bytes and lets
 * Post carry them while a process-wide lock is held. The caller gets request and response back as
 * a pair and hands both to checkTimestampResponse, because an answer can only be matched against
 * the exact request that was sent. A refused answer yields an empty token, not an exception.
 */
#include "applayer/signing/TimestampClient.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/CurlHandle.h"
#include "applayer/util/OpenSslPtr.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ts.h>

#include <cstring>
#include <mutex>

namespace Velna {

namespace {

using TsReqPtr = OpenSslPtr<TS_REQ, TS_REQ_free>;
using TsRespPtr = OpenSslPtr<TS_RESP, TS_RESP_free>;
using TsVerifyCtxPtr = OpenSslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;

// TimeStampReq ::= SEQUENCE { version 1, messageImprint { sha256 NULL, OCTET STRING (32) },
// nonce INTEGER (8 bytes), certReq TRUE }
const unsigned char REQUEST_HEAD[] = {0x30, 0x43, 0x02, 0x01, 0x01, 0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60,
                                      0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
// The length bytes in these pieces are constants, so they fit together only for a 32-byte digest
// and a nonce of NONCE_LENGTH bytes. Changing either size means changing the lengths here and in
// REQUEST_HEAD too.
const unsigned char NONCE_HEAD[] = {0x02, 0x08};
const unsigned char CERT_REQ[] = {0x01, 0x01, 0xFF};
const size_t NONCE_LENGTH = 8;

// Keeps the time-stamp requests of the process one after the other.
std::mutex& RequestMutex() {
    // A function-local static is created on first use, and the language guarantees that this
    // happens once even when two threads arrive together.
    static std::mutex mutex;
    return mutex;
}

std::string OpenSslErrors() {
    BioPtr text(BIO_new(BIO_s_mem()));
    if (!text)
        return std::string();
    // Printing also empties this thread's OpenSSL error queue, so old entries do not turn up in a
    // later message.
    ERR_print_errors(text.get());
    char* data = nullptr;
    // data points into the BIO's own buffer, so the string has to be built before text goes out of
    // scope.
    const long length = BIO_get_mem_data(text.get(), &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

void Post(CURL* curl, const std::string& url, const CByteArray& request, const TimestampLimits& limits,
          CByteArray* body) {
    CurlSlistPtr headers(curl_slist_append(nullptr, "Content-Type: application/timestamp-query"));
    for (const char* line : {"Content-Transfer-Encoding: binary", "User-Agent: Torlanda eID v1"}) {
        // Appending to a non-empty list returns the same head, so headers goes on owning the whole
        // list and longer serves only as the success test. When an append fails, the old list is
        // left intact and headers still frees it.
        curl_slist* longer = headers ? curl_slist_append(headers.get(), line) : nullptr;
        if (longer == nullptr) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Timestamp error in HTTP POST request. LibcURL returned %s",
                  "out of memory");
            return;
        }
    }

    char errorText[CURL_ERROR_SIZE] = {0};
    CurlBody download{body, limits.maxResponseBytes, false};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.GetBytes());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a process
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // This refuses an answer whose announced size is over the limit. An answer may come without an
    // announced size, so the same limit also travels in download to the write callback.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    if (!curl_set_proxy(curl, url.c_str())) {
        body->ClearContents();
        return;
    }

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // An answer that was cut off, too long or too late is no answer.
        body->ClearContents();
        // The most specific reason wins: the length limit first, then the detailed text libcurl
        // left in errorText, then the general text for the result code.
        const char* reason = download.tooLong ? "the answer is too long"
                             : errorText[0]   ? errorText
                                              : curl_easy_strerror(result);
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Timestamp error in HTTP POST request. LibcURL returned %s", reason);
        return;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Only the status is judged here. After a 500, for instance, the error is logged but the body
    // stays, and checkTimestampResponse decides whether those bytes are an answer.
    if (status == 200)
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Timestamp request Succeeded.");
    else
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Timestamp request Failed. HTTP error: %ld", status);
}

}  // namespace

// Concatenates the fixed pieces around the two variable ones: 24 + 32 + 2 + 8 + 3 = 69 bytes. The
// digest must point to at least 32 readable bytes, as no length is passed with it.
CByteArray makeTimestampRequest(const unsigned char* digest, const unsigned char nonce[8]) {
    CByteArray request(REQUEST_HEAD, sizeof REQUEST_HEAD);
    request.Append(digest, TIMESTAMP_DIGEST_LENGTH);
    request.Append(NONCE_HEAD, sizeof NONCE_HEAD);
    request.Append(nonce, NONCE_LENGTH);
    request.Append(CERT_REQ, sizeof CERT_REQ);
    return request;
}

TimestampExchange requestTimestamp(const std::string& url, const unsigned char* digest, const TimestampLimits& limits) {
    TimestampExchange exchange;
    if (digest == nullptr)
        return exchange;
    // The first byte is adjusted after the draw: 0x00 becomes 0x40 and 0xFF becomes 0x7F. That
    // fixes two bits and leaves 62 random ones.
    unsigned char nonce[NONCE_LENGTH];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Timestamp error: no random nonce");
        return exchange;
    }
    // A positive INTEGER of exactly eight bytes in DER: top bit clear, first byte not zero.
    nonce[0] = static_cast<unsigned char>((nonce[0] & 0x7F) | 0x40);
    exchange.request = makeTimestampRequest(digest, nonce);

    // Declared before curl, so the handle is released before the lock is given up.
    std::lock_guard<std::mutex> lock(RequestMutex());
    CurlEasyPtr curl = makeCurlEasy();
    if (!curl)
        return exchange;
    Post(curl.get(), url, exchange.request, limits, &exchange.response);
    return exchange;
}

CByteArray checkTimestampResponse(const CByteArray& request, const CByteArray& response) {
    if (response.Size() == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getSignedData_pkcs7: Timestamp Error - response is empty");
        return CByteArray();
    }
    const unsigned char* data = response.GetBytes();
    TsRespPtr answer(d2i_TS_RESP(nullptr, &data, static_cast<long>(response.Size())));
    if (!answer) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error decoding timestamp token! Incorrect ASN.1 data");
        return CByteArray();
    }

    const unsigned char* requestData = request.GetBytes();
    // An empty request is not decoded at all; it ends in the same error as a request that cannot
    // be decoded.
    TsReqPtr sent(request.Size() ? d2i_TS_REQ(nullptr, &requestData, static_cast<long>(request.Size())) : nullptr);
    TsVerifyCtxPtr check(sent ? TS_REQ_to_TS_VERIFY_CTX(sent.get(), nullptr) : nullptr);
    if (!check) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to verify TS response! Details: %s", "no request to compare with");
        return CByteArray();
    }
    // Status, version, imprint and nonce only: the signer checks need the signature verified first.
    TS_VERIFY_CTX_set_flags(check.get(), TS_VFY_VERSION | TS_VFY_IMPRINT | TS_VFY_NONCE);
    if (TS_RESP_verify_response(check.get(), answer.get()) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to verify TS response! Details: %s", OpenSslErrors().c_str());
        return CByteArray();
    }

    // The token still belongs to answer, so it is not freed here and must be encoded while answer
    // lives.
    PKCS7* token = TS_RESP_get_token(answer.get());
    if (token == nullptr || !PKCS7_type_is_signed(token)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error in timestamp token: not signed!");
        return CByteArray();
    }
    // With a null pointer i2d_PKCS7 allocates the buffer itself, which is why OPENSSL_free has to
    // follow.
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(token, &der);
    if (length <= 0) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error in timestamp token: not signed!");
        return CByteArray();
    }
    CByteArray tokenDer(der, static_cast<unsigned long>(length));
    OPENSSL_free(der);
    return tokenDer;
}

}  // namespace Velna

Velna::TimestampExchange timestamp_data(const unsigned char* digest) {
    return timestamp_data(digest, Velna::TimestampLimits());
}

Velna::TimestampExchange timestamp_data(const unsigned char* digest, const Velna::TimestampLimits& limits) {
    Velna::APL_Config tsaUrl(Velna::CConfig::VELNA_CONFIG_PARAM_XSIGN_TSAURL);
    const std::string url = tsaUrl.getString();
    Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "Requesting timestamp with TSA url: %s", url.c_str());
    return Velna::requestTimestamp(url, digest, limits);
}
