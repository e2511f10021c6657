// Card properties: one table of named properties, each with a reading and a writing handler.
#include <cstring>
#include <string_view>

#include "api.h"
#include "card_commands.h"

using namespace md;
using namespace mdrv;

namespace mdrv {
namespace {

using Getter = DWORD (*)(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD);
using Setter = DWORD (*)(PCARD_DATA, PBYTE, DWORD, DWORD);

// A fixed value, when the flags are 0 and the buffer holds it.
DWORD putValue(const char* tag, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags, const void* value,
               DWORD size) {
    // The flags are checked before the size, so a call that has both wrong reports the flags. The
    // length is written only on success; after a refusal the caller's buffer and length are as
    // they were.
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (cbData < size) {
        logTrace(LOG_ERROR, tag, "Insufficient buffer");
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(pbData, value, size);
    *pdwDataLen = size;
    return SCARD_S_SUCCESS;
}

// Passes the address of its own by-value parameter, which is enough because putValue copies the
// bytes before it returns.
DWORD putDword(const char* tag, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags, DWORD value) {
    return putValue(tag, pbData, cbData, pdwDataLen, dwFlags, &value, sizeof(value));
}

// Checks flags and size itself instead of leaving them to putValue, because a short buffer is
// answered here with SCARD_E_INSUFFICIENT_BUFFER and putValue would return
// ERROR_INSUFFICIENT_BUFFER. After these checks putValue cannot refuse, so it is given 0 for the
// flags.
DWORD getFreeSpace(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardGetFreeSpace", "GET Property: [CP_CARD_FREE_SPACE]");
    if (dwFlags != 0)
        return invalidParameter("CardGetFreeSpace", "dwFlags");
    if (cbData < sizeof(CARD_FREE_SPACE_INFO)) {
        logTrace(LOG_ERROR, "CardGetFreeSpace", "Insufficient buffer");
        return SCARD_E_INSUFFICIENT_BUFFER;
    }
    // Structure version 1, no free bytes, no free key containers, and two containers at most.
    const CARD_FREE_SPACE_INFO info = {1, 0, 0, 2};
    return putValue("CardGetFreeSpace", pbData, cbData, pdwDataLen, 0, &info, sizeof(info));
}

// A constant answer that does not depend on the card in the reader: the last field says that the
// card generates no keys. putValue does all the checking.
DWORD getCapabilities(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardGetCapabilities", "GET Property: [CP_CARD_CAPABILITIES]");
    const CARD_CAPABILITIES caps = {1, TRUE_, FALSE_};
    return putValue("CardGetCapabilities", pbData, cbData, pdwDataLen, dwFlags, &caps, sizeof(caps));
}

// Here the flags name a key type instead of being reserved. Values 3 to 8 are answered as
// unsupported, while 0 and values above 8 are invalid: 5 gives SCARD_E_UNSUPPORTED_FEATURE, 9
// gives SCARD_E_INVALID_PARAMETER or whatever invalidParameter returns for it.
DWORD getKeySizes(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetKeySizes";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_KEYSIZES][%d]", static_cast<int>(dwFlags));
    if (dwFlags >= 3 && dwFlags <= 8) {
        logTrace(LOG_ERROR, tag, "Unsupported parameter [dwFlags]");
        return SCARD_E_UNSUPPORTED_FEATURE;
    }
    if (dwFlags != AT_KEYEXCHANGE && dwFlags != AT_SIGNATURE)
        return invalidParameter(tag, "dwFlags");
    // Version 1, then the minimum, default and maximum length in bits, and the step between
    // lengths. Both accepted key types get the same sizes.
    const CARD_KEY_SIZES sizes = {1, 1024, 1024, 2048, 0};
    // The flags were used up as the key type above; passing them on would make putValue refuse
    // each valid request.
    return putValue(tag, pbData, cbData, pdwDataLen, 0, &sizes, sizeof(sizes));
}

// Reports the card as read-only whatever its state, which agrees with the setters in the table:
// none of them writes to the card.
DWORD getReadOnly(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardGetReadOnly", "GET Property: [CP_CARD_READ_ONLY]");
    return putDword("CardGetReadOnly", pbData, cbData, pdwDataLen, dwFlags, TRUE_);
}

// Tells the caller not to cache card data on its side.
DWORD getCacheMode(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardGetCacheMode", "GET Property: [CP_CARD_CACHE_MODE]");
    return putDword("CardGetCacheMode", pbData, cbData, pdwDataLen, dwFlags, CP_CACHE_MODE_NO_CACHE);
}

// Answers with a DWORD holding FALSE_, not a single byte, so the caller's buffer needs
// sizeof(DWORD) bytes.
DWORD getX509Enrollment(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardGetSupportsWinX509Enrollment", "GET Property: [CP_SUPPORTS_WIN_X509_ENROLLMENT]");
    return putDword("CardGetSupportsWinX509Enrollment", pbData, cbData, pdwDataLen, dwFlags, FALSE_);
}

// Copies the serial number out of the vendor record after ensureCardSerial has made sure it is
// there. The result is the whole 16-byte field, so a buffer of 8 bytes is too small even though
// the card's own number has only 8.
DWORD getSerialNo(PCARD_DATA pCardData, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetSerialNo";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_SERIAL_NO]");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    VendorContext* vendor = vendorOf(pCardData);
    // sizeof does not evaluate its operand, so the record is not read yet. Checking the size first
    // means that a short buffer is refused before the serial number is asked for.
    if (cbData < sizeof(vendor->abSerialNumber))
        return ERROR_INSUFFICIENT_BUFFER;
    DWORD rc = ensureCardSerial(pCardData);
    // The detailed code goes only to the log; the caller sees SCARD_E_UNEXPECTED for each failure
    // of this step.
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "QuarnGetCardSN returned [%d]", static_cast<int>(rc));
        return SCARD_E_UNEXPECTED;
    }
    std::memcpy(pbData, vendor->abSerialNumber, sizeof(vendor->abSerialNumber));
    *pdwDataLen = sizeof(vendor->abSerialNumber);
    return SCARD_S_SUCCESS;
}

