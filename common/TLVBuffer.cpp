/*
 * Parses tagged values from two byte encodings into a map of owned records, writes them back in
 * encoding B and copies single values out in typed form. Both parsers walk the input record by
 * record, take the length through ReadLengthA or ReadLengthB and store through StoreRecord; the
 * Fill methods look the tag up with GetTagData. Where a Fill method takes *size, it is read as the
 * room in out and may then be overwritten, so it has to be set again before each call.
 */
#include "common/TLVBuffer.h"

#include "common/Util.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Velna {

namespace {

constexpr unsigned char kLengthContinues = 0xFF;  // encoding A
constexpr unsigned char kMoreGroups = 0x80;       // encoding B
constexpr unsigned char kGroupBits = 0x7F;
constexpr unsigned kMaxLengthGroups = 4;  // lengths below 2^28

// Base-128 groups needed for a length, one even for zero: 200 shifts to 1, then to 0, which gives
// two.
unsigned LengthGroups(unsigned long length) {
    unsigned groups = 1;
    while (length >>= 7)
        groups++;
    return groups;
}

// Reads an encoding-A length starting at pos; pos ends on the first value byte. False when the
// length runs past the end of the input or cannot fit in what is left of it.
bool ReadLengthA(const unsigned char* data, unsigned long size, unsigned long& pos, unsigned long& length) {
    length = 0;
    unsigned char byte;
    do {
        if (pos >= size)
            return false;
        byte = data[pos++];
        length += byte;
        if (length > size)  // can never fit; also keeps the sum from growing without bound
            return false;
    } while (byte == kLengthContinues);
    return true;
}

// Reads an encoding-B length starting at pos; pos ends on the first value byte.
bool ReadLengthB(const unsigned char* data, unsigned long size, unsigned long& pos, unsigned long& length) {
    length = 0;
    // Each round shifts in seven more bits: 82 2C gives 2, then 2 * 128 + 44 = 300. Four groups
    // make 28 bits, so the shift loses nothing; a fourth byte with its high bit still set ends in
    // false.
    for (unsigned groups = 1; groups <= kMaxLengthGroups; groups++) {
        if (pos >= size)
            return false;
        unsigned char byte = data[pos++];
        length = (length << 7) | (byte & kGroupBits);
        if (!(byte & kMoreGroups))
            return true;
    }
    return false;
}

}  // namespace

CTLVBuffer::CTLVBuffer() = default;

CTLVBuffer::~CTLVBuffer() = default;

void CTLVBuffer::StoreRecord(unsigned char tag, const unsigned char* data, unsigned long length) {
    // A repeated tag destroys the earlier record, so the last one wins and pointers to the earlier
    // one dangle.
    m_records[tag] = std::make_unique<CTLV>(tag, data, length);
}

int CTLVBuffer::ParseTLV(const unsigned char* data, unsigned long length) {
    if (data == nullptr || length == 0)
        return 0;
    m_records.clear();
    unsigned long pos = 0;
    // A record takes at least two bytes, tag and length, so a single byte left at the end is not
    // read. The subtraction cannot wrap, as length is at least 1 here.
    while (pos < length - 1) {
        unsigned char tag = data[pos];
        // Even an empty record fills two bytes, so pos >= 2 means a record after the first.
        if (tag == 0 && pos >= 2)
            return 0;
        unsigned long valuePos = pos + 1;
        unsigned long valueLength;
        // ReadLengthA checks the length against the whole input only; here it must fit in the
        // bytes after the length field. On success valuePos is at most length, so the subtraction
        // cannot wrap.
        if (!ReadLengthA(data, length, valuePos, valueLength) || valueLength > length - valuePos)
            return 0;
        StoreRecord(tag, data + valuePos, valueLength);
        pos = valuePos + valueLength;
    }
    return 1;
}

bool CTLVBuffer::ParseFileTLV(const unsigned char* data, unsigned long length) {
    if (data == nullptr || length == 0)
        return false;
    m_records.clear();
    unsigned long pos = 0;
    while (pos < length - 1) {
        unsigned char tag = data[pos];
        // A wrong first tag fails only after the map has been cleared, so the earlier records are
        // gone by then.
        if ((pos == 0 && tag != 0) || (tag == 0 && pos >= 2))
            return false;
        unsigned long valuePos = pos + 1;
        unsigned long valueLength;
        if (!ReadLengthB(data, length, valuePos, valueLength) || valueLength > length - valuePos)
            return false;
        StoreRecord(tag, data + valuePos, valueLength);
        pos = valuePos + valueLength;
    }
    return true;
}

CTLV* CTLVBuffer::GetTagData(unsigned char tag) {
    auto it = m_records.find(tag);
    return it == m_records.end() ? nullptr : it->second.get();
}

