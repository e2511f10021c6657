// The LDS security object inside the card's document security object: a small DER reader of its own
// and the parser that hands back the hash of each data group. The parser takes one structure only
// (version 0, SHA-256, data groups 1, 2, 3, 4 in that order) and throws a CMWException of the
// security-object group for anything else. Every length is checked against the bytes that hold it.
#ifndef JURN_APPLAYER_SODPARSER_H
#define JURN_APPLAYER_SODPARSER_H

#include "cardlayer/P15Der.h"
#include "common/ByteArray.h"

#include <cstdint>
#include <vector>

namespace Velna {

// Tag codes of readAsn1Tlv: tag number * 8 + 4 when constructed + class.
enum tAsn1TagCode : uint32_t {
    ASN1_TAG_FILLER = 0,
    ASN1_TAG_INTEGER = 16,
    ASN1_TAG_OCTET_STRING = 32,
    ASN1_TAG_NULL = 40,
    ASN1_TAG_OID = 48,
    ASN1_TAG_SEQUENCE = 132,
};

// Result codes of readAsn1Tlv.
enum tAsn1Result {
    ASN1_OK = 0,
    ASN1_TAG_TOO_LONG = -2,     // a high tag number needing more than four continuation bytes
    ASN1_LENGTH_TOO_LONG = -3,  // a long-form length of more than four bytes (or the indefinite form)
    ASN1_PAST_END = -4,         // the header, or the content it announces, runs past the data
};

// Tag code, content, content length, the element's first byte and its total length (header plus
// content): the card layer's record of one element.
using tAsn1Item = tTlvItem;

// Reads the header of the element at the start of data. Two 0x00 bytes start a filler run: tag 0,
// content = the further 0x00 bytes up to the first other byte or the end. Data of 4 GiB or more is
// read as 4 GiB - 1 bytes long. On failure item is left unchanged.
int readAsn1Tlv(const unsigned char* data, unsigned long length, tAsn1Item* item);

// The content of an INTEGER of one to four bytes as a big-endian unsigned value;
// VELNA_WRONG_ASN1_FORMAT for longer or empty content.
uint32_t readAsn1Int(const unsigned char* content, unsigned long length);

class SODParser {
public:
    static constexpr int HASH_COUNT = 4;

    SODParser();
    virtual ~SODParser();
    SODParser(const SODParser&) = delete;
    SODParser& operator=(const SODParser&) = delete;

    // Reads the LDS security object (the encapsulated content of the signed data). On success the
    // hash of data group n is getHashes()[n - 1]; groups the object does not list stay empty. On
    // failure the hashes are left empty and the exception carries the reason:
    // VELNA_SOD_UNEXPECTED_ASN1_TAG, VELNA_SOD_UNEXPECTED_VALUE (version, data group numbers, more
    // than four groups), VELNA_SOD_UNEXPECTED_ALGO_OID, VELNA_WRONG_ASN1_FORMAT (an integer over
    // four bytes).
    void parse(const CByteArray& content);

    // Always HASH_COUNT entries; valid until the parser goes.
    const std::vector<CByteArray>& getHashes() const;

private:
    std::vector<CByteArray> m_hashes;
};

}  // namespace Velna

#endif
