// How the reader puts keypad digits into a command, and how DEVICENAME configures a reader.
#include <gtest/gtest.h>

#include "driver/pinpad.h"
#include "driver/reader_config.h"

namespace cardsim {
namespace {

TEST(PinpadFormat, InsertsDigitsAsTheFormatSays) {
    const struct {
        const char* what;
        // The values are, in order: type, position in bytes, position, right-justified, length
        // bits, block bytes, length position in bytes, length position, fewest and most digits.
        PinFormat format;
        unsigned offset;
        const char* digits;
        const char* apdu;
        // In the length byte case, 12345 gives 05 at byte 0 and 12 34 5F FF in the 4-byte block
        // from byte 1. Binary writes one byte per digit, so 0909 becomes 00 09 00 09.
        const char* result;
    } cases[] = {
        {"ASCII, left",
         {PinFormat::Type::Ascii, false, 0, false, 0, 8, false, 0, 4, 8},
         0,
         "1234",
         "0020008108FFFFFFFFFFFFFFFF",
         "002000810831323334FFFFFFFF"},
        {"ASCII, right",
         {PinFormat::Type::Ascii, false, 0, true, 0, 8, false, 0, 4, 8},
         0,
         "1234",
         "0020008108FFFFFFFFFFFFFFFF",
         "0020008108FFFFFFFF31323334"},
        {"BCD, bytes, position 1, length byte",
         {PinFormat::Type::Bcd, true, 1, false, 8, 4, true, 0, 4, 8},
         0,
         "12345",
         "0020008105FFFFFFFFFF",
         "00200081050512345FFF"},
        {"format 2",
         {PinFormat::Type::Bcd, true, 1, false, 4, 7, false, 4, 4, 12},
         0,
         "1234",
         "002000810820FFFFFFFFFFFFFF",
         "0020008108241234FFFFFFFFFF"},
        {"binary",
         {PinFormat::Type::Binary, true, 0, false, 0, 0, false, 0, 4, 4},
         0,
         "0909",
         "0020008104FFFFFFFF",
         "002000810400090009"},
        {"ASCII at offset 8",
         {PinFormat::Type::Ascii, false, 0, false, 0, 8, false, 0, 4, 8},
         8,
         "5678",
         "0024008110FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "0024008110FFFFFFFFFFFFFFFF35363738FFFFFFFF"},
    };
    for (const auto& c : cases) {
        Bytes apdu = fromHex(c.apdu);
        // insertPin changes the command in place, so each case starts from a fresh template.
        ASSERT_TRUE(insertPin(apdu, c.format, c.offset, c.digits)) << c.what;
        EXPECT_EQ(toHex(apdu), c.result) << c.what;
    }
    Bytes apdu = fromHex("0020008104FFFFFFFF");
    // Five ASCII digits need five bytes and the command has four. The format allows up to eight
    // digits, so the space alone is the reason for the refusal.
    EXPECT_FALSE(insertPin(apdu, {PinFormat::Type::Ascii, false, 0, false, 0, 0, false, 0, 4, 8}, 0, "12345"))
        << "digits that run past the command";
}

TEST(PinpadFormat, ReadsTheStructureFields) {
    // The first argument selects the modify layout: 20 bytes of fields, then the length 15 00 00
    // 00, which is 21 and matches the 5 header and 16 data bytes of the APDU.
    std::optional<PinOperation> op = parsePinOperation(true, fromHex("1E0089470400080C04030203090400010200000015000000"
                                                                     "0024008110"
                                                                     "20FFFFFFFFFFFFFF20FFFFFFFFFFFFFF"));
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->modify);
    EXPECT_EQ(op->timeoutSeconds, 0x1EU);
    EXPECT_EQ(op->format.type, PinFormat::Type::Bcd);
    // Format byte 89 is 1 0001 0 01 in bits: units of bytes, position 1, left-justified, BCD.
    EXPECT_TRUE(op->format.positionInBytes);
    EXPECT_EQ(op->format.position, 1U);
    // The high half of 47 is the length's size in bits, the low half the block size in bytes.
    EXPECT_EQ(op->format.lengthBits, 4U);
    EXPECT_EQ(op->format.blockBytes, 7U);
    EXPECT_EQ(op->format.lengthPosition, 4U);
    EXPECT_EQ(op->offsetOld, 0U);
    EXPECT_EQ(op->offsetNew, 8U);
    // The maximum comes first in the structure: 0C 04 is at most 12 and at least 4 digits.
    EXPECT_EQ(op->format.maxDigits, 12U);
    EXPECT_EQ(op->format.minDigits, 4U);
    // Both questions come from the confirmation byte 03, one bit each.
    EXPECT_TRUE(op->askCurrent);
    EXPECT_TRUE(op->askConfirmation);
    EXPECT_EQ(op->apdu.size(), 21U);
}

TEST(ReaderConfig, ComesFromTheDeviceName) {
    // The control socket's path comes first, then key=value options, each after a colon.
    ReaderConfig c = parseDeviceName("/tmp/b/reader-01.sock:pinpad=gempc");
    EXPECT_EQ(c.controlPath, "/tmp/b/reader-01.sock");
    EXPECT_EQ(c.pinpad, PinpadKind::GemPc);
    EXPECT_EQ(parseDeviceName("/tmp/b/r.sock").pinpad, PinpadKind::None);
    EXPECT_EQ(parseDeviceName("/tmp/b/r.sock").cardImage, "");
    c = parseDeviceName("/tmp/b/r.sock:card=/tmp/cards/a.json:pinpad=direct");
    EXPECT_EQ(c.cardImage, "/tmp/cards/a.json");
    EXPECT_EQ(c.pinpad, PinpadKind::Direct);
    // In order: no path, a relative path, an unknown pinpad kind, an unknown key, an empty card
    // path and a relative one.
    for (const char* bad : {"", "relative.sock", "/tmp/r.sock:pinpad=laser", "/tmp/r.sock:colour=red",
                            "/tmp/r.sock:card=", "/tmp/r.sock:card=cards/a.json"})
        EXPECT_THROW(parseDeviceName(bad), std::invalid_argument) << bad;
    // Names and kinds must convert both ways, so a new kind needs an entry in both functions and
    // in this list.
    for (PinpadKind k : {PinpadKind::None, PinpadKind::Direct, PinpadKind::StartFinish, PinpadKind::Malformed,
                         PinpadKind::UnknownTag, PinpadKind::GemPc, PinpadKind::Acr83})
        EXPECT_EQ(parsePinpadKind(pinpadKindName(k)), k);
}

}  // namespace
}  // namespace cardsim
