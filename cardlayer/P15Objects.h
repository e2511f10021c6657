// The card's PIN, certificate and private-key descriptions as the card layer finds them in the card's
// PKCS#15 structures. Plain values: copied, compared field by field and passed by value. A lookup
// that finds nothing gives a record with bValid false, every number 0 and every string empty.
#ifndef JURN_CARDLAYER_P15OBJECTS_H
#define JURN_CARDLAYER_P15OBJECTS_H

#include <cstdint>
#include <string>

namespace Velna {

// How a PIN's digits go into a card command.
enum tPinEncoding {
    PIN_ENCODING_ASCII = 0,    // one character per byte, padded with the pad character
    PIN_ENCODING_BCD = 1,      // two digits per byte
    PIN_ENCODING_FORMAT2 = 2,  // ISO 9564 format-2 block
};

struct tPin {
    bool bValid = false;
    std::string csLabel;
    uint32_t ulObjectFlags = 0;
    uint32_t ulAuthID = 0;
    uint32_t ulUserConsent = 0;
    uint32_t ulID = 0;  // authentication PIN 1, signature PIN 2 on the national card
    uint32_t ulPinFlags = 0;
    uint32_t ulPinType = 0;  // 0 bcd, 1 ascii-numeric, 2 utf8, 3 half-nibble-bcd, 4 iso9564-1
    uint32_t ulMinLen = 0;
    uint32_t ulStoredLen = 0;
    uint32_t ulMaxLen = 0;
    uint32_t ulPinRef = 0;  // P2 of VERIFY and the other PIN commands
    unsigned char ucPadChar = 0;
    tPinEncoding encoding = PIN_ENCODING_ASCII;
    std::string csLastChange;
    std::string csPath;  // upper-case hexadecimal path of the directory that holds the PIN

    bool operator==(const tPin& o) const {
        return bValid == o.bValid && csLabel == o.csLabel && ulObjectFlags == o.ulObjectFlags &&
               ulAuthID == o.ulAuthID && ulUserConsent == o.ulUserConsent && ulID == o.ulID &&
               ulPinFlags == o.ulPinFlags && ulPinType == o.ulPinType && ulMinLen == o.ulMinLen &&
               ulStoredLen == o.ulStoredLen && ulMaxLen == o.ulMaxLen && ulPinRef == o.ulPinRef &&
               ucPadChar == o.ucPadChar && encoding == o.encoding && csLastChange == o.csLastChange &&
               csPath == o.csPath;
    }
    bool operator!=(const tPin& o) const { return !(*this == o); }
};

struct tCert {
    bool bValid = false;
    std::string csLabel;
    uint32_t ulObjectFlags = 0;
    uint32_t ulAuthID = 0;
    uint32_t ulUserConsent = 0;
    uint32_t ulID = 0;        // 0x45 authentication, 0x46 signature certificate on the national card
    bool bAuthority = false;  // a CA certificate
    bool bImplicitTrust = false;
    std::string csPath;  // upper-case hexadecimal path of the certificate file

    bool operator==(const tCert& o) const {
        return bValid == o.bValid && csLabel == o.csLabel && ulObjectFlags == o.ulObjectFlags &&
               ulAuthID == o.ulAuthID && ulUserConsent == o.ulUserConsent && ulID == o.ulID &&
               bAuthority == o.bAuthority && bImplicitTrust == o.bImplicitTrust && csPath == o.csPath;
    }
    bool operator!=(const tCert& o) const { return !(*this == o); }
};

struct tPrivKey {
    bool bValid = false;
    std::string csLabel;
    uint32_t ulObjectFlags = 0;
    uint32_t ulAuthID = 0;  // reference of the PIN that guards the key
    uint32_t ulUserConsent = 0;
    uint32_t ulID = 0;  // 0x45 authentication, 0x46 signature key on the national card
    uint32_t ulKeyUsageFlags = 0;
    uint32_t ulKeyAccessFlags = 0;
    uint32_t ulKeyRef = 0;  // the key's reference on the card (MSE:SET)
    std::string csPath;
    uint32_t ulKeyLenBytes = 0;  // modulus length in bytes
    bool bNative = false;

    bool operator==(const tPrivKey& o) const {
        return bValid == o.bValid && csLabel == o.csLabel && ulObjectFlags == o.ulObjectFlags &&
               ulAuthID == o.ulAuthID && ulUserConsent == o.ulUserConsent && ulID == o.ulID &&
               ulKeyUsageFlags == o.ulKeyUsageFlags && ulKeyAccessFlags == o.ulKeyAccessFlags &&
               ulKeyRef == o.ulKeyRef && csPath == o.csPath && ulKeyLenBytes == o.ulKeyLenBytes && bNative == o.bNative;
    }
    bool operator!=(const tPrivKey& o) const { return !(*this == o); }
};

}  // namespace Velna

#endif
