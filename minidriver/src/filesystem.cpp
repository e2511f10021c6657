// The card file system that the provider expects, built on request from what the card holds:
// the card identifier, the cache file, the application list, the container map, a certificate
// file per container and the CA certificates. Every write is refused.
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "api.h"
#include "card_commands.h"
#include "filesystem.h"

using namespace md;
using namespace mdrv;

namespace mdrv {
namespace {

constexpr DWORD kCmapSize = 2 * sizeof(CONTAINER_MAP_RECORD);
const char kRootList[] = "cardid\0cardcf\0cardapps\0";  // with the terminating second zero: 24 bytes
const char kMscpList[] = "cmapfile\0msroots\0ksc00\0ksc01\0";
static_assert(sizeof(kRootList) == 24 && sizeof(kMscpList) == 30);

enum class Dir { Root, Mscp };

// Checks a directory name: missing is the root; empty or longer than 8 characters is refused.
DWORD directoryOf(const char* tag, LPSTR name, Dir& dir, bool& found) {
    found = true;
    if (!name) {
        dir = Dir::Root;
        return 0;
    }
    const std::size_t length = strnlen(name, 9);
    if (length == 0 || length > 8)
        return invalidParameter(tag, "pszDirectoryName");
    if (strcasecmp(name, szBASE_CSP_DIR) != 0) {
        found = false;
        return 0;
    }
    dir = Dir::Mscp;
    return 0;
}

bool named(LPSTR name, const char* expected) { return strcasecmp(name, expected) == 0; }

// A buffer from the caller's allocator that goes back unless handed out.
struct CallerFree {
    PCARD_DATA cardData;
    void operator()(BYTE* p) const { cardData->pfnCspFree(p); }
};
using CallerBytes = std::unique_ptr<BYTE, CallerFree>;

CallerBytes allocate(PCARD_DATA cd, std::size_t size) {
    return CallerBytes(static_cast<BYTE*>(cd->pfnCspAlloc(size)), CallerFree{cd});
}

void logNames(const char* tag, LPSTR dir, LPSTR file) {
    if (dir)
        logTrace(LOG_INFO, tag, "pszDirectoryName = [%.8s]", dir);
    else
        logTrace(LOG_INFO, tag, "pszDirectoryName = [NULL]");
    logTrace(LOG_INFO, tag, "pszFileName = [%.64s]", file);
}

// Reads a certificate into a buffer of the caller's allocator; failures are logged with `what`.
DWORD readCertFor(PCARD_DATA cd, int kind, CallerBytes& out, DWORD& length, const char* tag, const char* what) {
    BYTE* data = nullptr;
    DWORD rc = readCert(cd, kind, &data, &length);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "%s returned [%d]", what, static_cast<int>(rc));
        return SCARD_E_UNEXPECTED;
    }
    out = CallerBytes(data, CallerFree{cd});
    return 0;
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};