void CTLVBuffer::SetTagData(unsigned char tag, const unsigned char* data, unsigned long length) {
    if (data == nullptr)
        return;
    if (CTLV* record = GetTagData(tag))
        record->ReplaceData(data, length);
    else
        StoreRecord(tag, data, length);
}

unsigned long CTLVBuffer::GetLengthNeeded() {
    unsigned long total = 0;
    for (const auto& entry : m_records) {
        unsigned long length = entry.second->GetLength();
        total += 1 + LengthGroups(length) + length;
    }
    return total;
}

unsigned long CTLVBuffer::Extract(unsigned char* out, unsigned long size) {
    if (out == nullptr || m_records.empty())
        return 0;
    // Encoding into a local array first leaves out untouched until the total is known to fit.
    CByteArray encoded;
    // The map runs in ascending tag order, so a tag 0 record comes first, where ParseFileTLV
    // requires it.
    for (const auto& entry : m_records) {
        CTLV& record = *entry.second;
        unsigned long length = record.GetLength();
        unsigned groups = LengthGroups(length);
        if (groups > kMaxLengthGroups)
            continue;  // no reader could take it back
        encoded.Append(record.GetTag());
        // For a length of 300, g = 1 gives 2 | 0x80 = 82 and g = 0 gives 2C.
        for (unsigned g = groups; g-- > 0;) {
            unsigned char group = static_cast<unsigned char>((length >> (7 * g)) & kGroupBits);
            encoded.Append(static_cast<unsigned char>(g > 0 ? group | kMoreGroups : group));
        }
        encoded.Append(record.GetData(), length);
    }
    unsigned long total = encoded.Size();
    if (total == 0 || total > size)
        return 0;
    std::memcpy(out, encoded.GetBytes(), total);
    return total;
}

void CTLVBuffer::FillRawData(unsigned char tag, char* out, unsigned long* size) {
    CTLV* record = GetTagData(tag);
    if (record == nullptr || out == nullptr || size == nullptr)
        return;
    unsigned long length = record->GetLength();
    // Too little room leaves *size as it was, unlike FillBinaryData, which sets it to 0.
    if (*size < length)
        return;
    if (length > 0)
        std::memcpy(out, record->GetData(), length);
    *size = length;
}

void CTLVBuffer::FillASCIIData(unsigned char tag, char* out, unsigned long* size) { FillRawData(tag, out, size); }

void CTLVBuffer::FillUTF8Data(unsigned char tag, char* out, unsigned long* size) { FillRawData(tag, out, size); }

void CTLVBuffer::FillBinaryStringData(unsigned char tag, char* out, unsigned long* size) {
    CTLV* record = GetTagData(tag);
    if (record == nullptr || out == nullptr || size == nullptr)
        return;
    std::unique_ptr<char[]> hex(bin2AsciiHex(record->GetData(), record->GetLength()));
    unsigned long hexLength = 2 * record->GetLength();
    // The terminating zero needs room too: 3 bytes make 6 digits, so *size must be at least 7.
    if (*size <= hexLength) {
        *size = 0;
        return;
    }
    std::memcpy(out, hex.get(), hexLength + 1);
    *size = hexLength;
}

// Parsing stops at the first character that is no digit, so "12 34" gives 12. An empty value gives
// 0, and a number out of range gives LONG_MAX or LONG_MIN.
void CTLVBuffer::FillLongData(unsigned char tag, long* out) {
    CTLV* record = GetTagData(tag);
    if (record == nullptr || out == nullptr)
        return;
    // A copy, so that the number ends with the value and never runs on into whatever follows it.
    const char* bytes = reinterpret_cast<const char*>(record->GetData());
    std::string text = record->GetLength() == 0 ? std::string() : std::string(bytes, record->GetLength());
    *out = std::strtol(text.c_str(), nullptr, 10);
}

void CTLVBuffer::FillBinaryData(unsigned char tag, unsigned char* out, unsigned long* size) {
    CTLV* record = GetTagData(tag);
    if (record == nullptr || out == nullptr || size == nullptr)
        return;
    unsigned long length = record->GetLength();
    if (*size < length) {
        *size = 0;
        return;
    }
    if (length > 0)
        std::memcpy(out, record->GetData(), length);
    *size = length;
}

bool CTLVBuffer::FillBinaryDataCheck(unsigned char tag, unsigned char* out, unsigned long* size) {
    if (size == nullptr)
        return false;
    CTLV* record = GetTagData(tag);
    if (record == nullptr || out == nullptr) {
        *size = 0;
        return false;
    }
    unsigned long length = record->GetLength();
    // With a 6-byte value and *size 4, the first 4 bytes are copied, *size stays 4 and the result
    // is false.
    bool fits = *size >= length;
    unsigned long copied = fits ? length : *size;
    if (copied > 0)
        std::memcpy(out, record->GetData(), copied);
    if (fits)
        *size = length;
    return fits;
}

}  // namespace Velna
