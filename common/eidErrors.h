// Error codes of the middleware. Every failure inside the libraries carries one of these values:
// 0xE1D0 in the upper 16 bits, a group in the next 8 bits and a number in the low 8 bits. The values
// are part of the public interfaces (the SDK and the bindings map and publish every one of them), so
// they never change and unused ones stay in the set.
//
// Codes are signed 32-bit values: 0xE1D00100 reads back as -506461952.
#ifndef JURN_COMMON_EIDERRORS_H
#define JURN_COMMON_EIDERRORS_H

#include <stdint.h>

#ifdef __cplusplus
namespace Velna {
typedef int32_t tErrorCode;
}
#endif

#define VELNA_ERROR_CODE(value) ((int32_t)(value))

#define VELNA_OK 0  // no error

// Parameters (0xE1D001xx)
#define VELNA_ERR_PARAM_BAD \
    VELNA_ERROR_CODE(0xE1D00100u)  // a parameter has a value that is not allowed; also an unreadable settings value and
                                   // hashing misuse
#define VELNA_ERR_PARAM_RANGE VELNA_ERROR_CODE(0xE1D00101u)    // an index, offset or length outside the allowed range
#define VELNA_ERR_BAD_PATH VELNA_ERROR_CODE(0xE1D00102u)       // a malformed card file path
#define VELNA_ERR_ALGO_BAD VELNA_ERROR_CODE(0xE1D00103u)       // unknown or unsupported algorithm
#define VELNA_ERR_PIN_OPERATION VELNA_ERROR_CODE(0xE1D00104u)  // unknown or unsupported PIN operation
#define VELNA_ERR_PIN_FORMAT VELNA_ERROR_CODE(0xE1D00105u)  // a PIN value the card does not accept (characters, length)
#define VELNA_ERR_BAD_USAGE VELNA_ERROR_CODE(0xE1D00106u)   // an operation called on an object in the wrong state

// Card, reader, PIN, files and system (0xE1D002xx)
#define VELNA_ERR_CARD VELNA_ERROR_CODE(0xE1D00200u)               // generic card error
#define VELNA_ERR_NOT_AUTHENTICATED VELNA_ERROR_CODE(0xE1D00201u)  // the card requires a PIN first
#define VELNA_ERR_NOT_SUPPORTED VELNA_ERROR_CODE(0xE1D00202u)      // the card or reader does not support the command
#define VELNA_ERR_PIN_BAD VELNA_ERROR_CODE(0xE1D00203u)            // wrong PIN
#define VELNA_ERR_PIN_BLOCKED VELNA_ERROR_CODE(0xE1D00204u)        // PIN blocked
#define VELNA_ERR_NO_CARD VELNA_ERROR_CODE(0xE1D00205u)            // no card in the reader, or the card was removed
#define VELNA_ERR_BAD_P1P2 VELNA_ERROR_CODE(0xE1D00206u)           // wrong P1/P2 parameters in a card command
#define VELNA_ERR_CMD_NOT_ALLOWED VELNA_ERROR_CODE(0xE1D00207u)    // command not allowed by the card
#define VELNA_ERR_FILE_NOT_FOUND VELNA_ERROR_CODE(0xE1D00208u)     // card file not found
#define VELNA_ERR_APPLET_VERSION_NOT_FOUND \
    VELNA_ERROR_CODE(0xE1D00209u)                               // the applet version could not be read from the card