// The GUID is the serial number field, byte for byte: the card's 8 bytes followed by 8 zero bytes.
// It is therefore the same on each call for one card, and a change to what getSerialNo returns
// changes the GUID too.
DWORD getGuid(PCARD_DATA pCardData, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetGuid";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_GUID]");
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (cbData < 16) {
        logTrace(LOG_ERROR, tag, "Insufficient buffer [%d][%d]", static_cast<int>(cbData), 16);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // Goes back through the exported entry point, so the arguments are checked and logged a second
    // time. The inner call fills both the buffer and the length; its error code is passed on
    // unchanged.
    DWORD rc = CardGetProperty(pCardData, CP_CARD_SERIAL_NO, pbData, cbData, pdwDataLen, 0);
    if (rc != 0)
        logTrace(LOG_ERROR, tag, "Error returned by CardGetProperty for [CP_CARD_SERIAL_NO]: %08X", rc);
    return rc;
}

// The flags carry the PIN's number: 1 for the authentication PIN, 3 for the signature PIN. The
// answer is put together from that number and from what the reader offers; the card itself is not
// asked about its PINs here.
DWORD getPinInfo(PCARD_DATA pCardData, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetPinInfo";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_PIN_INFO][%d]", static_cast<int>(dwFlags));
    // This test and the next return the same code and differ only in the log text, so 9 and 2 look
    // alike to the caller.
    if (dwFlags > 8) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [dwFlags = %d]", static_cast<int>(dwFlags));
        return SCARD_E_INVALID_PARAMETER;
    }
    if (dwFlags != 1 && dwFlags != 3) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [dwFlags][%d]", static_cast<int>(dwFlags));
        return SCARD_E_INVALID_PARAMETER;
    }
    if (cbData < sizeof(PIN_INFO)) {
        logTrace(LOG_ERROR, tag, "Insufficient buffer [%d][%d]", static_cast<int>(cbData),
                 static_cast<int>(sizeof(PIN_INFO)));
        return ERROR_INSUFFICIENT_BUFFER;
    }
    ReaderFeatures features;
    getReaderFeatures(pCardData, features);  // a reader without the request has no PIN pad
    // Either way of starting a PIN entry on the reader is enough. The external type tells the
    // caller that the PIN is typed on the reader and not in a dialog of its own.
    const bool pinPad = features.verifyPinStart != 0 || features.verifyPinDirect != 0;
    const bool auth = dwFlags == 1;
    PIN_INFO info{};
    info.dwVersion = 6;
    info.PinType = pinPad ? ExternalPinType : AlphaNumericPinType;
    info.PinPurpose = auth ? AuthenticationPin : NonRepudiationPin;
    // Each PIN may be changed only by itself. The set has one bit per PIN number, so PIN 1 gives
    // 0x02 and PIN 3 gives 0x08. The unblock set below is empty: no PIN is named that could
    // unblock this one.
    info.dwChangePermission = CREATE_PIN_SET(dwFlags);
    info.dwUnblockPermission = 0;
    info.PinCachePolicy.dwVersion = 6;
    // The authentication PIN may be cached by the caller. The signature PIN may not, so that one
    // entry does not serve for later signatures.
    info.PinCachePolicy.PinCachePolicyType = auth ? PinCacheNormal : PinCacheNone;
    info.PinCachePolicy.dwPinCachePolicyInfo = 0;
    info.dwFlags = 0;
    // Built in a local and copied as bytes, because a PBYTE from the caller need not be aligned
    // for a PIN_INFO.
    std::memcpy(pbData, &info, sizeof(info));
    *pdwDataLen = sizeof(info);
    return SCARD_S_SUCCESS;
}

