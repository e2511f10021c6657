/*
 * Turns PIN digits into the fixed-length block that command data carries, and such a block back
 * into digits, in one of three encodings. encode and decode each spell out the layouts, so a
 * change to one layout has to be made in both. check does not decode: it encodes the stored value,
 * compares whole blocks and then updates the tries counter, which lives in the same spec as the
 * value.
 */
#include "engine/pin_object.h"

namespace cardsim {

namespace {

// An empty string passes, so it is decode's length check that turns down an all-pad block when
// minLength is above 0.
bool isDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Packs digits two to a byte, high nibble first, filling the rest of `block` from `at` on with
// the fill nibble.
void packBcd(Bytes& block, std::size_t at, const std::string& digits, std::uint8_t fill) {
    for (std::size_t n = 0; at * 2 + n < block.size() * 2; ++n) {
        std::uint8_t nib = n < digits.size() ? static_cast<std::uint8_t>(digits[n] - '0') : fill;
        std::uint8_t& b = block[at + n / 2];
        // Each pass replaces one nibble and keeps the other: digits 123 with fill F from byte 0
        // give 12 3F, then FF to the end.
        b = n % 2 == 0 ? static_cast<std::uint8_t>((b & 0x0F) | nib << 4) : static_cast<std::uint8_t>((b & 0xF0) | nib);
    }
}

// Reads BCD digits from `at` on until the fill nibble; everything after it must be fill.
std::optional<std::string> unpackBcd(const Bytes& block, std::size_t at, std::uint8_t fill) {
    std::string digits;
    bool ended = false;
    for (std::size_t n = at * 2; n < block.size() * 2; ++n) {
        std::uint8_t nib = n % 2 == 0 ? block[n / 2] >> 4 : block[n / 2] & 0x0F;
        // After the first fill nibble no digit may follow: with fill F, 12 3F FF reads as 123, but
        // 12 F3 is refused.
        if (ended) {
            if (nib != fill)
                return std::nullopt;
        } else if (nib == fill) {
            ended = true;
        } else if (nib > 9) {
            return std::nullopt;
        } else {
            digits.push_back(static_cast<char>('0' + nib));
        }
    }
    return digits;
}

}  // namespace

PinObject::PinObject(PinSpec spec) : spec_(std::move(spec)) {}

Bytes PinObject::encode(const std::string& digits) const {
    Bytes block(spec_.storedLength, spec_.pad);
    switch (spec_.encoding) {
    case PinEncoding::Ascii:
        for (std::size_t i = 0; i < digits.size() && i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(digits[i]);
        break;
    case PinEncoding::Bcd:
        packBcd(block, 0, digits, spec_.pad & 0x0F);
        break;
    case PinEncoding::Format2:
        // The low nibble holds the digit count: 1234 in an 8-byte block gives 24 12 34 FF FF FF FF
        // FF.
        block[0] = static_cast<std::uint8_t>(0x20 | (digits.size() & 0x0F));
        packBcd(block, 1, digits, 0x0F);
        break;
    }
    return block;
}

std::optional<std::string> PinObject::decode(const Bytes& block) const {
    if (block.size() != spec_.storedLength)
        return std::nullopt;
    std::optional<std::string> digits;
    switch (spec_.encoding) {
    case PinEncoding::Ascii: {
        std::string s;
        std::size_t i = 0;
        while (i < block.size() && block[i] != spec_.pad)
            s.push_back(static_cast<char>(block[i++]));
        for (; i < block.size(); ++i)
            if (block[i] != spec_.pad)
                return std::nullopt;
        if (!isDigits(s))
            return std::nullopt;
        digits = s;
        break;
    }
    case PinEncoding::Bcd:
        digits = unpackBcd(block, 0, spec_.pad & 0x0F);
        break;
    case PinEncoding::Format2:
        if (block[0] >> 4 != 2)
            return std::nullopt;
        digits = unpackBcd(block, 1, 0x0F);
        if (digits && digits->size() != (block[0] & 0x0FU))
            return std::nullopt;
        break;
    }
    if (!digits || digits->size() < spec_.minLength || digits->size() > spec_.maxLength)
        return std::nullopt;
    return digits;
}

bool PinObject::check(const Bytes& block) {
    // A block of the wrong length or with bad padding also differs here, so it costs a try just
    // like a wrong PIN.
    if (block == encode(spec_.value)) {
        resetCounter();
        return true;
    }
    if (spec_.triesLeft > 0)
        --spec_.triesLeft;
    return false;
}

void PinObject::setValue(const std::string& digits) {
    spec_.value = digits;
    resetCounter();
}

}  // namespace cardsim
