/*
 * Converts between bytes and hexadecimal text, pairing digits high half first; nibble reports a
 * bad digit as -1 and fromHex turns that into an exception.
 */
#include "engine/bytes.h"

#include <stdexcept>

namespace cardsim {

namespace {
int nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

Bytes fromHex(std::string_view hex) {
    Bytes out;
    out.reserve(hex.size() / 2);
    // Holds the first digit of a pair, or -1 between pairs. Blanks leave it alone, so they may
    // even split a byte: "4 F" gives 4F. A digit still held at the end means an odd count.
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        int value = nibble(c);
        if (value < 0)
            throw std::invalid_argument("not a hexadecimal digit: '" + std::string(1, c) + "'");
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    return out;
}

std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

}  // namespace cardsim
