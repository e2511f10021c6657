// The PKI card's PIN blocks and command headers, which need no card. (Commands, PIN flows and the
// PIN pads are tested through pcscd.)
#include "cardlayer/Context.h"
#include "cardlayer/tests/P15TestErrors.h"
#include "cardlayer/tests/P15TestFiles.h"
#include "cardlayer/tests/TestPkiCard.h"

#include <gtest/gtest.h>

using namespace Velna;
using namespace Velna::p15test;

namespace {

// The defaults give a PIN of 4 to 8 digits in an 8-byte block padded with FF. The reference 0x81
// comes back as the last byte in the header test. Zero for both limits means that the digits are
// not counted against any.
tPin PinOf(tPinEncoding encoding, unsigned long minLen = 4, unsigned long maxLen = 8, unsigned long stored = 8) {
    tPin pin;
    pin.bValid = true;
    pin.ulID = 1;
    pin.ulPinRef = 0x81;
    pin.ulMinLen = minLen;
    pin.ulMaxLen = maxLen;
    pin.ulStoredLen = stored;
    pin.ucPadChar = 0xFF;
    pin.encoding = encoding;
    return pin;
}

class PkiCardBlocks : public ::testing::Test {
protected:
    // Declared before the card, which is given its address: members are built in this order and
    // destroyed in the reverse one.
    CContext context;
    CTestPkiCard card{0, PCSC_PROTOCOL_T0, &context};
};

struct tBlockCase {
    const char* name;
    tPin pin;
    const char* value;
    bool placeholder, rightAlign;
    const char* expected;  // hex, or null for VELNA_ERR_PIN_FORMAT
};

TEST_F(PkiCardBlocks, PinBlocksOfEveryEncoding) {
    tPin padZero = PinOf(PIN_ENCODING_ASCII);
    padZero.ucPadChar = 0x00;
    // Seven digits pass here although the stored length is 6, and give a block of seven bytes: the
    // stored length pads a short value but does not cut a long one.
    tPin noLimits = PinOf(PIN_ENCODING_ASCII, 0, 0, 6);
    // Lengths from a hostile card: a block must still fit one command.
    tPin hugeStored = PinOf(PIN_ENCODING_ASCII, 0, 0, 0xFFFFFFFF);
    tPin hugeBcd = PinOf(PIN_ENCODING_BCD, 0, 0, 0xFFFFFFFF);
    // One digit more than a one-byte Lc can state. The table keeps a bare pointer into this
    // string, so it must live until the loop ends.
    const std::string digits256(256, '7');
    // An ASCII digit takes a byte, a BCD digit half a byte, so 12345 ends in 5F. Format 2 starts
    // with a byte made of 2 and the digit count: 13579 becomes 25 13 57 9F, then FF up to eight
    // bytes. A placeholder may be empty or below the minimum, as 123 is in the merged part, but
    // its characters must still be digits.
    const tBlockCase cases[] = {
        {"ascii", PinOf(PIN_ENCODING_ASCII), "1234", false, false, "31323334FFFFFFFF"},
        {"ascii right-aligned", PinOf(PIN_ENCODING_ASCII), "1234", false, true, "FFFFFFFF31323334"},
        {"ascii full", PinOf(PIN_ENCODING_ASCII), "12345678", false, false, "3132333435363738"},
        {"ascii pad 00", padZero, "12345", false, false, "3132333435000000"},
        {"ascii placeholder", PinOf(PIN_ENCODING_ASCII), "", true, false, "FFFFFFFFFFFFFFFF"},
        {"ascii merged part", PinOf(PIN_ENCODING_ASCII), "123", true, true, "FFFFFFFFFF313233"},
        {"ascii longer than stored", noLimits, "1234567", false, true, "31323334353637"},
        {"bcd", PinOf(PIN_ENCODING_BCD), "1234", false, false, "1234FFFFFFFFFFFF"},
        {"bcd odd", PinOf(PIN_ENCODING_BCD), "12345", false, false, "12345FFFFFFFFFFF"},
        {"bcd placeholder", PinOf(PIN_ENCODING_BCD), "", true, false, "FFFFFFFFFFFFFFFF"},
        {"format 2", PinOf(PIN_ENCODING_FORMAT2), "1234", false, false, "241234FFFFFFFFFF"},
        {"format 2 odd", PinOf(PIN_ENCODING_FORMAT2), "13579", false, false, "2513579FFFFFFFFF"},
        {"format 2 placeholder", PinOf(PIN_ENCODING_FORMAT2), "", true, false, "20FFFFFFFFFFFFFF"},
        {"too short", PinOf(PIN_ENCODING_ASCII), "123", false, false, nullptr},
        {"too long", PinOf(PIN_ENCODING_ASCII), "123456789", false, false, nullptr},
        {"empty but not a placeholder", PinOf(PIN_ENCODING_ASCII), "", false, false, nullptr},
        {"a letter", PinOf(PIN_ENCODING_ASCII), "12a4", false, false, nullptr},
        {"a letter in a merged part", PinOf(PIN_ENCODING_ASCII), "1a", true, true, nullptr},
        {"stored length 0xFFFFFFFF", hugeStored, "1234", false, false, nullptr},
        {"stored length 0xFFFFFFFF, placeholder", hugeBcd, "", true, false, nullptr},
        {"256 digits without limits", noLimits, digits256.c_str(), false, true, nullptr},
    };
    for (const tBlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected == nullptr) {
            EXPECT_EQ(VELNA_ERR_PIN_FORMAT,
                      ErrorOf([&] { card.MakePinBuf(c.pin, c.value, c.placeholder, c.rightAlign); }));
        } else {
            EXPECT_EQ(std::string(c.expected), HexText(card.MakePinBuf(c.pin, c.value, c.placeholder, c.rightAlign)));
        }
    }
    // An unknown encoding is a bad parameter, which callers can tell from a badly formed PIN.
    EXPECT_EQ(VELNA_ERR_PARAM_BAD,
              ErrorOf([&] { card.MakePinBuf(PinOf(static_cast<tPinEncoding>(3)), "1234", false, false); }));
}

