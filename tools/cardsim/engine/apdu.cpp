/*
 * Splits a raw command into header, data and Le by comparing the body length with its first byte,
 * and appends the status word to response data, high byte first.
 */
#include "engine/apdu.h"

namespace cardsim {

std::optional<CommandApdu> CommandApdu::parse(const Bytes& raw) {
    if (raw.size() < 4)
        return std::nullopt;
    CommandApdu c;
    c.cla = raw[0];
    c.ins = raw[1];
    c.p1 = raw[2];
    c.p2 = raw[3];
    const std::size_t body = raw.size() - 4;
    if (body == 0)
        return c;  // case 1
    const std::size_t first = raw[4];
    if (body == 1) {  // case 2: Le only
        c.le = first == 0 ? 256 : first;
        return c;
    }
    if (first == 0)
        return std::nullopt;  // extended lengths are not supported
    // first is Lc here: 00 A4 00 00 02 3F 00 has a body of 3, Lc plus two data bytes; a fourth
    // byte would be Le.
    if (body == 1 + first) {  // case 3
        c.data.assign(raw.begin() + 5, raw.end());
        return c;
    }
    if (body == 2 + first) {  // case 4
        c.data.assign(raw.begin() + 5, raw.end() - 1);
        c.le = raw.back() == 0 ? 256 : raw.back();
        return c;
    }
    return std::nullopt;
}

Bytes Response::encode() const {
    Bytes out = data;
    out.push_back(static_cast<std::uint8_t>(sw >> 8));
    out.push_back(static_cast<std::uint8_t>(sw & 0xFF));
    return out;
}

}  // namespace cardsim
