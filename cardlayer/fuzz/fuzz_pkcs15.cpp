// Feeds the same bytes to every PKCS#15 parser. A format error (CMWException) is the only way a
// parser may refuse its input; any other exception, a crash or a read past the bytes is a finding.
#include "cardlayer/P15Parser.h"
#include "common/MWException.h"

#include <cstddef>
#include <cstdint>

using namespace Velna;

namespace {

template <typename tParser>
void Try(tParser parse, const CByteArray& data) {
    try {
        parse(data);
    } catch (const CMWException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tTlvItem item;
    NextTlv(data, size, item);

    // An exactly sized copy, so that a read past the input is caught.
    const CByteArray bytes(data, static_cast<unsigned long>(size));
    Try(ParseEfDir, bytes);
    Try(ParseOdf, bytes);
    Try(ParseTokenInfo, bytes);
    Try(ParseAodf, bytes);
    Try(ParseCdf, bytes);
    Try(ParsePrkdf, bytes);
    return 0;
}
