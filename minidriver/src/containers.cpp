// The two key containers (0: authentication key and PIN 1, 1: signature key and PIN 3), their
// public keys, the key sizes and signing.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "api.h"
#include "card_commands.h"
#include "filesystem.h"

using namespace md;
using namespace mdrv;

namespace mdrv {
namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct BnFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};

// The operating system's RSA public-key blob of a certificate's key, marked as a signature key.
DWORD getPubKey(PCARD_DATA cd, DWORD certLength, const BYTE* cert, DWORD* blobLength, PBYTE* blob) {
    const char* tag = "QuarnGetPubKey";
    const unsigned char* p = cert;
    // The parser stops at the end of the certificate, so zero padding after it in the card's file
    // does no harm.
    std::unique_ptr<X509, X509Free> x509(d2i_X509(nullptr, &p, static_cast<long>(certLength)));
    if (!x509) {
        logTrace(LOG_ERROR, tag, "CertCreateCertificateContext() returned [0x%02x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    // This key is borrowed from the certificate object and must not be freed here; it lives as
    // long as x509.
    EVP_PKEY* key = X509_get0_pubkey(x509.get());
    // Starting from null makes EVP_PKEY_get_bn_param allocate the numbers, which then belong to
    // this function.
    BIGNUM* rawN = nullptr;
    BIGNUM* rawE = nullptr;
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA ||
        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &rawN) != 1 ||
        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &rawE) != 1) {
        // The modulus may already be allocated when reading the exponent fails; BN_free accepts
        // null for the other cases.
        BN_free(rawN);
        logTrace(LOG_ERROR, tag, "CryptDecodeObjectEx() returned [0x%02x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    std::unique_ptr<BIGNUM, BnFree> n(rawN), e(rawE);
    const int modulusBytes = BN_num_bytes(n.get());
    // The blob holds the exponent in one DWORD, so more than 32 bits would be cut off. The limit
    // on the modulus also keeps the size and the bit count below small.
    if (BN_num_bits(e.get()) > 32 || modulusBytes <= 0 || modulusBytes > 1024) {
        logTrace(LOG_ERROR, tag, "CryptDecodeObjectEx() returned [0x%02x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    // The blob is header, RSA fields and modulus in one block; a 2048-bit key adds 256 modulus
    // bytes to the two structures.
    const std::size_t size = sizeof(BLOBHEADER) + sizeof(RSAPUBKEY) + static_cast<std::size_t>(modulusBytes);
    auto* out = static_cast<PBYTE>(cd->pfnCspAlloc(size));
    if (!out) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbPubKey]");
        return SCARD_E_NO_MEMORY;
    }
    BLOBHEADER header{PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RSA_KEYX};
    RSAPUBKEY rsa{RSA1_MAGIC, static_cast<DWORD>(modulusBytes * 8), static_cast<DWORD>(BN_get_word(e.get()))};
    std::memcpy(out, &header, sizeof(header));
    std::memcpy(out + sizeof(header), &rsa, sizeof(rsa));
    // The blob format wants the modulus with its least significant byte first, and the padded form
    // fills exactly modulusBytes, leaving no byte of the block unset.
    BN_bn2lebinpad(n.get(), out + sizeof(header) + sizeof(rsa), modulusBytes);
    // The algorithm identifier starts at offset 4 in little-endian order, so offset 5 is its
    // second byte: 0x0000A400 becomes 0x00002400.
    out[5] = 0x24;  // CALG_RSA_KEYX becomes CALG_RSA_SIGN: both keys sign, neither decrypts
    *blob = out;
    *blobLength = static_cast<DWORD>(size);
    return 0;
}

// Fills the container information of a container: its certificate's public key.
DWORD fillContainerInfo(PCARD_DATA cd, BYTE index, CONTAINER_INFO& info, const char* tag, const char* readFailed) {
    logTrace(LOG_INFO, tag, index == 0 ? "Creating Authentication Certif..." : "Creating Non-Repudiation Certif...");
    PBYTE cert = nullptr;
    DWORD certLength = 0;
    DWORD rc = readCert(cd, index == 0 ? CERT_AUTH : CERT_NONREP, &cert, &certLength);
    if (rc != 0) {
        // The caller's text serves as the format string here, so it must contain exactly one %d.
        logTrace(LOG_ERROR, tag, readFailed, static_cast<int>(rc));
        return SCARD_E_UNEXPECTED;
    }
    PBYTE blob = nullptr;
    DWORD blobLength = 0;
    rc = getPubKey(cd, certLength, cert, &blobLength, &blob);
    // The blob is a separate copy of the key, so the certificate is released at once, whether or
    // not the conversion succeeded.
    cd->pfnCspFree(cert);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "QuarnGetPubKey returned [%d]", static_cast<int>(rc));
        // Lack of memory is passed on as it is; other failures of the conversion become one
        // general code.
        return rc == SCARD_E_NO_MEMORY ? rc : SCARD_E_UNEXPECTED;
    }
    info.dwVersion = 1;
    info.dwReserved = 0;
    // The blob now belongs to whoever receives info, and nothing in this file frees it. The key is
    // offered only as a signature key, so the key-exchange fields stay empty.
    info.pbSigPublicKey = blob;
    info.cbSigPublicKey = blobLength;
    info.cbKeyExPublicKey = 0;
    info.pbKeyExPublicKey = nullptr;
    return 0;
}

