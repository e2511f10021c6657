// Creating and deleting a context, recognising the card by its answer-to-reset, the capability
// query and the entry points that the card does not support.
#include <cstring>
#include <string>

#include "api.h"
#include "pcsc_io.h"

namespace mdrv {
namespace {

struct AtrRow {
    std::uint8_t atr[32];
    std::uint32_t length;
    std::uint8_t idemia;  // the chip family: 1 for the second one
};

const AtrRow kAtrTable[4] = {
    {{0x3B, 0x7F, 0x95, 0x00, 0x00, 0x80, 0x31, 0x80, 0x65, 0xB0,
      0x83, 0x11, 0x00, 0xC8, 0x12, 0x00, 0x84, 0x82, 0x90, 0x00},
     20,
     0},
    {{0x3B, 0xD8, 0x96, 0x00, 0x80, 0x31, 0xFE, 0x44, 0x00, 0x53, 0x12, 0x00, 0x84, 0x0F, 0x90, 0x00, 0x1F}, 17, 1},
    {{0x3B, 0xD8, 0x96, 0x00, 0x80, 0x31, 0xFE, 0x44, 0x00, 0x53, 0x12, 0x10, 0x84, 0x0F, 0x90, 0x00, 0x0F}, 17, 1},
    {{0x3B, 0x7F, 0x95, 0x00, 0x00, 0x80, 0x31, 0x80, 0x65, 0xB0,
      0x83, 0x11, 0x00, 0xC8, 0x12, 0x10, 0x84, 0x82, 0x90, 0x00},
     20,
     0},
};
// An answer-to-reset has at most 33 bytes; a longer length is no answer-to-reset at all.
constexpr md::DWORD kMaxAtr = 33;

void fillFunctions(md::CARD_DATA* cd);

}  // namespace
}  // namespace mdrv

using namespace md;
using namespace mdrv;

MDRV_EXPORT DWORD CardAcquireContext(PCARD_DATA pCardData, DWORD dwFlags) {
    const char* tag = "CardAcquireContext()";
    ApiScope api(tag);
    if (!pCardData)
        return invalidParameter(tag, "pCardData");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (pCardData->dwVersion < CARD_DATA_VERSION_FOUR) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pCardData->dwVersion][%d]",
                 static_cast<int>(pCardData->dwVersion));
        return ERROR_REVISION_MISMATCH;
    }
    if (pCardData->dwVersion > CARD_DATA_CURRENT_VERSION)
        pCardData->dwVersion = CARD_DATA_CURRENT_VERSION;
    if (!pCardData->pbAtr)
        return invalidParameter(tag, "pCardData->pbAtr");
    if (pCardData->cbAtr > kMaxAtr)
        return invalidParameter(tag, "pCardData->cbAtr");
    logTrace(LOG_INFO, tag, "ATR input value: ");
    logDump(pCardData->pbAtr, pCardData->cbAtr);

    int row = -1;
    bool sameLength = false;
    for (int i = 0; i < 4 && row < 0; ++i) {
        if (kAtrTable[i].length != pCardData->cbAtr)
            continue;
        sameLength = true;
        if (std::memcmp(kAtrTable[i].atr, pCardData->pbAtr, pCardData->cbAtr) == 0)
            row = i;
    }
    if (row < 0) {
        if (sameLength) {
            logTrace(LOG_ERROR, tag, "Unknown card");
            return SCARD_E_UNKNOWN_CARD;
        }
        return invalidParameter(tag, "pCardData->cbAtr");
    }
    const bool kal = row >= 2;
    const bool idemia = kAtrTable[row].idemia == 1;
    logTrace(LOG_INFO, tag, kal ? "Torlanda eID card Detected - KAL" : "Torlanda eID card Detected - VOB");
    logTrace(LOG_INFO, tag, idemia ? "Chip manufacturer: Idemia" : "Chip manufacturer: Gemalto");

    if (!pCardData->pwszCardName)
        return invalidParameter(tag, "pCardData->pwszCardName");
    if (!pCardData->pfnCspAlloc || !pCardData->pfnCspReAlloc || !pCardData->pfnCspFree) {
        logTrace(LOG_ERROR, tag,
                 "Invalid parameter [pCardData->pfnCspAlloc], [pCardData->pfnCspReAlloc] or [pCardData->pfnCspFree]");
        return SCARD_E_INVALID_PARAMETER;
    }
    if (pCardData->hSCardCtx == 0)
        logTrace(LOG_ERROR, tag, "[pCardData->hSCardCtx = 0] not Fatal...");
    if (pCardData->hScard == 0) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pCardData->hScard]");
        return SCARD_E_INVALID_HANDLE;
    }

    std::string reader;
    pcsc::Protocol protocol = pcsc::Protocol::T1;
    DWORD rc = pcsc::status(pCardData->hScard, reader, protocol);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardStatus errorcode: [0x%02X]", rc);
        return rc;
    }
    logTrace(LOG_INFO, tag, "Connected to card in reader: %s using protocol %s", reader.c_str(),
             protocol == pcsc::Protocol::T0 ? "T=0" : "T=1");
    logTrace(LOG_INFO, tag, "Context, handle:[0x%02X][0x%02X]", static_cast<unsigned>(pCardData->hSCardCtx),
             static_cast<unsigned>(pCardData->hScard));

    auto* vendor = static_cast<VendorContext*>(pCardData->pfnCspAlloc(sizeof(VendorContext)));
    if (!vendor) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [pCardData->pvVendorSpecific]");
        return SCARD_E_NO_MEMORY;
    }
    std::memset(static_cast<void*>(vendor), 0, sizeof(VendorContext));
    vendor->bChipFamily = idemia ? CHIP_IDEMIA : CHIP_GEMALTO;
    vendor->bDocumentKind = kal ? DOC_KAL : DOC_VOB;
    vendor->pioSendPci = pcsc::sendPci(protocol);
    fillFunctions(pCardData);
    pCardData->pvVendorSpecific = vendor;
    return SCARD_S_SUCCESS;
}

