/*
 * Walks the security object strictly in order and collects one hash per data group. parse() opens
 * the outer sequence with an ElementWalker and nests further walkers over the inner elements, each
 * confined to the content of its parent. Items point into the caller's bytes, which must therefore
 * stay in place during the walk; only the hashes are copied out. The helpers throw on the first
 * deviation, and the exception passes straight through parse().
 */
#include "applayer/identity/SODParser.h"

#include "common/MWException.h"

#include <algorithm>
#include <cstring>

namespace Velna {

namespace {

const unsigned long kMaxLength = 0xFFFFFFFFul;

// DER content of id-sha256, 2.16.840.1.101.3.4.2.1.
const unsigned char kSha256Oid[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};

// Walks the elements of one content, in order. A reader failure counts as an unexpected tag.
class ElementWalker {
public:
    ElementWalker(const unsigned char* data, uint32_t length) : m_data(data), m_left(length) {}
    explicit ElementWalker(const tAsn1Item& item) : ElementWalker(item.pValue, item.ulValueLen) {}

    bool atEnd() const { return m_left == 0; }

    tAsn1Item next() {
        tAsn1Item item;
        if (m_left == 0 || readAsn1Tlv(m_data, m_left, &item) != ASN1_OK)
            throw CMWException(VELNA_SOD_UNEXPECTED_ASN1_TAG, __FILE__, __LINE__);
        // The step never exceeds what is left, because the unsigned subtraction would wrap: 10
        // left minus 12 would give 4294967294 and send the walker past the end.
        const uint32_t step = std::min(item.ulWholeLen, m_left);
        m_data += step;
        m_left -= step;
        return item;
    }

    // The next element, which must carry the tag (and, for sequences, at least two content bytes).
    tAsn1Item next(uint32_t tag, uint32_t minLength = 0) {
        const tAsn1Item item = next();
        if (item.ulTag != tag || item.ulValueLen < minLength)
            throw CMWException(VELNA_SOD_UNEXPECTED_ASN1_TAG, __FILE__, __LINE__);
        return item;
    }

private:
    const unsigned char* m_data;
    uint32_t m_left;
};

// A wrong tag is reported by next() as an unexpected tag, while an INTEGER with no content or more
// than four bytes gets past it and fails in readAsn1Int() as a format error.
uint32_t readInteger(ElementWalker& walker) {
    const tAsn1Item item = walker.next(ASN1_TAG_INTEGER);
    return readAsn1Int(item.pValue, item.ulValueLen);
}

void expectValue(uint32_t value, uint32_t expected) {
    if (value != expected)
        throw CMWException(VELNA_SOD_UNEXPECTED_VALUE, __FILE__, __LINE__);
}

void readAlgorithm(const tAsn1Item& algorithmId) {
    ElementWalker walker(algorithmId);
    const tAsn1Item oid = walker.next();
    // The length is compared first, so memcmp never reads beyond a shorter OID.
    if (oid.ulTag != ASN1_TAG_OID || oid.ulValueLen != sizeof(kSha256Oid) ||
        std::memcmp(oid.pValue, kSha256Oid, sizeof(kSha256Oid)) != 0)
        throw CMWException(VELNA_SOD_UNEXPECTED_ALGO_OID, __FILE__, __LINE__);
    // The NULL parameters are required: if they are absent the walker is at its end, and next()
    // throws.
    walker.next(ASN1_TAG_NULL);
}

}  // namespace

// The card layer's DER reader serves here too; only its two codes for running past the end are one.
static_assert(int(TLV_TAG_TOO_LONG) == int(ASN1_TAG_TOO_LONG) &&
                  int(TLV_LENGTH_TOO_LONG) == int(ASN1_LENGTH_TOO_LONG) && int(TLV_OUT_OF_DATA) == int(ASN1_PAST_END) &&
                  uint32_t(P15_TAG_PADDING) == uint32_t(ASN1_TAG_FILLER),
              "the result codes and tag codes of both readers agree");
int readAsn1Tlv(const unsigned char* data, unsigned long length, tAsn1Item* item) {
    const int result = NextTlv(data, std::min(length, kMaxLength), *item);
    return result == TLV_VALUE_TRUNCATED ? ASN1_PAST_END : result;
}

uint32_t readAsn1Int(const unsigned char* content, unsigned long length) {
    if (length == 0 || length > 4)
        throw CMWException(VELNA_WRONG_ASN1_FORMAT, __FILE__, __LINE__);
    uint32_t value = 0;
    // Bytes 01 02 give (1 << 8) | 2 = 258. The top bit is not taken as a sign, so a single FF
    // gives 255, not -1.
    for (unsigned long i = 0; i < length; ++i)
        value = (value << 8) | content[i];
    return value;
}

SODParser::SODParser() : m_hashes(HASH_COUNT) {}

SODParser::~SODParser() {}

void SODParser::parse(const CByteArray& content) {
    // Old results go first and new ones are gathered in a local vector, so an exception halfway
    // leaves four empty entries rather than a mix of two objects.
    m_hashes.assign(HASH_COUNT, CByteArray());

    ElementWalker top(content.GetBytes(), content.Size());
    const tAsn1Item securityObject = top.next(ASN1_TAG_SEQUENCE, 2);

    ElementWalker fields(securityObject);
    expectValue(readInteger(fields), 0);
    readAlgorithm(fields.next(ASN1_TAG_SEQUENCE, 2));

    std::vector<CByteArray> hashes(HASH_COUNT);
    ElementWalker groups(fields.next(ASN1_TAG_SEQUENCE));
    for (uint32_t i = 0; !groups.atEnd(); ++i) {
        ElementWalker group(groups.next(ASN1_TAG_SEQUENCE, 2));
        // Read before the count is checked, so a malformed fifth group fails with a tag or format
        // error instead of the value error.
        const uint32_t number = readInteger(group);
        // The card has four data groups; a fifth is as unexpected as a gap in the numbering.
        if (i >= HASH_COUNT)
            throw CMWException(VELNA_SOD_UNEXPECTED_VALUE, __FILE__, __LINE__);
        // The index starts at 0 and the numbers at 1: groups 1, 3 fail at i = 1, where 2 is
        // expected. A list that stops early, such as 1, 2, passes.
        expectValue(number, i + 1);
        const tAsn1Item hash = group.next(ASN1_TAG_OCTET_STRING);
        hashes[i].Append(hash.pValue, hash.ulValueLen);
    }
    m_hashes.swap(hashes);
}

const std::vector<CByteArray>& SODParser::getHashes() const { return m_hashes; }

}  // namespace Velna