// Adds the certificate read from the card to the bundle, unless an equal one is there already.
DWORD addCertificate(PCARD_DATA cd, PKCS7* bundle, int kind, const char* what) {
    const char* tag = "QuarnCreateMSRoots";
    CallerBytes bytes(nullptr, CallerFree{cd});
    DWORD length = 0;
    DWORD rc = readCertFor(cd, kind, bytes, length, tag, what);
    if (rc != 0)
        return rc;
    const unsigned char* p = bytes.get();
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, static_cast<long>(length)));
    if (!cert) {
        logTrace(LOG_ERROR, tag, "CertCreateCertificateContext() returned [0x%x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    const STACK_OF(X509)* certs = bundle->d.sign->cert;
    for (int i = 0; certs && i < sk_X509_num(certs); ++i)
        if (X509_cmp(sk_X509_value(certs, i), cert.get()) == 0)
            return 0;
    if (PKCS7_add_certificate(bundle, cert.get()) != 1) {
        logTrace(LOG_ERROR, tag, "CertAddCertificateContextToStore() returned [0x%x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    return 0;
}

}  // namespace

DWORD createMsRoots(PCARD_DATA cd, DWORD* length, PBYTE* data) {
    const char* tag = "QuarnCreateMSRoots";
    std::unique_ptr<PKCS7, Pkcs7Free> bundle(PKCS7_new());
    if (!bundle || PKCS7_set_type(bundle.get(), NID_pkcs7_signed) != 1 ||
        PKCS7_content_new(bundle.get(), NID_pkcs7_data) != 1) {
        logTrace(LOG_ERROR, tag, "CertOpenStore returned [0x%x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    DWORD rc = addCertificate(cd, bundle.get(), CERT_CA, "ReadCert[CERT_CA]");
    if (rc == 0)
        rc = addCertificate(cd, bundle.get(), CERT_ROOTCA, "QuarnReadCert[CERT_ROOTCA]");
    if (rc != 0)
        return rc;
    const int size = i2d_PKCS7(bundle.get(), nullptr);
    if (size <= 0) {
        logTrace(LOG_ERROR, tag, "CertSaveStore() returned [0x%x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    *length = static_cast<DWORD>(size);
    if (!data)
        return 0;
    CallerBytes out = allocate(cd, static_cast<std::size_t>(size));
    if (!out) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbMSRoots]");
        return SCARD_E_NO_MEMORY;
    }
    unsigned char* p = out.get();
    if (i2d_PKCS7(bundle.get(), &p) != size) {
        logTrace(LOG_ERROR, tag, "CertSaveStore() returned [0x%x]", 0u);
        return SCARD_E_UNEXPECTED;
    }
    *data = out.release();
    return 0;
}

DWORD ensureKeySize(PCARD_DATA cd, PBYTE* prkdf, DWORD* prkdfLength) {
    const char* tag = "CardReadFile()";
    BYTE* data = nullptr;
    DWORD length = 0;
    DWORD rc = readPrKDF(cd, &data, &length);
    if (rc != 0)
        return rc;
    CallerBytes owned(data, CallerFree{cd});
    std::uint16_t bits = 0;
    rc = parsePrKDF(owned.get(), length, bits);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "Error returned by QuarnParsePrKDF: %08X", rc);
        return rc;
    }
    vendorOf(cd)->wKeySizeBits = bits;
    if (prkdf) {
        *prkdf = owned.release();
        *prkdfLength = length;
    }
    return 0;
}

}  // namespace mdrv

namespace {

DWORD readContainerMap(PCARD_DATA cd, PBYTE* ppbData, PDWORD pcbData) {
    const char* tag = "CardReadFile()";
    BYTE serial[16];
    DWORD serialLength = 0;
    DWORD rc = CardGetProperty(cd, CP_CARD_SERIAL_NO, serial, sizeof(serial), &serialLength, 0);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "Error returned by CardGetProperty for [CP_CARD_SERIAL_NO]: %08X", rc);
        return rc;
    }
    char hex[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(hex + 2 * i, 3, "%02X", serial[i]);

    BYTE* prkdf = nullptr;
    DWORD prkdfLength = 0;
    rc = ensureKeySize(cd, &prkdf, &prkdfLength);
    if (rc != 0)
        return rc;
    CallerBytes buffer(prkdf, CallerFree{cd});
    const WORD bits = vendorOf(cd)->wKeySizeBits;

    CONTAINER_MAP_RECORD records[2]{};
    const char* prefixes[2] = {"DS_", "NR_"};
    for (int i = 0; i < 2; ++i) {
        std::string name = std::string(prefixes[i]) + hex;
        for (std::size_t c = 0; c < name.size() && c < 39; ++c)
            records[i].wszGuid[c] = static_cast<WCHAR>(static_cast<unsigned char>(name[c]));
        records[i].bFlags =
            i == 0 ? CONTAINER_MAP_VALID_CONTAINER | CONTAINER_MAP_DEFAULT_CONTAINER : CONTAINER_MAP_VALID_CONTAINER;
        records[i].wSigKeySizeBits = bits;
        records[i].wKeyExchangeKeySizeBits = 0;
    }
    BYTE* resized = static_cast<BYTE*>(cd->pfnCspReAlloc(buffer.get(), kCmapSize));
    if (!resized) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbData]");
        return SCARD_E_NO_MEMORY;
    }
    buffer.release();
    std::memcpy(resized, records, kCmapSize);
    *ppbData = resized;
    *pcbData = kCmapSize;
    return 0;
}

}  // namespace

