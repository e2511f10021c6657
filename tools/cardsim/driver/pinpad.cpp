/*
 * Describes what PIN pad a reader announces and turns a PIN request from a program into an APDU
 * with the digits in place. One table per kind feeds both the announced list and the lookup of
 * incoming control codes, so the two cannot disagree. A request is first parsed and checked
 * against its longest allowed PIN; insertPin later writes the digits that were really entered,
 * using the same field arithmetic. Positions are counted in bits from the start of the APDU, whose
 * data begins after five header bytes. Nothing here keeps state between calls.
 */
#include "driver/pinpad.h"

#include <vector>

namespace cardsim {

namespace {

struct Feature {
    std::uint8_t tag;
    std::uint32_t code;
};

// The single source for featureList and featureOf. Malformed has the entries of Direct, as only
// its encoding differs; the unknown tag comes first, so a program has to step over it to find the
// real features.
std::vector<Feature> features(PinpadKind kind) {
    const Feature verifyDirect{kVerifyDirect, genericCode(kVerifyDirect)};
    const Feature modifyDirect{kModifyDirect, genericCode(kModifyDirect)};
    switch (kind) {
    case PinpadKind::None:
        return {};
    case PinpadKind::Direct:
    case PinpadKind::Malformed:
        return {verifyDirect, modifyDirect};
    case PinpadKind::StartFinish:
        return {{kVerifyStart, genericCode(kVerifyStart)},
                {kVerifyFinish, genericCode(kVerifyFinish)},
                {kModifyStart, genericCode(kModifyStart)},
                {kModifyFinish, genericCode(kModifyFinish)}};
    case PinpadKind::UnknownTag:
        return {{kUnknownTag, genericCode(kUnknownTag)}, verifyDirect, modifyDirect};
    case PinpadKind::GemPc:
        return {{kVerifyDirect, kGemPcVerify}, {kModifyDirect, kGemPcModify}};
    case PinpadKind::Acr83:
        return {{kVerifyDirect, kAcr83Verify}, {kModifyDirect, kAcr83Modify}};
    }
    return {};
}

// Writes `bits` bits of `value`, most significant first, at bit position `at` (bit 0 is the most
// significant bit of byte 0).
void writeBits(Bytes& out, std::size_t at, unsigned value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
        const std::size_t pos = at + i;
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (pos % 8));
        if (value >> (bits - 1 - i) & 1U)
            out[pos / 8] |= mask;
        else
            out[pos / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

// BCD packs two digits into a byte; binary and ASCII digits take a whole byte each.
unsigned digitBits(const PinFormat& f) { return f.type == PinFormat::Type::Bcd ? 4 : 8; }

struct Field {
    std::size_t start;   // first bit of the PIN field
    std::size_t length;  // its size in bits
};

// Without a block size the field is as long as the largest PIN: 8 BCD digits give 32 bits. With
// offset 0, position 1 in bytes and a 7-byte block, it starts at bit 40 + 8 = 48 and is 56 bits
// long.
Field pinField(const PinFormat& f, unsigned blockOffset) {
    const std::size_t blockStart = (5 + std::size_t{blockOffset}) * 8;
    const std::size_t start = blockStart + f.position * (f.positionInBytes ? 8U : 1U);
    const std::size_t length = f.blockBytes ? f.blockBytes * 8U : f.maxDigits * digitBits(f);
    return {start, length};
}

// True when a PIN of the largest allowed length, and its length field, fit into the APDU.
bool fits(const Bytes& apdu, const PinFormat& f, unsigned blockOffset) {
    const std::size_t total = apdu.size() * 8;
    Field field = pinField(f, blockOffset);
    if (f.maxDigits * digitBits(f) > field.length || field.start + field.length > total)
        return false;
    if (f.lengthBits) {
        const std::size_t at = (5 + std::size_t{blockOffset}) * 8 + f.lengthPosition * (f.lengthInBytes ? 8U : 1U);
        if (f.lengthBits > 8 || at + f.lengthBits > total)
            return false;
    }
    return true;
}

// The caller makes sure that four bytes exist at `at`. Widening each byte before the shift keeps
// the top one from being shifted into the sign bit of an int.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

}  // namespace

// Each entry takes six bytes: the tag, the length 4 and the code with its high byte first.
// VERIFY_PIN_DIRECT on a generic reader gives 06 04 42 00 0D B2.
Bytes featureList(PinpadKind kind) {
    Bytes out;
    for (const Feature& f : features(kind)) {
        out.push_back(f.tag);
        out.push_back(4);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(f.code >> shift));
    }
    if (kind == PinpadKind::Malformed)
        out.push_back(0x00);  // a stray byte: no longer a list of entries
    return out;
}

std::optional<FeatureTag> featureOf(PinpadKind kind, std::uint32_t code) {
    // The unknown tag is announced but never selected, so its control code is refused like one
    // that was not announced.
    for (const Feature& f : features(kind))
        if (f.code == code && f.tag != kUnknownTag)
            return static_cast<FeatureTag>(f.tag);
    return std::nullopt;
}

// Reads the fixed header by byte offset: 19 bytes for verify and 24 for modify, each ending in the
// 32-bit length of the APDU that follows. The size is checked first, so the fixed offsets below
// stay inside the structure.
std::optional<PinOperation> parsePinOperation(bool modify, const Bytes& s) {
    const std::size_t header = modify ? 24 : 19;
    if (s.size() < header)
        return std::nullopt;
    PinOperation op;
    op.modify = modify;
    op.timeoutSeconds = s[0];
    PinFormat& f = op.format;
    const std::uint8_t formatString = s[2];
    // 3 is no PinFormat::Type; it must be refused before the cast, which relies on the enum's
    // order Binary, Bcd, Ascii. As an example, 0x89 means BCD, left-justified, at position 1
    // counted in bytes.
    if ((formatString & 0x03) == 0x03)
        return std::nullopt;
    f.type = static_cast<PinFormat::Type>(formatString & 0x03);
    f.positionInBytes = formatString & 0x80;
    f.position = (formatString >> 3) & 0x0F;
    f.rightJustified = formatString & 0x04;
    // The high half is the width of the length field in bits, the low half the block size in
    // bytes: 0x47 gives 4 bits and 7 bytes.
    f.lengthBits = s[3] >> 4;
    f.blockBytes = s[3] & 0x0F;
    f.lengthInBytes = s[4] & 0x10;
    f.lengthPosition = s[4] & 0x0F;
    // In the modify structure two offset bytes come first and push the digit limits from 5 to 7.
    // The maximum comes before the minimum.
    const std::size_t digits = modify ? 7 : 5;
    f.maxDigits = s[digits];
    f.minDigits = s[digits + 1];
    if (f.maxDigits == 0 || f.minDigits > f.maxDigits || f.maxDigits > 16)
        return std::nullopt;
    if (modify) {
        op.offsetOld = s[5];
        op.offsetNew = s[6];
        if (s[9] > 0x03)
            return std::nullopt;
        op.askCurrent = s[9] & 0x02;
        op.askConfirmation = s[9] & 0x01;
    }
    if (le32(s, header - 4) != s.size() - header)
        return std::nullopt;
    op.apdu.assign(s.begin() + static_cast<std::ptrdiff_t>(header), s.end());
    const Bytes& apdu = op.apdu;
    // Four header bytes, Lc and at least one data byte.
    if (apdu.size() < 6)
        return std::nullopt;
    const std::size_t lc = apdu[4];
    // Lc must leave no trailing byte, or exactly one for Le: Lc 8 goes with 13 or 14 bytes. An
    // extended-length APDU has 0 in this place and is refused.
    if (lc == 0 || (lc != apdu.size() - 5 && lc != apdu.size() - 6))
        return std::nullopt;
    if (!fits(apdu, f, op.offsetNew))
        return std::nullopt;
    // The old offset counts only when the current PIN is asked for; otherwise its value is
    // ignored.
    if (op.askCurrent && !fits(apdu, f, op.offsetOld))
        return std::nullopt;
    return op;
}

// Expects decimal digits. With BCD, the PIN at bit 8 and a 4-bit length at bit 4, "1234" turns the
// block 20 FF FF FF into 24 12 34 FF. A false result may come after digits were written, so
// callers pass a copy they can discard.
bool insertPin(Bytes& apdu, const PinFormat& f, unsigned blockOffset, const std::string& digits) {
    const unsigned bits = digitBits(f);
    Field field = pinField(f, blockOffset);
    if (digits.size() * bits > field.length || field.start + field.length > apdu.size() * 8)
        return false;
    // Right-justified digits end at the field's last bit: four ASCII digits in a 64-bit field from
    // bit 40 start at bit 72. The rest of the field keeps the filler of the APDU.
    std::size_t at = f.rightJustified ? field.start + field.length - digits.size() * bits : field.start;
    for (char c : digits) {
        const unsigned d = static_cast<unsigned>(c - '0');
        writeBits(apdu, at, f.type == PinFormat::Type::Ascii ? 0x30 + d : d, bits);
        at += bits;
    }
    if (f.lengthBits) {
        const std::size_t lengthAt =
            (5 + std::size_t{blockOffset}) * 8 + f.lengthPosition * (f.lengthInBytes ? 8U : 1U);
        if (lengthAt + f.lengthBits > apdu.size() * 8)
            return false;
        writeBits(apdu, lengthAt, static_cast<unsigned>(digits.size()), f.lengthBits);
    }
    return true;
}

}  // namespace cardsim
