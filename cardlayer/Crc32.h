// CRC-32 of ISO-HDLC (IEEE 802.3, zlib's crc32): reflected polynomial 0xEDB88320, initial value and
// final complement 0xFFFFFFFF. The checksum of the card-file cache's disk files.
#ifndef JURN_CARDLAYER_CRC32_H
#define JURN_CARDLAYER_CRC32_H

#include <cstddef>
#include <cstdint>

namespace Velna {

uint32_t Crc32(const unsigned char* data, size_t len);

}  // namespace Velna

#endif