// The hash algorithms a signature may name, and the DigestInfo that goes before such a hash.
struct HashKind {
    int type;  // the number the log shows; 0: the input is signed as given
    std::size_t length;
    std::string_view digestInfo;  // put before the hash here; empty when the card puts it
    std::uint8_t cardAlgorithm;
};

// The hash type is the index into this table, so the order of the rows must agree with the numbers
// that typeOfAlgorithm and typeOfAlgorithmName return. The prefixes carry an explicit length of 18
// because they contain a zero byte, at which a plain C string would end.
const HashKind kHashKinds[8] = {
    {0, 0, {}, 0x02},
    {1, 16, std::string_view("\x30\x20\x30\x0C\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02\x02\x05\x00\x04\x10", 18), 0x02},
    {2, 16, std::string_view("\x30\x20\x30\x0C\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02\x04\x05\x00\x04\x10", 18), 0x02},
    {3, 16, std::string_view("\x30\x20\x30\x0C\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02\x05\x05\x00\x04\x10", 18), 0x02},
    {4, 20, {}, 0x12},
    {5, 32, {}, 0x42},
    {6, 48, {}, 0x52},
    {7, 64, {}, 0x62},
};

// The hash type of an algorithm of the table, 0 for one outside it, -1 for one that is refused.
int typeOfAlgorithm(ALG_ID alg) {
    // The result 0 is not a refusal: it sends CardSignData to the algorithm name in the padding
    // information. The identifiers that give -1 are listed so that they do not fall into that
    // default.
    switch (alg) {
    case CALG_MD2:
        return 1;
    case CALG_MD4:
        return 2;
    case CALG_MD5:
        return 3;
    case CALG_SHA1:
        return 4;
    case CALG_SHA_256:
        return 5;
    case CALG_SHA_384:
        return 6;
    case CALG_SHA_512:
        return 7;
    case CALG_MAC:
    case CALG_SSL3_SHAMD5:
    case CALG_HMAC:
    case CALG_TLS1PRF:
    case CALG_HASH_REPLACE_OWF:
    case CALG_SCHANNEL_MASTER_HASH:
        return -1;
    default:
        return 0;
    }
}

int typeOfAlgorithmName(LPCWSTR name) {
    const std::u16string_view n(name);
    const char16_t* names[] = {u"MD2", u"MD4", u"MD5", u"SHA1", u"SHA256", u"SHA384", u"SHA512"};
    // The position plus one is the row in kHashKinds: "SHA256" is found at 4 and gives 5. The
    // comparison is exact, including upper case, and the name must not be null, which the caller
    // checks first.
    for (int i = 0; i < 7; ++i)
        if (n == names[i])
            return i + 1;
    return -1;
}

// The key size, read from the private-key directory when the container map was not read first.
DWORD signatureLength(PCARD_DATA cd, DWORD& length) {
    // Zero means that the key size is not known yet; once it is set, the card is not asked again.
    if (vendorOf(cd)->wKeySizeBits == 0) {
        DWORD rc = ensureKeySize(cd);
        if (rc != 0) {
            logTrace(LOG_ERROR, "CardSignData()", "No key size from the private-key directory: [0x%X]", rc);
            // The parser's own code is replaced by a general smart-card code; other failures go to
            // the caller unchanged.
            return rc == MD_E_PRKDF_PARSE ? SCARD_E_UNEXPECTED : rc;
        }
    }
    // An RSA signature is as long as the modulus, so 2048 bits give 256 bytes.
    length = vendorOf(cd)->wKeySizeBits / 8;
    return 0;
}

}  // namespace
}  // namespace mdrv

