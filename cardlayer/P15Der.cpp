/*
 * Decodes DER elements in place: an item holds pointers into the caller's buffer, so that buffer
 * must outlive it. WholeOf turns a file into a cursor, NextIn or a wrapper around it decodes the
 * element at the cursor, and StepOver moves on; decoding alone never advances, so a loop that
 * leaves out StepOver reads the same element again. NextTlv reports failures as codes, which
 * RequireNext turns into exceptions and NextOrEnd partly into a quiet end. A decoded element can
 * itself serve as the cursor over its contents.
 */
#include "cardlayer/P15Der.h"

#include "common/MWException.h"
#include "common/eidErrors.h"

#include <cstring>

namespace Velna {

namespace {

const unsigned int kMaxTagBytes = 4;     // continuation bytes of a high tag number
const unsigned int kMaxLengthBytes = 4;  // bytes of a long-form length

int DecodePadding(const unsigned char* pData, unsigned long ulLen, tTlvItem& item) {
    unsigned long zeros = 0;
    // For 00 00 00 00 30 this stops at 30 with zeros = 2, giving a value length of 2 and a whole
    // length of 4, so the next decode starts at 30.
    while (2 + zeros < ulLen && pData[2 + zeros] == 0)
        ++zeros;
    item.ulTag = P15_TAG_PADDING;
    item.pElement = pData;
    item.pValue = pData + 2;
    item.ulValueLen = static_cast<uint32_t>(zeros);
    item.ulWholeLen = static_cast<uint32_t>(zeros + 2);
    return TLV_OK;
}

}  // namespace

int NextTlv(const unsigned char* pData, unsigned long ulLen, tTlvItem& item) {
    if (pData == nullptr || ulLen == 0)
        return TLV_OUT_OF_DATA;
    // Card files are at most a few kilobytes; larger runs are not PKCS#15 data (and would not fit
    // the 32-bit lengths of an item).
    if (ulLen > 0xFFFFFFFFUL)
        return TLV_VALUE_TRUNCATED;
    // Must come before the normal decoding, which would take 00 00 as an empty element and walk
    // through long padding two bytes at a time.
    if (ulLen >= 2 && pData[0] == 0 && pData[1] == 0)
        return DecodePadding(pData, ulLen, item);

    unsigned long pos = 0;
    const unsigned char first = pData[pos++];
    uint32_t number = first & 0x1F;
    if (number == 0x1F) {
        number = 0;
        for (unsigned int count = 0;; ++count) {
            // Four bytes of seven bits give at most 28 bits, so the tag number times 8 further
            // down still fits in 32 bits.
            if (count == kMaxTagBytes)
                return TLV_TAG_TOO_LONG;
            if (pos >= ulLen)
                return TLV_OUT_OF_DATA;
            const unsigned char b = pData[pos++];
            number = (number << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                break;
        }
    }

    if (pos >= ulLen)
        return TLV_OUT_OF_DATA;
    const unsigned char lengthByte = pData[pos++];
    unsigned long valueLen = lengthByte;
    if (lengthByte >= 0x80) {
        const unsigned int count = lengthByte & 0x7F;
        // 0x80 (indefinite length) has no place in DER.
        if (count == 0 || count > kMaxLengthBytes)
            return TLV_LENGTH_TOO_LONG;
        // pos never exceeds ulLen here, so the subtraction cannot wrap. The check covers all the
        // length bytes at once, and the loop below needs no bounds test.
        if (ulLen - pos < count)
            return TLV_OUT_OF_DATA;
        valueLen = 0;
        // The bytes 82 01 00 give count 2, and valueLen goes from 0 to 1 to 256.
        for (unsigned int i = 0; i < count; ++i)
            valueLen = (valueLen << 8) | pData[pos++];
    }
    if (valueLen > ulLen - pos)
        return TLV_VALUE_TRUNCATED;

    const uint32_t cls = first >> 6;
    const bool constructed = (first & 0x20) != 0;
    // A1 has number 1, the constructed bit and class 2: 1 * 8 + 4 + 2 = 14, which is
    // P15_TAG_CTX1_CONS.
    item.ulTag = number * 8 + (constructed ? 4 : 0) + cls;
    item.pElement = pData;
    item.pValue = pData + pos;
    item.ulValueLen = static_cast<uint32_t>(valueLen);
    item.ulWholeLen = static_cast<uint32_t>(pos + valueLen);
    return TLV_OK;
}

tTlvItem WholeOf(const CByteArray& oData) {
    tTlvItem cursor;
    cursor.pValue = oData.GetBytes();
    cursor.ulValueLen = static_cast<uint32_t>(oData.Size());
    cursor.pElement = cursor.pValue;
    cursor.ulWholeLen = cursor.ulValueLen;
    return cursor;
}

int NextIn(const tTlvItem& cursor, tTlvItem& element) { return NextTlv(cursor.pValue, cursor.ulValueLen, element); }

void StepOver(tTlvItem& cursor, const tTlvItem& element) {
    // Limiting the step keeps ulValueLen from wrapping below zero when the element is longer than
    // what the cursor has left.
    const uint32_t step = element.ulWholeLen < cursor.ulValueLen ? element.ulWholeLen : cursor.ulValueLen;
    cursor.pValue += step;
    cursor.ulValueLen -= step;
}

void ThrowAsn1Error(const char* file, long line) { throw CMWException(VELNA_WRONG_ASN1_FORMAT, file, line); }

tTlvItem RequireNext(const tTlvItem& cursor) {
    tTlvItem element;
    if (NextIn(cursor, element) != TLV_OK)
        P15_FORMAT_ERROR();
    return element;
}

tTlvItem RequireNext(const tTlvItem& cursor, uint32_t tag) {
    tTlvItem element = RequireNext(cursor);
    if (element.ulTag != tag)
        P15_FORMAT_ERROR();
    return element;
}

bool NextOrEnd(const tTlvItem& cursor, tTlvItem& element) {
    if (cursor.ulValueLen < 2)
        return false;
    const int rc = NextIn(cursor, element);
    if (rc == TLV_VALUE_TRUNCATED)
        P15_FORMAT_ERROR();
    // False stands for a plain end as well as for a header that does not decode, so callers cannot
    // tell the two apart.
    return rc == TLV_OK;
}

uint32_t BytesToInt(const unsigned char* pData, unsigned long ulLen, unsigned int maxBytes) {
    if (ulLen > maxBytes)
        P15_FORMAT_ERROR();
    uint32_t value = 0;
    // When 8 bytes are allowed, the leading ones are shifted out at the top: 01 00 00 00 05 gives
    // 5.
    for (unsigned long i = 0; i < ulLen; ++i)
        value = (value << 8) | pData[i];
    return value;
}

uint32_t BitStringToFlags(const unsigned char* pData, unsigned long ulLen) {
    uint32_t flags = 0;
    // Named bit 8k + i sits in bit (7 - i) of byte k after the unused-bits byte.
    for (unsigned long k = 0; k < 4 && k + 1 < ulLen; ++k) {
        const unsigned char b = pData[k + 1];
        for (unsigned int i = 0; i < 8; ++i) {
            // For the value 07 00 80, byte k = 1 has its top bit set, so i = 0 and flag bit 8 is
            // set, giving 256.
            if (b & (0x80u >> i))
                flags |= 1u << (8 * k + i);
        }
    }
    return flags;
}

std::string ValueToText(const tTlvItem& item) {
    // An item that was never filled has a null pointer, which memchr must not be given even for a
    // length of 0.
    if (item.pValue == nullptr)
        return std::string();
    const void* zero = std::memchr(item.pValue, 0, item.ulValueLen);
    const size_t len = zero ? static_cast<const unsigned char*>(zero) - item.pValue : item.ulValueLen;
    return std::string(reinterpret_cast<const char*>(item.pValue), len);
}

// Unlike ValueToText this keeps zero bytes, so 3F 00 becomes "3F00".
std::string ValueToHex(const tTlvItem& item) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * static_cast<size_t>(item.ulValueLen));
    for (uint32_t i = 0; i < item.ulValueLen; ++i) {
        text += digits[item.pValue[i] >> 4];
        text += digits[item.pValue[i] & 0x0F];
    }
    return text;
}

}  // namespace Velna
