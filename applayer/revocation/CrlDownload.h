#pragma once
// The download of a CRL over HTTP(S) with libcurl, through the proxy of the settings. Used by the
// CRL objects of the certificates and by the archival step of XAdES signatures, which embeds the
// bytes.
//
// A download is bounded in time and size: a server that never answers, answers too slowly or sends
// endless bytes ends the download (with no bytes) instead of holding the caller.
#include "common/ByteArray.h"

#include <cstddef>

namespace Velna {

struct CrlDownloadLimits {
    long timeoutMs = 30000;                 // the whole transfer
    size_t maxBytes = 32u * 1024u * 1024u;  // a national CRL is a few megabytes at most
};

}  // namespace Velna

// The CRL bytes at url; empty on any failure (an address that is not http(s), no connection,
// a status other than 200, time-out, an answer longer than the limit).
Velna::CByteArray fetch_CRL_file(const char* url);
Velna::CByteArray fetch_CRL_file(const char* url, const Velna::CrlDownloadLimits& limits);