MDRV_EXPORT DWORD CardGetContainerInfo(PCARD_DATA pCardData, BYTE bContainerIndex, DWORD dwFlags,
                                       CONTAINER_INFO* pContainerInfo) {
    const char* tag = "CardGetContainerInfo()";
    ApiScope api(tag, bContainerIndex);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    // A wrong index has its own return code, so the result of invalidParameter is dropped and the
    // call serves for the log.
    if (bContainerIndex >= 2) {
        invalidParameter(tag, "bContainerIndex");
        return SCARD_E_NO_KEY_CONTAINER;
    }
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (!pContainerInfo)
        return invalidParameter(tag, "pContainerInfo");
    // Versions 0 and 1 are both accepted, and the filled structure says 1.
    if (pContainerInfo->dwVersion > 1) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pContainerInfo->dwVersion]");
        return ERROR_REVISION_MISMATCH;
    }
    // The result is built in a local structure and copied only on success, so a failure leaves the
    // caller's structure untouched.
    CONTAINER_INFO info{};
    DWORD rc = fillContainerInfo(
        pCardData, bContainerIndex, info, tag,
        bContainerIndex == 0 ? "ReadCert[CERT_AUTH] returned [%d]" : "ReadCert[CERT_NONREP] returned [%d]");
    if (rc == 0)
        *pContainerInfo = info;
    return rc;
}

MDRV_EXPORT DWORD CardGetContainerProperty(PCARD_DATA pCardData, BYTE bContainerIndex, LPCWSTR wszProperty,
                                           PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetContainerProperty()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (bContainerIndex >= 2) {
        invalidParameter(tag, "bContainerIndex");
        return SCARD_E_NO_KEY_CONTAINER;
    }
    if (!wszProperty)
        return invalidParameter(tag, "wszProperty");
    if (!pbData)
        return invalidParameter(tag, "pbData");
    if (!pdwDataLen)
        return invalidParameter(tag, "pdwDataLen");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    const std::u16string_view name(wszProperty);
    if (name == CCP_CONTAINER_INFO) {
        logTrace(LOG_INFO, tag, "Property: [CCP_CONTAINER_INFO] for ContainerIndex: [%d]", bContainerIndex);
        // The size is checked before the certificate is read; otherwise a key blob would be
        // allocated that the caller could not receive.
        if (cbData < sizeof(CONTAINER_INFO)) {
            logTrace(LOG_ERROR, tag, "Insufficient buffer[%d]<[%d]", static_cast<int>(cbData),
                     static_cast<int>(sizeof(CONTAINER_INFO)));
            return ERROR_INSUFFICIENT_BUFFER;
        }
        CONTAINER_INFO info{};
        DWORD rc = fillContainerInfo(pCardData, bContainerIndex, info, tag,
                                     bContainerIndex == 0 ? "QuarnReadCert[CERT_AUTH] returned [%d]"
                                                          : "QuarnReadCert[CERT_NONREP] returned [%d]");
        if (rc != 0)
            return rc;
        // The caller's buffer is a plain byte pointer that need not be aligned for the structure,
        // hence the copy. The structure holds a pointer to the key blob, and that blob passes to
        // the caller with it.
        std::memcpy(pbData, &info, sizeof(info));
        *pdwDataLen = sizeof(info);
        return SCARD_S_SUCCESS;
    }
    if (name == CCP_PIN_IDENTIFIER) {
        logTrace(LOG_INFO, tag, "Property: [CCP_PIN_IDENTIFIER] for ContainerIndex: [%d]", bContainerIndex);
        if (cbData < sizeof(PIN_ID)) {
            logTrace(LOG_ERROR, tag, "Insufficient buffer[%d]<[%d]", static_cast<int>(cbData),
                     static_cast<int>(sizeof(PIN_ID)));
            return ERROR_INSUFFICIENT_BUFFER;
        }
        // The identifier follows the container: index 0 gives PIN 1 and index 1 gives PIN 3. No
        // card access is needed for it.
        const PIN_ID pin = bContainerIndex == 0 ? 1 : 3;
        std::memcpy(pbData, &pin, sizeof(pin));
        *pdwDataLen = sizeof(pin);
        return SCARD_S_SUCCESS;
    }
    // A name that matches neither property is refused; the comparisons above are exact.
    return invalidParameter(tag, "wszProperty");
}