MDRV_EXPORT DWORD CardDeleteContext(PCARD_DATA pCardData) {
    const char* tag = "CardDeleteContext()";
    ApiScope api(tag);
    if (!pCardData)
        return invalidParameter(tag, "pCardData");
    logTrace(LOG_INFO, tag, "Context:[0x%08X]", static_cast<unsigned>(pCardData->hSCardCtx));
    if (pCardData->pvVendorSpecific && pCardData->pfnCspFree)
        pCardData->pfnCspFree(pCardData->pvVendorSpecific);
    pCardData->pvVendorSpecific = nullptr;
    return SCARD_S_SUCCESS;
}

MDRV_EXPORT DWORD CardQueryCapabilities(PCARD_DATA pCardData, CARD_CAPABILITIES* pCardCapabilities) {
    const char* tag = "CardQueryCapabilities()";
    ApiScope api(tag);
    if (!pCardData)
        return invalidParameter(tag, "pCardData");
    if (!pCardCapabilities)
        return invalidParameter(tag, "pCardCapabilities");
    if (pCardCapabilities->dwVersion > 1) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pCardCapabilities->dwVersion]");
        return ERROR_REVISION_MISMATCH;
    }
    pCardCapabilities->fCertificateCompression = TRUE_;
    pCardCapabilities->fKeyGen = FALSE_;
    return SCARD_S_SUCCESS;
}

