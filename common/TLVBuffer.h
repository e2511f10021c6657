// CTLVBuffer: at most one tagged value per one-byte tag, kept in ascending tag order, with two byte
// encodings (records back to back: tag, length, value):
//  - encoding A, only read (ParseTLV): the length is one byte, extended while the byte just added
//    is 0xFF (FF 2D is 300, FF 00 is 255, FF FF 01 is 511);
//  - encoding B, read by ParseFileTLV and written by Extract: the length in base-128 groups, most
//    significant first, the high bit set on every group but the last (81 48 is 200), at most
//    four groups.
// Tag 0 is only allowed in the first record; encoding B requires it there.
#ifndef JURN_COMMON_TLVBUFFER_H
#define JURN_COMMON_TLVBUFFER_H

#include "common/TLV.h"

#include <map>
#include <memory>

namespace Velna {

class CTLVBuffer {
public:
    CTLVBuffer();
    CTLVBuffer(const CTLVBuffer&) = delete;
    CTLVBuffer& operator=(const CTLVBuffer&) = delete;
    virtual ~CTLVBuffer();

    // Both replace the content (unless the input is null or empty). On failure the records read
    // before the bad one stay. ParseTLV returns 1 or 0.
    int ParseTLV(const unsigned char* data, unsigned long length);
    bool ParseFileTLV(const unsigned char* data, unsigned long length);

    // The record of a tag, or null; the buffer keeps ownership.
    CTLV* GetTagData(unsigned char tag);
    // Null data changes nothing; an existing tag gets its value replaced.
    void SetTagData(unsigned char tag, const unsigned char* data, unsigned long length);

    // Size of the encoding-B form of all records.
    unsigned long GetLengthNeeded();
    // Writes all records in encoding B; the number of bytes written, or 0 (nothing written) when
    // out is null, size is too small or there are no records.
    unsigned long Extract(unsigned char* out, unsigned long size);

    // Typed copies of a value. A missing tag (or a null out) leaves the outputs as they are,
    // except for FillBinaryDataCheck, which then sets *size to 0 and returns false.
    // The bytes, without terminator, when they fit in *size; *size becomes their length.
    void FillASCIIData(unsigned char tag, char* out, unsigned long* size);
    void FillUTF8Data(unsigned char tag, char* out, unsigned long* size);
    // Upper-case hexadecimal text with a terminating zero when *size > its length; *size becomes
    // the text length, or 0 when it did not fit.
    void FillBinaryStringData(unsigned char tag, char* out, unsigned long* size);
    // The value read as a decimal number (leading blanks and a sign allowed, as atol).
    void FillLongData(unsigned char tag, long* out);
    // The bytes when they fit (*size becomes their length); otherwise *size becomes 0.
    void FillBinaryData(unsigned char tag, unsigned char* out, unsigned long* size);
    // The bytes when they fit (true); otherwise the first *size of them (false).
    bool FillBinaryDataCheck(unsigned char tag, unsigned char* out, unsigned long* size);

private:
    void StoreRecord(unsigned char tag, const unsigned char* data, unsigned long length);
    void FillRawData(unsigned char tag, char* out, unsigned long* size);

    std::map<unsigned char, std::unique_ptr<CTLV>> m_records;
};

}  // namespace Velna

#endif
