// Feeds arbitrary bytes to both TLV parsers. Besides crashes and out-of-bounds reads (caught by the
// sanitizers), it checks that whatever ParseFileTLV accepts is written back by Extract in a form
// that parses to the same records.
#include "common/TLVBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Velna;

namespace {

std::vector<unsigned char> Encode(CTLVBuffer& buffer) {
    std::vector<unsigned char> out(buffer.GetLengthNeeded());
    out.resize(buffer.Extract(out.data(), out.size()));
    return out;
}

void TouchEveryValue(CTLVBuffer& buffer) {
    for (unsigned tag = 0; tag < 256; tag++) {
        CTLV* record = buffer.GetTagData(static_cast<unsigned char>(tag));
        if (record == nullptr)
            continue;
        std::vector<char> text(2 * record->GetLength() + 1);
        unsigned long size = text.size();
        buffer.FillBinaryStringData(static_cast<unsigned char>(tag), text.data(), &size);
        long number = 0;
        buffer.FillLongData(static_cast<unsigned char>(tag), &number);
        std::vector<unsigned char> bytes(record->GetLength() / 2 + 1);
        size = bytes.size();
        buffer.FillBinaryDataCheck(static_cast<unsigned char>(tag), bytes.data(), &size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTLVBuffer formA;
    formA.ParseTLV(data, size);
    TouchEveryValue(formA);

    CTLVBuffer formB;
    if (!formB.ParseFileTLV(data, size))
        return 0;
    TouchEveryValue(formB);
    std::vector<unsigned char> encoded = Encode(formB);
    if (encoded.empty())
        return 0;
    CTLVBuffer reparsed;
    if (!reparsed.ParseFileTLV(encoded.data(), encoded.size()) || Encode(reparsed) != encoded)
        std::abort();
    return 0;
}
