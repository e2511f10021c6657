/*
 * Finds where the DER certificate ends from its own outer header, then encodes just that part. The
 * length is settled before any encoding, so a bad header ends in an exception and no text.
 */
#include "CertificateCut.h"

#include "Codec.h"
#include "PluginLog.h"

#include "eidErrors.h"
#include "eidlib.h"

#include <cstdint>

namespace jurn_plugin {

bool DerSequenceLength(const unsigned char* bytes, size_t size, size_t& length) {
    const unsigned char SEQUENCE = 0x30;
    if (bytes == nullptr || size < 2 || bytes[0] != SEQUENCE)
        return false;
    size_t header = 2;
    uint64_t content = bytes[1];
    if (bytes[1] & 0x80) {
        // Long form; 0x80 alone is the indefinite form, which DER forbids.
        const size_t lengthBytes = bytes[1] & 0x7F;
        if (lengthBytes == 0 || lengthBytes > 4 || size < 2 + lengthBytes)
            return false;
        // Big-endian length bytes: 30 82 03 10 gives content 0x0310 = 784 and header 4, so length
        // becomes 788.
        content = 0;
        for (size_t i = 0; i < lengthBytes; i++)
            content = (content << 8) | bytes[2 + i];
        header += lengthBytes;
    }
    // The checks above keep header within size, so this subtraction cannot wrap, whereas header +
    // content could where size_t has 32 bits.
    if (content > size - header)
        return false;
    length = header + static_cast<size_t>(content);
    return true;
}

std::string CertificateText(const unsigned char* bytes, size_t size) {
    size_t length = 0;
    if (!DerSequenceLength(bytes, size, length)) {
        PLUGIN_LOG(ERROR, "The certificate's DER length does not fit its %zu bytes", size);
        throw Velna::QUARN_Exception(VELNA_ERR_CARD);
    }
    PLUGIN_LOG(DEBUG, "Truncating certificate to length of %d bytes", static_cast<int>(length));
    return Base64Encode(bytes, length);
}

}  // namespace jurn_plugin
