// The PKCS#15 parsers: one function per file turns EF.DIR, the ODF, the TokenInfo, the AODF, the
// CDF and the PrKDF into the card layer's records, on the DER reader of P15Der.h. Only what the card
// layer uses is read; everything else is skipped.
//
// Card files are outside input: nothing here reads past the bytes it was given, and every format
// error raises CMWException with VELNA_WRONG_ASN1_FORMAT, so that nothing of that file's list is
// returned.
#ifndef JURN_CARDLAYER_P15PARSER_H
#define JURN_CARDLAYER_P15PARSER_H

#include "cardlayer/P15Der.h"
#include "cardlayer/P15Objects.h"
#include "common/ByteArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velna {

// The common object attributes of a PKCS#15 object; empty or 0 when absent.
struct tCommonObjAttr {
    std::string csLabel;
    uint32_t ulFlags = 0;
    uint32_t ulAuthID = 0;
    uint32_t ulUserConsent = 0;
};

// Reads the SEQUENCE that starts the object's value and moves the object's cursor past it.
tCommonObjAttr ParseCommonObjectAttributes(tTlvItem& object);
// A SEQUENCE whose first element is an OCTET STRING: that string as upper-case hexadecimal text.
std::string ParsePath(const tTlvItem& item);
// A SEQUENCE whose first element is a SEQUENCE: the value of that inner SEQUENCE's first element as
// hexadecimal text. Moves the item's cursor past the inner SEQUENCE.
std::string ParseNestedPath(tTlvItem& item);

// EF.DIR: the first application template.
struct tDirInfo {
    std::string csAppID;    // hexadecimal
    std::string csAppPath;  // hexadecimal
    std::string csAppLabel;
};

// The ODF: one path per directory file. Slot 0 holds the entry tagged [1] (PrKDF), slot 1 the
// entry tagged [0], slots 2 to 8 the entries tagged [2] to [8]; empty when absent.
struct tOdfInfo {
    static const unsigned int SLOT_COUNT = 9;
    std::string csPaths[SLOT_COUNT];

    // The slot of the entry tagged [n], n from 0 to 8.
    static unsigned int SlotOfTag(unsigned int n) { return n == 0 ? 1 : n == 1 ? 0 : n; }
    const std::string& PathOfTag(unsigned int n) const { return csPaths[SlotOfTag(n)]; }
};

struct tTokenInfo {
    uint32_t ulVersion = 0;
    std::string csSerial;
    std::string csLabel;
    std::string csManufacturer;
    uint32_t ulFlags = 0;
    uint32_t ulTag30 = 0;  // the value of the element [30], 0 when absent
    static const unsigned int RECORD_LENGTH_COUNT = 7;
    uint32_t ulRecordLengths[RECORD_LENGTH_COUNT] = {0, 0, 0, 0, 0, 0, 0};
    std::string csIssuer;
    std::string csHolder;
    std::string csLastUpdate;
};

// Only the first application template is read.
tDirInfo ParseEfDir(const CByteArray& oData);
// Ends quietly where fewer than 2 bytes remain or an element's header does not decode (padding
// after the last entry).
tOdfInfo ParseOdf(const CByteArray& oData);
tTokenInfo ParseTokenInfo(const CByteArray& oData);
// Zero bytes after the last object are padding. (Cutting them off before the parse could cut into
// an object whose last byte is 00, such as a path 3F00 at the end of the file.)
std::vector<tPin> ParseAodf(const CByteArray& oData);
// Zero-byte padding between and after the objects is skipped.
std::vector<tCert> ParseCdf(const CByteArray& oData);
// Ends quietly, with the keys so far, where fewer than 2 bytes remain or an element's header does
// not decode.
std::vector<tPrivKey> ParsePrkdf(const CByteArray& oData);

}  // namespace Velna

#endif