MDRV_EXPORT DWORD CardEnumFiles(PCARD_DATA pCardData, LPSTR pszDirectoryName, LPSTR* pmszFileNames,
                                PDWORD pdwcbFileName, DWORD dwFlags) {
    const char* tag = "CardEnumFiles()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!pmszFileNames)
        return invalidParameter(tag, "pmszFileNames");
    if (!pdwcbFileName)
        return invalidParameter(tag, "pdwcbFileName");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    Dir dir = Dir::Root;
    bool found = true;
    DWORD rc = directoryOf(tag, pszDirectoryName, dir, found);
    if (rc != 0)
        return rc;
    if (!found) {
        logTrace(LOG_ERROR, tag, "Dir not found");
        return SCARD_E_DIR_NOT_FOUND;
    }
    const char* list = dir == Dir::Root ? kRootList : kMscpList;
    const DWORD size = dir == Dir::Root ? sizeof(kRootList) : sizeof(kMscpList);
    CallerBytes out = allocate(pCardData, size);
    if (!out) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*pmszFileNames]");
        return SCARD_E_NO_MEMORY;
    }
    std::memcpy(out.get(), list, size);
    *pmszFileNames = reinterpret_cast<LPSTR>(out.release());
    *pdwcbFileName = size;
    return SCARD_S_SUCCESS;
}

MDRV_EXPORT DWORD CardGetFileInfo(PCARD_DATA pCardData, LPSTR pszDirectoryName, LPSTR pszFileName,
                                  CARD_FILE_INFO* pCardFileInfo) {
    const char* tag = "CardGetFileInfo()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!pszFileName || !*pszFileName)
        return invalidParameter(tag, "pszFileName");
    Dir dir = Dir::Root;
    bool found = true;
    DWORD rc = directoryOf(tag, pszDirectoryName, dir, found);
    if (rc != 0)
        return rc;
    if (!pCardFileInfo)
        return invalidParameter(tag, "pCardFileInfo");
    if (pCardFileInfo->dwVersion > 1) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pCardFileInfo->dwVersion]");
        return ERROR_REVISION_MISMATCH;
    }
    logNames(tag, pszDirectoryName, pszFileName);
    if (!found) {
        logTrace(LOG_ERROR, tag, "Dir not found");
        return SCARD_E_DIR_NOT_FOUND;
    }
    DWORD size = 0;
    if (dir == Dir::Root && named(pszFileName, szCARD_IDENTIFIER_FILE)) {
        size = 16;
    } else if (dir == Dir::Root && named(pszFileName, szCACHE_FILE)) {
        size = sizeof(CARD_CACHE_FILE_FORMAT);
    } else if (dir == Dir::Root && named(pszFileName, szCARD_APPS)) {
        size = 5;
    } else if (dir == Dir::Mscp && named(pszFileName, szCONTAINER_MAP_FILE)) {
        size = kCmapSize;
    } else if (dir == Dir::Mscp && (named(pszFileName, "ksc00") || named(pszFileName, "ksc01"))) {
        const bool auth = named(pszFileName, "ksc00");
        if ((rc = readCert(pCardData, auth ? CERT_AUTH : CERT_NONREP, nullptr, &size)) != 0) {
            logTrace(LOG_ERROR, tag, auth ? "ReadCert[CERT_AUTH] returned [%d]" : "ReadCert[CERT_NONREP] returned [%d]",
                     static_cast<int>(rc));
            return SCARD_E_UNEXPECTED;
        }
    } else if (dir == Dir::Mscp && named(pszFileName, szROOT_STORE_FILE)) {
        if ((rc = createMsRoots(pCardData, &size, nullptr)) != 0) {
            logTrace(LOG_ERROR, tag, "QuarnCreateMSRoots returned [%d]", static_cast<int>(rc));
            return SCARD_E_UNEXPECTED;
        }
    } else {
        logTrace(LOG_ERROR, tag, "File not found");
        return SCARD_E_FILE_NOT_FOUND;
    }
    pCardFileInfo->dwVersion = 1;
    pCardFileInfo->cbFileSize = size;
    pCardFileInfo->AccessCondition = EveryoneReadUserWriteAc;
    logTrace(LOG_INFO, tag, "FileInfo: [%d][%d][%d]", 1, static_cast<int>(size), EveryoneReadUserWriteAc);
    return SCARD_S_SUCCESS;
}

