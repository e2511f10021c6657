// The card layer's small DER reader for the PKCS#15 files of a card: NextTlv decodes the header of
// one element, a few helpers turn primitive values into numbers, flags and texts.
//
// An element is only ever handed out when its whole value lies inside the bytes it was decoded
// from, and elements inside a value are decoded against that value alone, so a reader built on
// these functions cannot run past its input.
#ifndef JURN_CARDLAYER_P15DER_H
#define JURN_CARDLAYER_P15DER_H

#include "common/ByteArray.h"

#include <cstdint>
#include <string>

namespace Velna {

// Every element is known by one number: tag number x 8, + 4 when constructed, + the class
// (0 universal, 1 application, 2 context-specific, 3 private). The codes the parsers compare:
enum : uint32_t {
    P15_TAG_PADDING = 0,             // a run of zero bytes (see NextTlv)
    P15_TAG_CTX0_PRIM = 2,           // 80
    P15_TAG_CTX0_CONS = 6,           // A0
    P15_TAG_BOOLEAN = 8,             // 01
    P15_TAG_CTX1_PRIM = 10,          // 81
    P15_TAG_APP1_CONS = 13,          // 61, the application template of EF.DIR
    P15_TAG_CTX1_CONS = 14,          // A1
    P15_TAG_INTEGER = 16,            // 02
    P15_TAG_BIT_STRING = 24,         // 03
    P15_TAG_CTX3_PRIM = 26,          // 83
    P15_TAG_CTX3_CONS = 30,          // A3
    P15_TAG_OCTET_STRING = 32,       // 04
    P15_TAG_CTX4_PRIM = 34,          // 84
    P15_TAG_CTX5_PRIM = 42,          // 85
    P15_TAG_CTX8_CONS = 70,          // A8
    P15_TAG_ENUMERATED = 80,         // 0A
    P15_TAG_UTF8_STRING = 96,        // 0C
    P15_TAG_APP15_PRIM = 121,        // 4F, application identifier
    P15_TAG_APP16_PRIM = 129,        // 50, application label
    P15_TAG_SEQUENCE = 132,          // 30
    P15_TAG_APP17_PRIM = 137,        // 51, application path
    P15_TAG_GENERALIZED_TIME = 192,  // 18
    P15_TAG_CTX30_PRIM = 242,        // 9E
};

inline bool P15IsContext(uint32_t tag) { return (tag & 3) == 2; }
inline bool P15IsConstructed(uint32_t tag) { return (tag & 4) != 0; }
inline uint32_t P15TagNumber(uint32_t tag) { return tag >> 3; }

// What NextTlv answers.
enum : int {
    TLV_OK = 0,
    TLV_TAG_TOO_LONG = -2,     // a tag number of more than four continuation bytes
    TLV_LENGTH_TOO_LONG = -3,  // a length of more than four bytes, or the indefinite form
    TLV_OUT_OF_DATA = -4,      // the bytes end inside the header
    TLV_VALUE_TRUNCATED = -5,  // the value runs past the end of the bytes
};

// One decoded element. Parsers that read an element's contents step by step move pValue forward
// and shrink ulValueLen, so an item also serves as the cursor over what is left of its value.
struct tTlvItem {
    uint32_t ulTag = 0;
    const unsigned char* pValue = nullptr;
    uint32_t ulValueLen = 0;
    const unsigned char* pElement = nullptr;
    uint32_t ulWholeLen = 0;  // header and value
};

// Decodes the element at the start of the bytes. Two zero bytes start a padding element that also
// takes in every further zero byte (value length: that count, whole length: the count + 2).
// Returns TLV_OK or one of the negative codes above; the item is filled only on TLV_OK.
int NextTlv(const unsigned char* pData, unsigned long ulLen, tTlvItem& item);

// A cursor over all of a file's bytes.
tTlvItem WholeOf(const CByteArray& oData);
// NextTlv on what is left of the cursor's value.
int NextIn(const tTlvItem& cursor, tTlvItem& element);
// Moves the cursor past an element decoded from it (never by more than is left).
void StepOver(tTlvItem& cursor, const tTlvItem& element);

// Raises CMWException(VELNA_WRONG_ASN1_FORMAT) with the caller's source position.
[[noreturn]] void ThrowAsn1Error(const char* file, long line);
#define P15_FORMAT_ERROR() ::Velna::ThrowAsn1Error(__FILE__, __LINE__)

// The next element of the cursor, which must decode (and carry the tag, when one is given).
tTlvItem RequireNext(const tTlvItem& cursor);
tTlvItem RequireNext(const tTlvItem& cursor, uint32_t tag);
// For runs that may end in padding or stray bytes: false where fewer than 2 bytes remain or the
// next header does not decode; an element whose value runs past the end is still a format error.
bool NextOrEnd(const tTlvItem& cursor, tTlvItem& element);

// A big-endian unsigned number of at most maxBytes bytes (4 or 8; an 8-byte number keeps its low 32
// bits); a longer value raises VELNA_WRONG_ASN1_FORMAT. An empty value gives 0.
const unsigned int P15_INT4 = 4;
const unsigned int P15_INT8 = 8;
uint32_t BytesToInt(const unsigned char* pData, unsigned long ulLen, unsigned int maxBytes = P15_INT4);
inline uint32_t ValueToInt(const tTlvItem& item, unsigned int maxBytes = P15_INT4) {
    return BytesToInt(item.pValue, item.ulValueLen, maxBytes);
}

// A BIT STRING value as flags: named bit n of the string is bit n of the result. The first byte
// (the count of unused bits) is skipped; named bits beyond 31 are dropped. An empty value gives 0.
uint32_t BitStringToFlags(const unsigned char* pData, unsigned long ulLen);

// A text value: its bytes up to the first zero byte or the end of the value.
std::string ValueToText(const tTlvItem& item);
// A value as upper-case hexadecimal text.
std::string ValueToHex(const tTlvItem& item);

}  // namespace Velna

#endif