MDRV_EXPORT DWORD CardQueryKeySizes(PCARD_DATA pCardData, DWORD dwKeySpec, DWORD dwFlags, CARD_KEY_SIZES* pKeySizes) {
    const char* tag = "CardQueryKeySizes()";
    ApiScope api(tag);
    // Only the pointer is checked here, since the answer is made of constants and neither the
    // context nor the card is used.
    if (!pCardData)
        return invalidParameter(tag, "pCardData");
    if (!pKeySizes)
        return invalidParameter(tag, "pKeySizes");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (pKeySizes->dwVersion > 1) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pKeySizes->dwVersion]");
        return ERROR_REVISION_MISMATCH;
    }
    // Key specifications 3 to 8 are reported as unsupported, while a value such as 0 or 9 is
    // reported as invalid just below.
    if (dwKeySpec >= 3 && dwKeySpec <= 8) {
        logTrace(LOG_ERROR, tag, "Unsupported parameter [dwKeySpec][%d]", static_cast<int>(dwKeySpec));
        return SCARD_E_UNSUPPORTED_FEATURE;
    }
    if (dwKeySpec != AT_KEYEXCHANGE && dwKeySpec != AT_SIGNATURE) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [dwKeySpec][%d]", static_cast<int>(dwKeySpec));
        return SCARD_E_INVALID_PARAMETER;
    }
    // The limits are the same for both containers and do not depend on the key size read from the
    // card.
    pKeySizes->dwMinimumBitlen = 1024;
    pKeySizes->dwDefaultBitlen = 1024;
    pKeySizes->dwMaximumBitlen = 2048;
    pKeySizes->dwIncrementalBitlen = 0;
    return SCARD_S_SUCCESS;
}