TEST_F(PkiCardBlocks, PinCommandOverOneApduIsRefusedBeforeAnythingIsSent) {
    // Two blocks of 200 bytes: Lc cannot say 400. (The card object has no connection: anything
    // sent would fail with another error.)
    const tPin pin = PinOf(PIN_ENCODING_ASCII, 4, 8, 200);
    // Set to a known value so that a write would show: no card answered, so no number of tries may
    // be reported.
    unsigned long ulRemaining = 9;
    EXPECT_EQ(VELNA_ERR_PIN_FORMAT, ErrorOf([&] {
                  card.PinCmd(PIN_OP_CHANGE, pin, "1234", "5678", ulRemaining, nullptr, false, nullptr, 0);
              }));
    EXPECT_EQ(9u, ulRemaining);
}

// The header is CLA, INS, P1 and P2, with the PIN reference as P2. P1 varies only for an unblock:
// 00 sends PUK and new PIN, 01 the PUK alone, 02 the new PIN alone after a verified PUK, 03
// neither. The last row shows that a verified PUK changes nothing for a plain verify.
TEST_F(PkiCardBlocks, CommandHeaders) {
    const tPin pin = PinOf(PIN_ENCODING_ASCII);
    struct {
        tPinOperation operation;
        bool noNewPin, pukVerified;
        const char* expected;
    } cases[] = {
        {PIN_OP_VERIFY, false, false, "00200081"},  {PIN_OP_CHANGE, false, false, "00240081"},
        {PIN_OP_UNBLOCK, false, false, "002C0081"}, {PIN_OP_UNBLOCK, true, false, "002C0181"},
        {PIN_OP_UNBLOCK, true, true, "002C0381"},   {PIN_OP_UNBLOCK_NO_PUK, false, true, "002C0281"},
        {PIN_OP_VERIFY, false, true, "00200081"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.expected), HexText(card.MakePinHeader(c.operation, pin, c.noNewPin, c.pukVerified)));
    EXPECT_EQ(VELNA_ERR_PIN_OPERATION,
              ErrorOf([&] { card.MakePinHeader(static_cast<tPinOperation>(4), pin, false, false); }));
}

TEST_F(PkiCardBlocks, PathsAreCheckedBeforeAnythingIsSent) {
    // A path is made of four-digit file identifiers: 3F0 ends inside a byte, and 3F0050 is whole
    // bytes but one and a half identifiers.
    for (const char* path : {"", "3F0", "3F0050"})
        EXPECT_EQ(VELNA_ERR_BAD_PATH, ErrorOf([&] { card.SelectFile(path); })) << path;
    // The length is right here, so only the G can be refused.
    EXPECT_EQ(VELNA_ERR_BAD_PATH, ErrorOf([&] { card.SelectFile("3F0G"); }));
}

}  // namespace