MDRV_EXPORT DWORD CardReadFile(PCARD_DATA pCardData, LPSTR pszDirectoryName, LPSTR pszFileName, DWORD dwFlags,
                               PBYTE* ppbData, PDWORD pcbData) {
    const char* tag = "CardReadFile()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!pszFileName || !*pszFileName)
        return invalidParameter(tag, "pszFileName");
    if (!ppbData)
        return invalidParameter(tag, "ppbData");
    if (!pcbData)
        return invalidParameter(tag, "pcbData");
    Dir dir = Dir::Root;
    bool found = true;
    DWORD rc = directoryOf(tag, pszDirectoryName, dir, found);
    if (rc != 0)
        return rc;
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    logNames(tag, pszDirectoryName, pszFileName);
    if (!found) {
        logTrace(LOG_ERROR, tag, "Dir not found");
        return SCARD_E_DIR_NOT_FOUND;
    }
    if (dir == Dir::Root && named(pszFileName, szCARD_IDENTIFIER_FILE)) {
        CallerBytes out = allocate(pCardData, 16);
        if (!out) {
            logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbData]");
            return SCARD_E_NO_MEMORY;
        }
        DWORD length = 0;
        if ((rc = CardGetProperty(pCardData, CP_CARD_GUID, out.get(), 16, &length, 0)) != 0) {
            logTrace(LOG_ERROR, tag, "Error returned by CardGetProperty for [CP_CARD_GUID]: %08X", rc);
            return rc;
        }
        logTrace(LOG_INFO, tag, "#bytes: [%d]", static_cast<int>(length));
        *ppbData = out.release();
        *pcbData = length;
    } else if (dir == Dir::Root && (named(pszFileName, szCACHE_FILE) || named(pszFileName, szCARD_APPS))) {
        const bool apps = named(pszFileName, szCARD_APPS);
        const DWORD size = apps ? 5 : sizeof(CARD_CACHE_FILE_FORMAT);
        CallerBytes out = allocate(pCardData, size);
        if (!out) {
            logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbData]");
            return SCARD_E_NO_MEMORY;
        }
        std::memset(out.get(), 0, size);
        if (apps)
            std::memcpy(out.get(), szBASE_CSP_DIR, 4);
        *ppbData = out.release();
        *pcbData = size;
    } else if (dir == Dir::Mscp && named(pszFileName, szCONTAINER_MAP_FILE)) {
        if ((rc = readContainerMap(pCardData, ppbData, pcbData)) != 0)
            return rc;
    } else if (dir == Dir::Mscp && (named(pszFileName, "ksc00") || named(pszFileName, "ksc01"))) {
        const bool auth = named(pszFileName, "ksc00");
        CallerBytes out(nullptr, CallerFree{pCardData});
        DWORD length = 0;
        rc = readCertFor(pCardData, auth ? CERT_AUTH : CERT_NONREP, out, length, tag,
                         auth ? "QuarnReadCert[CERT_AUTH]" : "QuarnReadCert[CERT_NONREP]");
        if (rc != 0)
            return rc;
        *ppbData = out.release();
        *pcbData = length;
    } else if (dir == Dir::Mscp && named(pszFileName, szROOT_STORE_FILE)) {
        if ((rc = createMsRoots(pCardData, pcbData, ppbData)) != 0) {
            logTrace(LOG_ERROR, tag, "QuarnCreateMSRoots returned [%d]", static_cast<int>(rc));
            return SCARD_E_UNEXPECTED;
        }
    } else {
        logTrace(LOG_ERROR, tag, "File not found");
        return SCARD_E_FILE_NOT_FOUND;
    }
    logTrace(LOG_INFO, tag, "#bytes read: [%d]", static_cast<int>(*pcbData));
    return SCARD_S_SUCCESS;
}

MDRV_EXPORT DWORD CardQueryFreeSpace(PCARD_DATA pCardData, DWORD dwFlags, CARD_FREE_SPACE_INFO* pCardFreeSpaceInfo) {
    const char* tag = "CardQueryFreeSpace()";
    ApiScope api(tag);
    if (!pCardData)
        return invalidParameter(tag, "pCardData");
    if (!pCardFreeSpaceInfo)
        return invalidParameter(tag, "pCardFreeSpaceInfo");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (pCardFreeSpaceInfo->dwVersion > 1) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pCardFreeSpaceInfo->dwVersion]");
        return ERROR_REVISION_MISMATCH;
    }
    pCardFreeSpaceInfo->dwBytesAvailable = 0;
    pCardFreeSpaceInfo->dwKeyContainersAvailable = 0;
    pCardFreeSpaceInfo->dwMaxKeyContainers = 2;
    return SCARD_S_SUCCESS;
}