// Works in stages: check the request, answer a pure size query, find the hash type from the
// identifier or the padding information, build the input, then let signHash() use the card. The
// output fields are set only when the stage concerned has succeeded.
MDRV_EXPORT DWORD CardSignData(PCARD_DATA pCardData, CARD_SIGNING_INFO* pInfo) {
    const char* tag = "CardSignData()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!pInfo)
        return invalidParameter(tag, "pInfo");
    logTrace(LOG_INFO, tag, "CardSignData called with pInfo->aiHashAlg: %d", static_cast<int>(pInfo->aiHashAlg));
    if (pInfo->dwVersion != 1 && pInfo->dwVersion != 2) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pInfo->dwVersion][0x%X]", pInfo->dwVersion);
        return ERROR_REVISION_MISMATCH;
    }
    if (!pInfo->pbData)
        return invalidParameter(tag, "pInfo->pbData");
    if (pInfo->bContainerIndex >= 2) {
        invalidParameter(tag, "pInfo->bContainerIndex");
        return SCARD_E_NO_KEY_CONTAINER;
    }
    if (pInfo->dwKeySpec != AT_SIGNATURE)
        return invalidParameter(tag, "pInfo->dwKeySpec");
    if (pInfo->dwSigningFlags == 0xFFFFFFFF)
        return invalidParameter(tag, "pInfo->dwSigningFlags");
    // A size query needs nothing but the key size, so it is answered before the hash and padding
    // checks and sets no signature pointer. The checks above still apply to it, including the one
    // for pbData.
    if (pInfo->dwSigningFlags & CARD_BUFFER_SIZE_ONLY) {
        logTrace(LOG_INFO, tag, "pInfo->dwSigningFlags: CARD_BUFFER_SIZE_ONLY");
        DWORD length = 0;
        DWORD rc = signatureLength(pCardData, length);
        if (rc == 0)
            pInfo->cbSignedData = length;
        return rc;
    }
    if (pInfo->aiHashAlg == 0xFFFFFFFF) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pInfo->aiHashAlg][0x%X]", pInfo->aiHashAlg);
        return SCARD_E_INVALID_PARAMETER;
    }
    // The longest hash in the table has 64 bytes. The same limit holds for type 0, whose length is
    // not compared with the table later.
    if (pInfo->cbData > 64) {
        logTrace(LOG_ERROR, tag, "Invalid parameter (Hash Size): %d", static_cast<int>(pInfo->cbData));
        return SCARD_E_UNSUPPORTED_FEATURE;
    }

    // The padding information exists from version 2 on; the card pads with PKCS #1 v1.5 only, so
    // any other padding is refused rather than signed as PKCS #1 v1.5.
    const bool paddingGiven = pInfo->dwVersion >= 2 && (pInfo->dwSigningFlags & CARD_PADDING_INFO_PRESENT) != 0;
    // The cast is right only for PKCS #1 information. The switch below returns for the other
    // padding types before the pointer is dereferenced.
    const auto* pkcs1 = paddingGiven ? static_cast<const BCRYPT_PKCS1_PADDING_INFO*>(pInfo->pPaddingInfo) : nullptr;
    if (paddingGiven) {
        logTrace(LOG_INFO, tag, "pInfo->dwSigningFlags: CARD_PADDING_INFO_PRESENT");
        if (!pkcs1)
            return invalidParameter(tag, "pInfo->pPaddingInfo");
        switch (pInfo->dwPaddingType) {
        case CARD_PADDING_PKCS1:
            logTrace(LOG_INFO, tag, "pInfo->dwPaddingType: CARD_PADDING_PKCS1");
            break;
        case CARD_PADDING_NONE:
            logTrace(LOG_ERROR, tag, "pInfo->dwPaddingType: CARD_PADDING_NONE");
            return SCARD_E_UNSUPPORTED_FEATURE;
        case CARD_PADDING_PSS:
            logTrace(LOG_ERROR, tag, "pInfo->dwPaddingType: CARD_PADDING_PSS");
            return SCARD_E_UNSUPPORTED_FEATURE;
        default:
            logTrace(LOG_ERROR, tag, "pInfo->dwPaddingType: UNSUPPORTED");
            return SCARD_E_UNSUPPORTED_FEATURE;
        }
    }
    // The identifier in aiHashAlg goes first; the name in the padding information is looked at
    // only when the identifier gives 0.
    int type = typeOfAlgorithm(pInfo->aiHashAlg);
    if (type < 0) {
        logTrace(LOG_ERROR, tag, "Unsupported hash algorithm [0x%X]", pInfo->aiHashAlg);
        return SCARD_E_UNSUPPORTED_FEATURE;
    }
    if (type == 0) {
        // Without padding information nothing says what the input is, so an identifier outside the
        // table is refused instead of being signed as given.
        if (!paddingGiven) {
            logTrace(LOG_ERROR, tag, "[pInfo->pPaddingInfo] unsupported...");
            return SCARD_E_INVALID_PARAMETER;
        }
        // A null name leaves the type at 0, so the input goes to the card without a prefix. A name
        // that is given must be one of the seven known ones.
        if (!pkcs1->pszAlgId) {
            logTrace(LOG_INFO, tag, "PkcsPadInfo->pszAlgId = NULL: CMD PKCS#1 Sign...");
        } else if ((type = typeOfAlgorithmName(pkcs1->pszAlgId)) < 0) {
            logTrace(LOG_ERROR, tag, "[PkcsPadInfo->pszAlgId] unsupported...");
            return SCARD_E_UNSUPPORTED_FEATURE;
        }
    }
    logTrace(LOG_INFO, tag, "Signing hash of type: %d", type);

    // A hash is signed only with the DigestInfo of its algorithm: its length must be that
    // algorithm's; the card puts the DigestInfo of the SHA hashes, the minidriver those of MD2,
    // MD4 and MD5; an input of type 0 (a DigestInfo the caller built) is signed as given.
    const HashKind& kind = kHashKinds[type];
    // For example, SHA-256 takes row 5 and needs exactly 32 bytes; a 20-byte input is refused even
    // though it would fit SHA-1.
    if (type != 0 && pInfo->cbData != kind.length) {
        logTrace(LOG_ERROR, tag, "Invalid parameter (Hash Size): %d", static_cast<int>(pInfo->cbData));
        return SCARD_E_INVALID_PARAMETER;
    }
    // Only type 0 can still be empty here, as every other row has a length above zero.
    if (pInfo->cbData == 0)
        return invalidParameter(tag, "pInfo->cbData");
    // The string serves as a byte buffer, and appending with a length keeps zero bytes inside the
    // hash. An MD5 request gives 18 + 16 = 34 bytes; a SHA request gives the bare hash.
    std::string input(kind.digestInfo);
    input.append(reinterpret_cast<const char*>(pInfo->pbData), pInfo->cbData);

    DWORD length = 0;
    // This must come before signHash(), which takes the length of the signature from the key size
    // in the context; the call fills that size in when it is still zero.
    DWORD rc = signatureLength(pCardData, length);
    if (rc != 0)
        return rc;
    PBYTE signature = nullptr;
    DWORD signatureBytes = 0;
    rc = signHash(pCardData, pInfo->bContainerIndex, kind.cardAlgorithm,
                  reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), &signature, &signatureBytes);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "QuarnSignData() returned [0x%X]", rc);
        return rc;
    }
    // The buffer comes from the caller's allocator and passes to the caller here, least
    // significant byte first. On the error paths above, pbSignedData is not changed.
    pInfo->pbSignedData = signature;
    pInfo->cbSignedData = signatureBytes;
    return SCARD_S_SUCCESS;
}