DWORD getListPins(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetListPins";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_LIST_PINS]");
    // The bits of PINs 1 and 3 are 0x02 and 0x08, so the set is 0x0A and the log shows 10. These
    // are the same two numbers that getPinInfo and getPinStrengthVerify accept; a further PIN has
    // to be added in all three.
    const PIN_SET pins = CREATE_PIN_SET(1) | CREATE_PIN_SET(3);
    logTrace(LOG_INFO, tag, "PINSET:[%d]", static_cast<int>(pins));
    return putDword(tag, pbData, cbData, pdwDataLen, dwFlags, pins);
}

// Refuses each request with a fixed code and leaves the buffer and the length untouched. The row
// still needs a getter, since CardGetProperty calls the handler without testing it for null.
DWORD getAuthenticatedState(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetAuthenticatedState", "GET Property: [CP_CARD_AUTHENTICATED_STATE]");
    return SCARD_E_INVALID_PARAMETER;
}

// The flags are a PIN number again, and both PINs get the same answer: verification with a
// plain-text PIN.
DWORD getPinStrengthVerify(PCARD_DATA, PBYTE pbData, DWORD cbData, PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetPinStrengthVerify";
    logTrace(LOG_INFO, tag, "GET Property: [CP_CARD_PIN_STRENGTH_VERIFY][%d]", static_cast<int>(dwFlags));
    if (dwFlags != 1 && dwFlags != 3) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [dwFlags][%d]", static_cast<int>(dwFlags));
        return SCARD_E_INVALID_PARAMETER;
    }
    // 0 replaces the PIN number, which putValue would reject as a non-zero flag.
    return putDword(tag, pbData, cbData, pdwDataLen, 0, CARD_PIN_STRENGTH_PLAINTEXT);
}

// The property has a row, so the caller gets "unsupported feature" and not the invalid-parameter
// answer for an unknown name. The same goes for the next three getters.
DWORD getPinStrengthChange(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetPinStrengthChange", "GET Property: [CP_CARD_PIN_STRENGTH_CHANGE]");
    return SCARD_E_UNSUPPORTED_FEATURE;
}

