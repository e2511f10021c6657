/*
 * Computes digests with OpenSSL, keeping a second context for the SHA-1 half of ALGO_MD5_SHA1 and
 * feeding both the same bytes. Init prepares the contexts, Update checks the range and passes it
 * to Digest, and GetHash closes the digest and joins the halves. m_started enforces that order,
 * and m_algo tells whether the second context takes part. Failures are raised as CMWException.
 */
#include "common/Hash.h"

#include "common/MWException.h"

#include <openssl/evp.h>

namespace Velna {

namespace {

// The digest and its length, or null for a value outside tHashAlgo. ALGO_MD5_SHA1 starts with MD5.
const EVP_MD* DigestOf(tHashAlgo algo) {
    switch (algo) {
    case ALGO_MD5:
    case ALGO_MD5_SHA1:
        return EVP_md5();
    case ALGO_SHA1:
        return EVP_sha1();
    case ALGO_SHA256:
        return EVP_sha256();
    case ALGO_SHA384:
        return EVP_sha384();
    case ALGO_SHA512:
        return EVP_sha512();
    case ALGO_RIPEMD160:
        return EVP_ripemd160();
    }
    return nullptr;
}

[[noreturn]] void Fail(tErrorCode code, long line) { throw CMWException(code, __FILE__, line); }

}  // namespace

void CHash::ContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

CHash::CHash() : m_algo(ALGO_MD5), m_started(false) {}

CHash::~CHash() = default;

unsigned long CHash::GetHashLength(tHashAlgo algo) {
    switch (algo) {
    case ALGO_MD5:
        return 16;
    case ALGO_SHA1:
    case ALGO_RIPEMD160:
        return 20;
    case ALGO_MD5_SHA1:
        return 36;
    case ALGO_SHA256:
        return 32;
    case ALGO_SHA384:
        return 48;
    case ALGO_SHA512:
        return 64;
    }
    Fail(VELNA_ERR_PARAM_BAD, __LINE__);
}

void CHash::Init(tHashAlgo algo) {
    const EVP_MD* md = DigestOf(algo);
    if (md == nullptr)
        Fail(VELNA_ERR_PARAM_BAD, __LINE__);
    // Cleared before the contexts are touched, so an Init that fails from here on leaves nothing
    // that Update would accept. An unknown algorithm is refused earlier and leaves a running
    // digest intact.
    m_started = false;
    // Contexts are kept between digests; EVP_DigestInit_ex resets a used one.
    if (!m_context)
        m_context.reset(EVP_MD_CTX_new());
    if (!m_context)
        Fail(VELNA_ERR_MEMORY, __LINE__);
    // An algorithm that the crypto library refuses (a FIPS-only set-up without MD5, say) is
    // unsupported here too.
    if (EVP_DigestInit_ex(m_context.get(), md, nullptr) != 1)
        Fail(VELNA_ERR_ALGO_BAD, __LINE__);
    if (algo == ALGO_MD5_SHA1) {
        if (!m_sha1Context)
            m_sha1Context.reset(EVP_MD_CTX_new());
        if (!m_sha1Context)
            Fail(VELNA_ERR_MEMORY, __LINE__);
        if (EVP_DigestInit_ex(m_sha1Context.get(), EVP_sha1(), nullptr) != 1)
            Fail(VELNA_ERR_ALGO_BAD, __LINE__);
    }
    m_algo = algo;
    m_started = true;
}

void CHash::Update(const CByteArray& data) { Update(data, 0, data.Size()); }

void CHash::Update(const CByteArray& data, unsigned long offset, unsigned long length) {
    unsigned long size = data.Size();  // raises VELNA_ERR_MEMORY for a failed array
    if (!m_started)
        Fail(VELNA_ERR_PARAM_BAD, __LINE__);
    // Subtracting avoids the overflow that offset + length could have: with size 10 and offset 4,
    // length may be at most 6.
    if (offset > size || length > size - offset)
        Fail(VELNA_ERR_PARAM_RANGE, __LINE__);
    // Comes after the range check, so an offset beyond the end is an error even for no bytes.
    if (length == 0)
        return;
    Digest(data.GetBytes() + offset, length);
}

void CHash::Digest(const unsigned char* data, unsigned long length) {
    if (EVP_DigestUpdate(m_context.get(), data, length) != 1)
        Fail(VELNA_ERR_UNKNOWN, __LINE__);
    // The algorithm decides, not the pointer: m_sha1Context is null until first needed and
    // afterwards stays allocated while other algorithms run.
    if (m_algo == ALGO_MD5_SHA1 && EVP_DigestUpdate(m_sha1Context.get(), data, length) != 1)
        Fail(VELNA_ERR_UNKNOWN, __LINE__);
}

CByteArray CHash::GetHash() {
    if (!m_started)
        Fail(VELNA_ERR_PARAM_BAD, __LINE__);
    // Cleared before finishing, so a failure below also requires a new Init.
    m_started = false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest, &digestLength) != 1)
        Fail(VELNA_ERR_UNKNOWN, __LINE__);
    // For ALGO_MD5_SHA1 the digest has 16 bytes at this point while GetHashLength gives 36, the
    // total once the 20 SHA-1 bytes are appended.
    CByteArray result(digest, digestLength, GetHashLength(m_algo));
    if (m_algo == ALGO_MD5_SHA1) {
        if (EVP_DigestFinal_ex(m_sha1Context.get(), digest, &digestLength) != 1)
            Fail(VELNA_ERR_UNKNOWN, __LINE__);
        result.Append(digest, digestLength);
    }
    return result;
}

CByteArray CHash::Hash(tHashAlgo algo, const CByteArray& data) {
    // Discards any digest that was being built up on this object with Update.
    Init(algo);
    Update(data);
    return GetHash();
}

CByteArray CHash::Hash(tHashAlgo algo, const CByteArray& data, unsigned long offset, unsigned long length) {
    Init(algo);
    Update(data, offset, length);
    return GetHash();
}

}  // namespace Velna
