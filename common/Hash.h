// CHash: message digests over CByteArray data, incrementally (Init, Update..., GetHash) or in one
// call (Hash). ALGO_MD5_SHA1 is the MD5 digest followed by the SHA-1 digest of the same data, as
// RSA signatures in TLS 1.0 use it.
//
// Unknown algorithms and use before Init or after GetHash raise VELNA_ERR_PARAM_BAD; a range
// outside the data raises VELNA_ERR_PARAM_RANGE.
#ifndef JURN_COMMON_HASH_H
#define JURN_COMMON_HASH_H

#include "common/ByteArray.h"

#include <memory>

struct evp_md_ctx_st;

namespace Velna {

// A fixed underlying type, so that any value a caller passes is a valid one to reject.
enum tHashAlgo : int {
    ALGO_MD5 = 0,        // 16 bytes
    ALGO_SHA1 = 1,       // 20 bytes
    ALGO_MD5_SHA1 = 2,   // 36 bytes
    ALGO_SHA256 = 3,     // 32 bytes
    ALGO_SHA384 = 4,     // 48 bytes
    ALGO_SHA512 = 5,     // 64 bytes
    ALGO_RIPEMD160 = 6,  // 20 bytes
};

class CHash {
public:
    CHash();
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;
    ~CHash();

    static unsigned long GetHashLength(tHashAlgo algo);

    // Starts a new digest, discarding a running one.
    void Init(tHashAlgo algo);
    void Update(const CByteArray& data);
    // Adds length bytes from offset; a length of 0 adds nothing.
    void Update(const CByteArray& data, unsigned long offset, unsigned long length);
    // Finishes the digest; the object must be started again with Init.
    CByteArray GetHash();

    CByteArray Hash(tHashAlgo algo, const CByteArray& data);
    CByteArray Hash(tHashAlgo algo, const CByteArray& data, unsigned long offset, unsigned long length);

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_md_ctx_st, ContextFree>;

    void Digest(const unsigned char* data, unsigned long length);

    Context m_context;
    Context m_sha1Context;  // the SHA-1 half of ALGO_MD5_SHA1
    tHashAlgo m_algo;
    bool m_started;
};

}  // namespace Velna

#endif