DWORD getPinStrengthUnblock(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetPinStrengthUnblock", "GET Property: [CP_CARD_PIN_STRENGTH_UNBLOCK]");
    return SCARD_E_UNSUPPORTED_FEATURE;
}

// There is nothing to hand back, because setParentWindow does not store the handle it is given.
DWORD getParentWindow(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetParentWindow", "GET Property: [CP_PARENT_WINDOW]");
    return SCARD_E_UNSUPPORTED_FEATURE;
}

// The counterpart setter accepts a string without storing it, so it cannot be read back.
DWORD getPinContextString(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetPinContextString", "GET Property: [CP_PIN_CONTEXT_STRING]");
    return SCARD_E_UNSUPPORTED_FEATURE;
}

// The identity fields: accepted, but the minidriver holds no identity data.
DWORD getIdentityField(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) { return SCARD_S_SUCCESS; }

// Fails with a fixed code without trying to read the card, unlike getIdentityField, which serves
// the other identity rows.
DWORD getFirstTwoGivenNames(PCARD_DATA, PBYTE, DWORD, PDWORD, DWORD) {
    logTrace(LOG_INFO, "CardGetFirstTwoGivenNames", "GET Property: [CP_ID_FIRST_TWO_GIVEN_NAMES]");
    logTrace(LOG_ERROR, "CardGetFirstTwoGivenNames", "CardRead File Failed [0x%x]", SCARD_E_INVALID_PARAMETER);
    return SCARD_E_INVALID_PARAMETER;
}

// Each combination of arguments becomes a function of its own with the plain Setter signature, so
// the table can hold a log tag, a property name and a result per row without extra fields. The
// data and flags are not looked at: the refusal is the same for good and bad input.
template <const char* Tag, const char* Constant, DWORD Result>
DWORD setRefused(PCARD_DATA, PBYTE, DWORD, DWORD) {
    logTrace(LOG_INFO, Tag, "SET Property: [%s]", Constant);
    return Result;
}

DWORD setParentWindow(PCARD_DATA, PBYTE pbData, DWORD cbDataLen, DWORD dwFlags) {
    const char* tag = "CardSetParentWindow";
    if (dwFlags != 0)
        return invalidParameter(tag, "dwFlags");
    if (!pbData)
        return invalidParameter(tag, "pbData");
    // Must come before the copy below, which reads a pointer's worth of bytes: 8 in a 64-bit
    // build, 4 in a 32-bit one.
    if (cbDataLen != sizeof(void*))
        return invalidParameter(tag, "cbData");
    std::uintptr_t window = 0;
    std::memcpy(&window, pbData, sizeof(window));
    // The cast keeps the low 32 bits, so a larger handle appears shortened in the log.
    logTrace(LOG_INFO, tag, "SET Property: [CP_PARENT_WINDOW][0x%X]", static_cast<unsigned>(window));
    // There is no window system to ask which handles name a window, and the handle is not kept
    // (the PIN-pad window has no owner): any handle is taken.
    logTrace(LOG_INFO, tag, "Valid Window Handle [0x%X]", static_cast<unsigned>(window));
    return SCARD_S_SUCCESS;
}

// Only the flags are checked. The string is neither read nor kept, so a null pointer or a zero
// length is accepted as well.
DWORD setPinContextString(PCARD_DATA, PBYTE, DWORD, DWORD dwFlags) {
    logTrace(LOG_INFO, "CardSetPinContextString", "SET Property: [CP_PIN_CONTEXT_STRING]");
    return dwFlags == 0 ? SCARD_S_SUCCESS : invalidParameter("CardSetPinContextString", "dwFlags");
}

// Shared by all identity rows. A setter is not told which property it was called for, which is why
// the brackets in the log line are empty.
DWORD setIdentityField(PCARD_DATA, PBYTE, DWORD, DWORD) {
    logTrace(LOG_INFO, "CardSetPropertyUnsupported", "SET Property: []");
    return SCARD_W_SECURITY_VIOLATION;
}