// The entry points of operations the card does not offer: the arguments are not looked at.
#define MDRV_REFUSED(name, ...)             \
    MDRV_EXPORT DWORD name(__VA_ARGS__) {   \
        ApiScope api(#name "()");           \
        return SCARD_E_UNSUPPORTED_FEATURE; \
    }

MDRV_REFUSED(CardDeleteContainer, PCARD_DATA, BYTE, DWORD)
MDRV_REFUSED(CardCreateContainer, PCARD_DATA, BYTE, DWORD, DWORD, DWORD, PBYTE)
MDRV_REFUSED(CardGetChallenge, PCARD_DATA, PBYTE*, PDWORD)
MDRV_REFUSED(CardAuthenticateChallenge, PCARD_DATA, PBYTE, DWORD, PDWORD)
MDRV_REFUSED(CardUnblockPin, PCARD_DATA, LPWSTR, PBYTE, DWORD, PBYTE, DWORD, DWORD, DWORD)
MDRV_REFUSED(CardChangeAuthenticator, PCARD_DATA, LPWSTR, PBYTE, DWORD, PBYTE, DWORD, DWORD, DWORD, PDWORD)
MDRV_REFUSED(CardCreateDirectory, PCARD_DATA, LPSTR, CARD_DIRECTORY_ACCESS_CONDITION)
MDRV_REFUSED(CardDeleteDirectory, PCARD_DATA, LPSTR)
MDRV_REFUSED(CardCreateFile, PCARD_DATA, LPSTR, LPSTR, DWORD, CARD_FILE_ACCESS_CONDITION)
MDRV_REFUSED(CardWriteFile, PCARD_DATA, LPSTR, LPSTR, DWORD, PBYTE, DWORD)
MDRV_REFUSED(CardDeleteFile, PCARD_DATA, LPSTR, LPSTR, DWORD)
MDRV_REFUSED(CardRSADecrypt, PCARD_DATA, CARD_RSA_DECRYPT_INFO*)
MDRV_REFUSED(CardConstructDHAgreement, PCARD_DATA, CARD_DH_AGREEMENT_INFO*)
MDRV_REFUSED(CardDeriveKey, PCARD_DATA, CARD_DERIVE_KEY*)
MDRV_REFUSED(CardDestroyDHAgreement, PCARD_DATA, BYTE, DWORD)
MDRV_REFUSED(CardGetChallengeEx, PCARD_DATA, PIN_ID, PBYTE*, PDWORD, DWORD)
MDRV_REFUSED(CardChangeAuthenticatorEx, PCARD_DATA, DWORD, PIN_ID, PBYTE, DWORD, PIN_ID, PBYTE, DWORD, DWORD, PDWORD)
MDRV_REFUSED(CardSetContainerProperty, PCARD_DATA, BYTE, LPCWSTR, PBYTE, DWORD, DWORD)

// Deauthentication is refused without a log line: the caller resets the card instead.
MDRV_EXPORT DWORD CardDeauthenticate(PCARD_DATA, LPWSTR, DWORD) { return SCARD_E_UNSUPPORTED_FEATURE; }
MDRV_EXPORT DWORD CardDeauthenticateEx(PCARD_DATA, PIN_SET, DWORD) { return SCARD_E_UNSUPPORTED_FEATURE; }

namespace mdrv {
namespace {

void fillFunctions(md::CARD_DATA* cd) {
    cd->pfnCardDeleteContext = CardDeleteContext;
    cd->pfnCardQueryCapabilities = CardQueryCapabilities;
    cd->pfnCardDeleteContainer = CardDeleteContainer;
    cd->pfnCardCreateContainer = CardCreateContainer;
    cd->pfnCardGetContainerInfo = CardGetContainerInfo;
    cd->pfnCardAuthenticatePin = CardAuthenticatePin;
    cd->pfnCardGetChallenge = CardGetChallenge;
    cd->pfnCardAuthenticateChallenge = CardAuthenticateChallenge;
    cd->pfnCardUnblockPin = CardUnblockPin;
    cd->pfnCardChangeAuthenticator = CardChangeAuthenticator;
    cd->pfnCardDeauthenticate = nullptr;
    cd->pfnCardCreateDirectory = CardCreateDirectory;
    cd->pfnCardDeleteDirectory = CardDeleteDirectory;
    cd->pfnCardCreateFile = CardCreateFile;
    cd->pfnCardReadFile = CardReadFile;
    cd->pfnCardWriteFile = CardWriteFile;
    cd->pfnCardDeleteFile = CardDeleteFile;
    cd->pfnCardEnumFiles = CardEnumFiles;
    cd->pfnCardGetFileInfo = CardGetFileInfo;
    cd->pfnCardQueryFreeSpace = CardQueryFreeSpace;
    cd->pfnCardQueryKeySizes = CardQueryKeySizes;
    cd->pfnCardSignData = CardSignData;
    cd->pfnCardRSADecrypt = CardRSADecrypt;
    cd->pfnCardConstructDHAgreement = nullptr;
    if (cd->dwVersion >= md::CARD_DATA_VERSION_FIVE) {
        cd->pfnCardDeriveKey = nullptr;
        cd->pfnCardDestroyDHAgreement = nullptr;
        cd->pfnCspGetDHAgreement = nullptr;
    }
    if (cd->dwVersion >= md::CARD_DATA_VERSION_SIX) {
        cd->pfnCardGetChallengeEx = CardGetChallengeEx;
        cd->pfnCardAuthenticateEx = CardAuthenticateEx;
        cd->pfnCardChangeAuthenticatorEx = CardChangeAuthenticatorEx;
        cd->pfnCardDeauthenticateEx = CardDeauthenticateEx;
        cd->pfnCardGetContainerProperty = CardGetContainerProperty;
        cd->pfnCardSetContainerProperty = CardSetContainerProperty;
        cd->pfnCardGetProperty = CardGetProperty;
        cd->pfnCardSetProperty = CardSetProperty;
    }
}

}  // namespace
}  // namespace mdrv