#define VELNA_ERR_CARD_COMM VELNA_ERROR_CODE(0xE1D0020Au)       // communication error with the card
#define VELNA_ERR_NO_READER VELNA_ERROR_CODE(0xE1D0020Bu)       // no reader found
#define VELNA_ERR_PINPAD VELNA_ERROR_CODE(0xE1D0020Cu)          // the PIN-pad reader reported an error
#define VELNA_ERR_CANT_CONNECT VELNA_ERROR_CODE(0xE1D0020Du)    // a card is present but no connection can be made
#define VELNA_ERR_CARD_RESET VELNA_ERROR_CODE(0xE1D0020Eu)      // the card connection was reset
#define VELNA_ERR_CARD_SHARING VELNA_ERROR_CODE(0xE1D0020Fu)    // the card is held by another connection
#define VELNA_ERR_NOT_TRANSACTED VELNA_ERROR_CODE(0xE1D00210u)  // end of a transaction that was not begun
#define VELNA_ERR_LIMIT VELNA_ERROR_CODE(0xE1D00211u)    // an internal limit was reached (for example the ninth reader)
#define VELNA_ERR_CHECK VELNA_ERROR_CODE(0xE1D00212u)    // an internal consistency check failed
#define VELNA_ERR_UNKNOWN VELNA_ERROR_CODE(0xE1D00213u)  // unknown error
#define VELNA_PINPAD_ERR VELNA_ERROR_CODE(0xE1D00214u)   // the PIN-pad reader returned an unexpected value
#define VELNA_CANT_LOAD_LIB VELNA_ERROR_CODE(0xE1D00215u)      // a dynamic library could not be loaded
#define VELNA_ERR_MEMORY VELNA_ERROR_CODE(0xE1D00216u)         // memory allocation failed
#define VELNA_ERR_DELETE_CACHE VELNA_ERROR_CODE(0xE1D00217u)   // a cache file could not be deleted
#define VELNA_CONF VELNA_ERROR_CODE(0xE1D00218u)               // the settings store could not be opened or written
#define VELNA_CACHE_TAMPERED VELNA_ERROR_CODE(0xE1D00219u)     // a cached card file failed its integrity check
#define VELNA_ERR_PIN_CANCEL VELNA_ERROR_CODE(0xE1D0021Au)     // the user cancelled the PIN dialog
#define VELNA_ERR_TIMEOUT VELNA_ERROR_CODE(0xE1D0021Bu)        // PIN-pad time-out
#define VELNA_NEW_PINS_DIFFER VELNA_ERROR_CODE(0xE1D0021Cu)    // the two entries of a new PIN differ
#define VELNA_WRONG_PIN_FORMAT VELNA_ERROR_CODE(0xE1D0021Du)   // a PIN of wrong length or format was entered
#define VELNA_WRONG_ASN1_FORMAT VELNA_ERROR_CODE(0xE1D0021Eu)  // expected elements missing in parsed ASN.1 data
#define VELNA_XERCES_INIT_ERROR VELNA_ERROR_CODE(0xE1D0021Fu)  // the XML library could not be initialised
#define VELNA_FILE_NOT_OPENED \
    VELNA_ERROR_CODE(0xE1D00220u)  // a file could not be opened (also a log line written without an open log file)
#define VELNA_PERMISSION_DENIED VELNA_ERROR_CODE(0xE1D00221u)      // access to a path was denied
#define VELNA_INVALID_PATH VELNA_ERROR_CODE(0xE1D00222u)           // a path is invalid
#define VELNA_TOO_MANY_OPENED_FILES VELNA_ERROR_CODE(0xE1D00223u)  // too many open files
#define VELNA_ERR_LOGGER_APPLEAVING \
    VELNA_ERROR_CODE(0xE1D00224u)  // the logger was used after its destruction at process exit
#define VELNA_ERR_CARDTYPE_UNKNOWN VELNA_ERROR_CODE(0xE1D00225u)  // card type not recognised
#define VELNA_ERR_RELEASE_NEEDED VELNA_ERROR_CODE(0xE1D00226u)    // SDK objects were not released before closing
#define VELNA_ERR_BAD_TRANSACTION \
    VELNA_ERROR_CODE(0xE1D00227u)                            // a resource protected by a lock or transaction is in use
#define VELNA_ERR_CERT_NOCRL VELNA_ERROR_CODE(0xE1D00228u)   // the certificate names no CRL
#define VELNA_ERR_CERT_NOOCSP VELNA_ERROR_CODE(0xE1D00229u)  // the certificate names no OCSP responder
#define VELNA_ERR_CERT_NOROOT VELNA_ERROR_CODE(0xE1D0022Au)  // no root certificate found for a store or certificate
#define VELNA_ERR_USER_MUST_ANSWER \
    VELNA_ERROR_CODE(0xE1D0022Bu)  // the user has not yet allowed or refused the reading of the card

// Security object (SOD) (0xE1D01Cxx)
#define VELNA_SOD_UNEXPECTED_VALUE VELNA_ERROR_CODE(0xE1D01C01u)     // security object: unexpected value
#define VELNA_SOD_UNEXPECTED_ASN1_TAG VELNA_ERROR_CODE(0xE1D01C02u)  // security object: unexpected ASN.1 tag
#define VELNA_SOD_UNEXPECTED_ALGO_OID VELNA_ERROR_CODE(0xE1D01C03u)  // security object: unexpected algorithm identifier
#define VELNA_SOD_ERR_HASH_NO_MATCH_ID \
    VELNA_ERROR_CODE(0xE1D01C04u)  // identity data does not match its hash in the security object
#define VELNA_SOD_ERR_HASH_NO_MATCH_ADDRESS VELNA_ERROR_CODE(0xE1D01C05u)     // address data does not match its hash
#define VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE VELNA_ERROR_CODE(0xE1D01C06u)     // photo does not match its hash
#define VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY VELNA_ERROR_CODE(0xE1D01C07u)  // public key does not match its hash
#define VELNA_SOD_ERR_VERIFY_SOD_SIGN VELNA_ERROR_CODE(0xE1D01C08u)  // the security object's signature does not verify
#define VELNA_SOD_ERR_SIGNER_NO_ISSUER \
    VELNA_ERROR_CODE(0xE1D01C09u)  // no certificate in the certificates folder issued the security object's signer