// Named arrays are needed because a string literal cannot be a template argument. In each pair the
// first is the log tag and the second the property name as setRefused prints it.
constexpr char kSetFreeSpace[] = "CardSetFreeSpace", kFreeSpace[] = "CP_CARD_FREE_SPACE";
constexpr char kSetCapabilities[] = "CardSetCapabilities", kCapabilities[] = "CP_CARD_CAPABILITIES";
constexpr char kSetKeySizes[] = "CardSetKeySizes", kKeySizes[] = "CP_CARD_KEYSIZES";
constexpr char kSetReadOnly[] = "CardSetReadOnly", kReadOnly[] = "CP_CARD_READ_ONLY";
constexpr char kSetCacheMode[] = "CardSetCacheMode", kCacheMode[] = "CP_CARD_CACHE_MODE";
constexpr char kSetX509[] = "CardSetSupportsWinX509Enrollment", kX509[] = "CP_SUPPORTS_WIN_X509_ENROLLMENT";
constexpr char kSetGuid[] = "CardSetGuid", kGuid[] = "CP_CARD_GUID";
constexpr char kSetSerialNo[] = "CardSetSerialNo", kSerialNo[] = "CP_CARD_SERIAL_NO";
constexpr char kSetPinInfo[] = "CardSetPinInfo", kPinInfo[] = "CP_CARD_PIN_INFO";
constexpr char kSetListPins[] = "CardSetListPins", kListPins[] = "CP_CARD_LIST_PINS";
constexpr char kSetAuthState[] = "CardSetAuthenticatedState", kAuthState[] = "CP_CARD_AUTHENTICATED_STATE";
constexpr char kSetStrengthVerify[] = "CardSetPinStrengthVerify", kStrengthVerify[] = "CP_CARD_PIN_STRENGTH_VERIFY";
constexpr char kSetStrengthChange[] = "CardSetPinStrengthChange", kStrengthChange[] = "CP_CARD_PIN_STRENGTH_CHANGE";
constexpr char kSetStrengthUnblock[] = "CardSetPinStrengthUnblock", kStrengthUnblock[] = "CP_CARD_PIN_STRENGTH_UNBLOCK";

// One row of the table. Both handlers must be set, as the entry points call them unchecked; a
// property that cannot be read or written gets a handler that refuses.
struct Property {
    LPCWSTR name;
    Getter get;
    Setter set;
};

