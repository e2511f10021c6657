/*
 * Computes a CRC-32 byte by byte through a 256-entry table built at compile time.
 */
#include "cardlayer/Crc32.h"

#include <array>

namespace Velna {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = MakeTable();

}  // namespace

uint32_t Crc32(const unsigned char* data, size_t len) {
    uint32_t crc = 0xFFFFFFFFu;
    // Each table entry stands for eight single-bit steps, so one lookup consumes a whole byte.
    for (size_t i = 0; i < len; i++)
        crc = CRC_TABLE[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    // With len 0 the two complements cancel and the result is 0.
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace Velna
