/*
 * Turns an error code into a fixed English text by searching a constant table from top to bottom.
 * The table needs no set-up and never changes, so the lookup can be called from several threads at
 * once without a lock. The texts are string literals: the returned pointer stays valid while the
 * program's code is loaded and must not be freed. A code without a row gives null, and the caller
 * has to be ready for that.
 */
#include "eidlib/ErrorMessages.h"

#include "common/eidErrors.h"

#include <cstddef>

namespace Velna {
namespace sdk {

namespace {

// One row of the table. It is a plain aggregate, so the rows below can be written as braces with
// the code first and the text second; changing the order of the fields would break them.
struct tErrorMessage {
    // Signed and 32 bits wide, while the lookup takes a long, which is 64 bits on some platforms;
    // see the comparison in ErrorMessage.
    int32_t code;
    // Points to a literal and owns nothing. No row holds null here, so a null from the lookup can
    // only mean that the code was not found.
    const char* message;
};

// The array takes its size from the rows, so a new error code needs just one more row, at any
// place. A code should appear once: with two rows for it, the first would win and the second would
// never be read. VELNA_OK has a row too, so a null result does not stand for success. Where a text
// is split over several lines, the compiler joins the pieces without adding anything, so the space
// at the end of a piece has to stay.
const tErrorMessage MESSAGES[] = {
    {VELNA_OK, "No error code was provided"},
    {VELNA_ERR_PARAM_BAD, "A function parameter has an unexpected value"},
    {VELNA_ERR_PARAM_RANGE, "A function parameter exceeded the allowed range"},
    {VELNA_ERR_BAD_PATH, "Bad file path (invalid characters, length no multiple of 4) "},
    {VELNA_ERR_ALGO_BAD, "Unknown/unsupported algorithm"},
    {VELNA_ERR_PIN_OPERATION, "Invalid/unsupported PIN operation"},
    {VELNA_ERR_PIN_FORMAT, "PIN not allowed for this card (invalid characters, too short/long)"},
    {VELNA_ERR_BAD_USAGE, "This operation is not allowed on this object"},
    {VELNA_ERR_CARD, "Generic card error"},
    {VELNA_ERR_NOT_AUTHENTICATED, "Not Authenticated (no PIN specified)"},
    {VELNA_ERR_NOT_SUPPORTED, "This command is not supported by this card"},
    {VELNA_ERR_PIN_BAD, "PIN is incorrect"},
    {VELNA_ERR_PIN_BLOCKED, "PIN is blocked"},
    {VELNA_ERR_NO_CARD, "No card present or card has been removed"},
    {VELNA_ERR_BAD_P1P2, "Bad parameter P1 or P2"},
    {VELNA_ERR_CMD_NOT_ALLOWED, "Command not allowed"},
    {VELNA_ERR_FILE_NOT_FOUND, "File not found"},
    {VELNA_ERR_APPLET_VERSION_NOT_FOUND, "Unable to read applet version from the card"},
    {VELNA_ERR_CARD_COMM, "Error communicating with the card"},
    {VELNA_ERR_NO_READER, "No reader has been found"},
    {VELNA_ERR_PINPAD, "The pinpad reader returned an error"},
    {VELNA_ERR_CANT_CONNECT, "A card is present but unable to connect"},
    {VELNA_ERR_CARD_RESET, "The card connection has been reset"},
    {VELNA_ERR_CARD_SHARING, "The card can't be accessed because of other connections"},
    {VELNA_ERR_NOT_TRANSACTED, "Can't end a transaction that wasn't started"},
    {VELNA_ERR_LIMIT, "An internal limit has been reached"},
    {VELNA_ERR_CHECK, "An internal check failed"},
    {VELNA_ERR_UNKNOWN, "An unknown error occurred"},
    {VELNA_PINPAD_ERR, "The pinpad reader received a wrong/unknown value"},
    {VELNA_CANT_LOAD_LIB, "Dynamic library couldn't be loaded (not found at the specified location)"},
    {VELNA_ERR_MEMORY, "Memory error"},
    {VELNA_ERR_DELETE_CACHE, "Couldn't delete cache file(s)"},
    {VELNA_CONF, "Error getting or writing config data"},
    {VELNA_CACHE_TAMPERED, "The cached files have been tampered with"},
    {VELNA_ERR_PIN_CANCEL, "User pressed Cancel in PIN dialog"},
    {VELNA_ERR_TIMEOUT, "Pinpad timeout"},
    {VELNA_NEW_PINS_DIFFER, "The new PINs that were entered differ"},
    {VELNA_WRONG_PIN_FORMAT, "A PIN with invalid length or format was entered"},
    {VELNA_WRONG_ASN1_FORMAT, "Could not find expected elements in parsed ASN.1 vector"},
    {VELNA_XERCES_INIT_ERROR, "Could not initialize Xerces-C library"},
    {VELNA_FILE_NOT_OPENED, "File could not be opened"},
    {VELNA_PERMISSION_DENIED, "Search permission is denied for a component of the path prefix of path"},
    {VELNA_INVALID_PATH, "The path provided is invalid"},
    {VELNA_TOO_MANY_OPENED_FILES, "Too many files are currently open in the system"},
    {VELNA_ERR_LOGGER_APPLEAVING, "Call of the Logger after destruct time"},
    {VELNA_ERR_CARDTYPE_UNKNOWN, "This card type is unknown"},
    {VELNA_ERR_RELEASE_NEEDED, "No release of SDK object has been done before closing the application"},
    {VELNA_ERR_BAD_TRANSACTION, "Illegal access to a resource protected by locks / transactions"},
    {VELNA_ERR_CERT_NOCRL, "This Certificate has no CRL"},
    {VELNA_ERR_CERT_NOOCSP, "This Certificate has no OCSP responder"},
    {VELNA_ERR_CERT_NOROOT, "No root is found for the store or certificate"},
    {VELNA_ERR_USER_MUST_ANSWER, "User did not yet allow or disallow to read the card"},
    {VELNA_SOD_UNEXPECTED_VALUE, "SOD Error: unexpected value"},
    {VELNA_SOD_UNEXPECTED_ASN1_TAG, "SOD Error: unexpected ASN.1 tag"},
    {VELNA_SOD_UNEXPECTED_ALGO_OID, "SOD Error: unexpected algorithm ID"},
    {VELNA_SOD_ERR_HASH_NO_MATCH_ID, "SOD Error: inconsistent identity data"},
    {VELNA_SOD_ERR_HASH_NO_MATCH_ADDRESS, "SOD Error: inconsistent address file"},
    {VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE, "SOD Error: inconsistent picture data"},
    {VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY, "SOD Error: inconsistent public key"},
    {VELNA_SOD_ERR_VERIFY_SOD_SIGN, "SOD Error: invalid signature"},
    {VELNA_SOD_ERR_SIGNER_NO_ISSUER,
     "SOD Error: the security object's signer has no known issuer (no CA certificate for it in the certificates "
     "folder)"},
    {VELNA_TLS_CONNECTION_ERROR, "TLS connection: generic connection error"},
    {VELNA_TLS_PROTOCOL_ERROR, "TLS connection: TLS protocol error"},
    {VELNA_TLS_CERTIFICATE_ERROR, "TLS connection: certificate verification failed"},
    {VELNA_TLS_UNKNOWN_ERROR, "TLS connection: unknown error"},
    {VELNA_TLS_PROXY_UNSUPPORTED, "TLS connection: proxy unsupported"},
    {VELNA_TLS_PROXY_AUTH_FAILED, "TLS connection: proxy authentication failed"},
    {VELNA_TLS_CONNECTION_TIMEOUT, "TLS connection: timeout"},
    {VELNA_TIMESTAMP_ERROR, "Timestamp error during signature"},
    {VELNA_PDF_INVALID_ERROR, "Invalid PDF document"},
    {VELNA_PDF_UNSUPPORTED_ERROR, "Unsupported PDF document"},
    {VELNA_PDF_INVALID_PAGE_ERROR, "Invalid page on PDF document"},
    {VELNA_PDF_SEAL_DOES_NOT_FIT, "The signature seal does not fit on the PDF page"},
    {VELNA_PDF_OUTPUT_REPLACES_INPUT, "A signed copy would replace a file of the same batch"},
    {VELNA_ERR_CVC_GENERIC_ERROR, "CVC Error: generic error"},
    {VELNA_ERR_CVC_PERMISSION_DENIED, "CVC Error: permission denied"},
    {VELNA_ERR_CVC_PATH_NOT_FOUND, "CVC Error: file not found"},
    {VELNA_ERR_CARD_CHANGED, "The card in the reader has been changed"},
    {VELNA_ERR_READERSET_CHANGED, "The readers have been released or the SDK has ended"},
    {VELNA_ERR_CARD_BAD_TYPE, "The card is not of the expected type"},
    {VELNA_ERR_CERT_NOISSUER, "No issuer is found for the certificate"},
    {VELNA_ERR_DOC_TYPE_UNKNOWN, "This document type is unknown"},
    {VELNA_ERR_FILE_TYPE_UNKNOWN, "This file type is unknown"},
};

}  // namespace

// Compares by value alone and does not alter the code first, so the caller must pass it exactly as
// the error constants define it.
const char* ErrorMessage(long code) {
    // The rows are in no numeric order, which rules out a binary search; an unknown code costs one
    // pass over the whole table.
    for (const tErrorMessage& entry : MESSAGES) {
        // The row's code is widened to long with its sign. For a row with code -2, a caller
        // passing -2 finds it, but one that went through an unsigned 32-bit type passes 4294967294
        // where long has 64 bits, and finds nothing.
        if (entry.code == code)
            return entry.message;
    }
    // Null instead of a general text lets the caller tell an unlisted code from VELNA_ERR_UNKNOWN,
    // which has a message of its own.
    return nullptr;
}

}  // namespace sdk
}  // namespace Velna