// The position of a row has no meaning, but names must be unique, since the search stops at the
// first match. Names are compared exactly as spelled here, including case. The refused writes use
// two different codes, so a new row has to choose one deliberately.
const Property kProperties[] = {
    {CP_CARD_FREE_SPACE, getFreeSpace, setRefused<kSetFreeSpace, kFreeSpace, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_CAPABILITIES, getCapabilities, setRefused<kSetCapabilities, kCapabilities, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_KEYSIZES, getKeySizes, setRefused<kSetKeySizes, kKeySizes, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_READ_ONLY, getReadOnly, setRefused<kSetReadOnly, kReadOnly, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_CACHE_MODE, getCacheMode, setRefused<kSetCacheMode, kCacheMode, SCARD_W_SECURITY_VIOLATION>},
    {CP_SUPPORTS_WIN_X509_ENROLLMENT, getX509Enrollment, setRefused<kSetX509, kX509, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_GUID, getGuid, setRefused<kSetGuid, kGuid, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_SERIAL_NO, getSerialNo, setRefused<kSetSerialNo, kSerialNo, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_PIN_INFO, getPinInfo, setRefused<kSetPinInfo, kPinInfo, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_LIST_PINS, getListPins, setRefused<kSetListPins, kListPins, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_AUTHENTICATED_STATE, getAuthenticatedState,
     setRefused<kSetAuthState, kAuthState, SCARD_E_INVALID_PARAMETER>},
    {CP_CARD_PIN_STRENGTH_VERIFY, getPinStrengthVerify,
     setRefused<kSetStrengthVerify, kStrengthVerify, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_PIN_STRENGTH_CHANGE, getPinStrengthChange,
     setRefused<kSetStrengthChange, kStrengthChange, SCARD_W_SECURITY_VIOLATION>},
    {CP_CARD_PIN_STRENGTH_UNBLOCK, getPinStrengthUnblock,
     setRefused<kSetStrengthUnblock, kStrengthUnblock, SCARD_W_SECURITY_VIOLATION>},
    {CP_PARENT_WINDOW, getParentWindow, setParentWindow},
    {CP_PIN_CONTEXT_STRING, getPinContextString, setPinContextString},
    {u"Card_Number", getIdentityField, setIdentityField},
    {u"Chip_Number", getIdentityField, setIdentityField},
    {u"Card_Validity_Begin", getIdentityField, setIdentityField},
    {u"Card_Validity_End", getIdentityField, setIdentityField},
    {u"Card_Delivery_Municipality", getIdentityField, setIdentityField},
    {u"National_Number", getIdentityField, setIdentityField},
    {u"Name", getIdentityField, setIdentityField},
    {u"First_Two_Given_Names", getFirstTwoGivenNames, setIdentityField},
    {u"First_Letter_Third_Given_Name", getIdentityField, setIdentityField},
    {u"Nationality", getIdentityField, setIdentityField},
    {u"Birth_Location", getIdentityField, setIdentityField},
    {u"Birth_Date", getIdentityField, setIdentityField},
    {u"Gender", getIdentityField, setIdentityField},
    {u"Nobility", getIdentityField, setIdentityField},
    {u"DocumentvType", getIdentityField, setIdentityField},
    {u"Special_Status", getIdentityField, setIdentityField},
    {u"Photo_Hash", getIdentityField, setIdentityField},
    {u"Address_StreetvNumber", getIdentityField, setIdentityField},
    {u"Address_Zip", getIdentityField, setIdentityField},
    {u"Address_Municipality", getIdentityField, setIdentityField},
};

// Compares the text and not the pointers, so the caller may pass its own copy of a name. The name
// must be non-null and zero-terminated, which both callers check or rely on. The result points
// into the constant table and needs no release.
const Property* findProperty(LPCWSTR name) {
    const std::u16string_view wanted(name);
    for (const Property& p : kProperties)
        if (wanted == p.name)
            return &p;
    return nullptr;
}

}  // namespace
}  // namespace mdrv

// Checks what is common to all getters, then lets the row's handler judge flags and size. The
// handlers use pbData and pdwDataLen without testing them, so these checks must stay ahead of the
// call. A null buffer is refused, so it cannot be used to ask for the needed size.
MDRV_EXPORT DWORD CardGetProperty(PCARD_DATA pCardData, LPCWSTR wszProperty, PBYTE pbData, DWORD cbData,
                                  PDWORD pdwDataLen, DWORD dwFlags) {
    const char* tag = "CardGetProperty()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!wszProperty)
        return invalidParameter(tag, "wszProperty");
    if (!pbData)
        return invalidParameter(tag, "pbData");
    if (!pdwDataLen)
        return invalidParameter(tag, "pdwDataLen");
    const Property* property = findProperty(wszProperty);
    if (!property)
        return invalidParameter(tag, "wszProperty not supported");
    return property->get(pCardData, pbData, cbData, pdwDataLen, dwFlags);
}

// Works like CardGetProperty, except that pbData is passed on unchecked. A setter that reads the
// data has to test the pointer and the length itself, as setParentWindow does.
MDRV_EXPORT DWORD CardSetProperty(PCARD_DATA pCardData, LPCWSTR wszProperty, PBYTE pbData, DWORD cbDataLen,
                                  DWORD dwFlags) {
    const char* tag = "CardSetProperty()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!wszProperty)
        return invalidParameter(tag, "wszProperty");
    const Property* property = findProperty(wszProperty);
    if (!property)
        return invalidParameter(tag, "wszProperty not supported");
    return property->set(pCardData, pbData, cbDataLen, dwFlags);
}
