#pragma once
// The RFC 3161 time-stamp client of the application layer: one request for a SHA-256 digest to a
// time-stamping authority over HTTP (libcurl, with the proxy of the settings), and the check of the
// authority's answer before its token is used.
//
// Each request carries a fresh random nonce, so that an answer can be matched to its own request:
// the answer must echo it. Requests of one process never overlap: each takes a process-wide lock
// for the whole exchange. Request and answer are handed back to the caller, never kept in shared
// buffers.
#include "common/ByteArray.h"

#include <cstddef>
#include <string>

namespace Velna {

const unsigned long TIMESTAMP_DIGEST_LENGTH = 32;

// What a time-stamping authority may cost: the whole exchange ends after timeoutMs, and an answer
// longer than maxResponseBytes is dropped (a token with its certificates takes a few kilobytes).
struct TimestampLimits {
    long timeoutMs = 15000;
    size_t maxResponseBytes = 64 * 1024;
};

struct TimestampExchange {
    CByteArray request;   // the DER TimeStampReq sent
    CByteArray response;  // the body of the HTTP answer; empty when none came or it was too long
};

// The DER TimeStampReq for the digest: version 1, SHA-256 imprint (with NULL parameters), the
// nonce (8 bytes, positive), certReq TRUE, no policy and no extensions.
CByteArray makeTimestampRequest(const unsigned char* digest, const unsigned char nonce[8]);

// One POST of a request for the digest (with a new nonce) to url. Every failure (no address, no
// connection, proxy, HTTP status other than 200, time-out, oversize answer) is logged; the body of
// a non-200 answer is still returned.
TimestampExchange requestTimestamp(const std::string& url, const unsigned char* digest,
                                   const TimestampLimits& limits = TimestampLimits());

// The DER of the time-stamp token of response when it is a TimeStampResp that answers request:
// status granted (with or without modifications), token version 1, the request's message imprint
// and nonce, and a token of content type signed-data. Empty otherwise, with the reason logged. The
// authority's signature is not verified here: no trust anchor for time-stamping authorities is
// configured.
CByteArray checkTimestampResponse(const CByteArray& request, const CByteArray& response);

}  // namespace Velna

// A request for the 32-byte SHA-256 digest to the authority of the setting
// VELNA_CONFIG_PARAM_XSIGN_TSAURL (empty by default: the request then fails at once).
Velna::TimestampExchange timestamp_data(const unsigned char* digest);
Velna::TimestampExchange timestamp_data(const unsigned char* digest, const Velna::TimestampLimits& limits);