// The security object's errors, first to last: the SDK raises each of them as QUARN_ExSOD and the
// bindings as JURN_ExSOD, all three through this one test. A code added to the group goes last.
#define VELNA_SOD_FIRST VELNA_SOD_UNEXPECTED_VALUE
#define VELNA_SOD_LAST VELNA_SOD_ERR_SIGNER_NO_ISSUER
// The test reads the code's 32 bits, whatever integer type holds them (a signed code, or its bits as
// a wider positive value), and evaluates its argument once: the distance from the first code, as
// unsigned 32-bit values, is within the group's size for the group's codes only.
#define VELNA_IS_SOD_ERROR(code) \
    ((uint32_t)((uint32_t)(code) - (uint32_t)VELNA_SOD_FIRST) <= (uint32_t)(VELNA_SOD_LAST - VELNA_SOD_FIRST))

// TLS connection (0xE1D01Dxx)
#define VELNA_TLS_CONNECTION_ERROR VELNA_ERROR_CODE(0xE1D01D01u)    // TLS connection: connection failed
#define VELNA_TLS_PROTOCOL_ERROR VELNA_ERROR_CODE(0xE1D01D02u)      // TLS connection: protocol error
#define VELNA_TLS_CERTIFICATE_ERROR VELNA_ERROR_CODE(0xE1D01D03u)   // TLS connection: server certificate not verified
#define VELNA_TLS_UNKNOWN_ERROR VELNA_ERROR_CODE(0xE1D01D04u)       // TLS connection: other error
#define VELNA_TLS_PROXY_UNSUPPORTED VELNA_ERROR_CODE(0xE1D01D05u)   // TLS connection: proxy not supported
#define VELNA_TLS_PROXY_AUTH_FAILED VELNA_ERROR_CODE(0xE1D01D06u)   // TLS connection: proxy authentication failed
#define VELNA_TLS_CONNECTION_TIMEOUT VELNA_ERROR_CODE(0xE1D01D07u)  // TLS connection: time-out

// Time-stamp and PDF (0xE1D01Exx)
#define VELNA_TIMESTAMP_ERROR VELNA_ERROR_CODE(0xE1D01E01u)    // the time-stamp could not be obtained during signing
#define VELNA_PDF_INVALID_ERROR VELNA_ERROR_CODE(0xE1D01E05u)  // invalid PDF document
#define VELNA_PDF_UNSUPPORTED_ERROR VELNA_ERROR_CODE(0xE1D01E06u)  // PDF document not supported
#define VELNA_PDF_INVALID_PAGE_ERROR \
    VELNA_ERROR_CODE(0xE1D01E07u)  // the page chosen for a visible signature does not exist
#define VELNA_PDF_SEAL_DOES_NOT_FIT \
    VELNA_ERROR_CODE(0xE1D01E08u)  // the page is smaller than the visible signature's seal
#define VELNA_PDF_OUTPUT_REPLACES_INPUT \
    VELNA_ERROR_CODE(0xE1D01E09u)  // a signed copy of a batch would replace a file of the same batch

// Card-verifiable certificates (0xE1D01Fxx)
#define VELNA_ERR_CVC_GENERIC_ERROR VELNA_ERROR_CODE(0xE1D01F01u)      // card-verifiable certificate operation failed
#define VELNA_ERR_CVC_PERMISSION_DENIED VELNA_ERROR_CODE(0xE1D01F02u)  // card-verifiable certificate: permission denied
#define VELNA_ERR_CVC_PATH_NOT_FOUND VELNA_ERROR_CODE(0xE1D01F03u)     // card-verifiable certificate: file not found

// SDK objects that can no longer serve (0xE1D020xx): the codes of the SDK's exceptions that no
// internal error carries.
#define VELNA_ERR_CARD_CHANGED VELNA_ERROR_CODE(0xE1D02001u)       // another card is in the reader
#define VELNA_ERR_READERSET_CHANGED VELNA_ERROR_CODE(0xE1D02002u)  // the readers were released, or the SDK ended
#define VELNA_ERR_CARD_BAD_TYPE VELNA_ERROR_CODE(0xE1D02003u)      // the card is not of the kind asked for
#define VELNA_ERR_CERT_NOISSUER VELNA_ERROR_CODE(0xE1D02004u)      // no issuer is known for the certificate
#define VELNA_ERR_DOC_TYPE_UNKNOWN VELNA_ERROR_CODE(0xE1D02005u)   // unknown document type
#define VELNA_ERR_FILE_TYPE_UNKNOWN VELNA_ERROR_CODE(0xE1D02006u)  // unknown file type

// Compatibility codes of the card's activation: a wrong activation code with tries left, and one
// with none left. Published unchanged by the SDK and the bindings.
#define COMPAT_ERR_PIN_CODE_BLOCKED VELNA_ERROR_CODE(-1212)
#define COMPAT_ERR_PIN_CODE_INCORRECT VELNA_ERROR_CODE(-1214)

#endif
