// Feeds the bytes to the security object's DER reader and parser. A CMWException is the only way the
// parser may refuse its input; a crash, a read past the bytes or a reader result that points outside
// them is a finding.
#include "applayer/identity/SODParser.h"
#include "common/MWException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Velna;

namespace {

// Walks every element the reader finds, into constructed ones, checking that each lies inside its data.
void walk(const unsigned char* data, unsigned long length, int depth) {
    while (length > 0 && depth < 64) {
        tAsn1Item item;
        if (readAsn1Tlv(data, length, &item) != ASN1_OK)
            return;
        if (item.pElement != data || item.ulWholeLen == 0 || item.ulWholeLen > length || item.pValue < data ||
            item.pValue + item.ulValueLen != data + item.ulWholeLen)
            std::abort();
        if (item.ulTag & 4)
            walk(item.pValue, item.ulValueLen, depth + 1);
        data += item.ulWholeLen;
        length -= item.ulWholeLen;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the input is caught.
    const CByteArray bytes(data, static_cast<unsigned long>(size));
    walk(bytes.GetBytes(), bytes.Size(), 0);
    try {
        SODParser parser;
        parser.parse(bytes);
        if (parser.getHashes().size() != SODParser::HASH_COUNT)
            std::abort();
    } catch (const CMWException&) {
    }
    return 0;
}
