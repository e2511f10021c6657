// Card images: the JSON form round-trips, and every inconsistent image is refused with a message
// that names the entry at fault.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/card.h"

namespace cardsim {
namespace {

// Reads the whole card description as one string. A stream that failed to open gives an empty
// string here, so a wrong CARDSIM_CARDS_DIR shows up later, when the text is parsed.
std::string testCard() {
    std::ifstream in(std::string(CARDSIM_CARDS_DIR) + "/iso-test-card.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Image, RoundTripsThroughJson) {
    CardImage image = CardImage::fromJson(testCard());
    // ASSERT rather than EXPECT, because the lines below index into the list and would read past
    // the end of a shorter one.
    ASSERT_EQ(image.files.size(), 7U);
    EXPECT_EQ(image.files[2].update.str(), "pin:81");
    EXPECT_EQ(image.files[2].data.size(), 40U) << "data padded to the size";
    ASSERT_EQ(image.pins.size(), 5U);
    EXPECT_EQ(*image.pins[0].puk, 0x83);
    // The key is added by hand so that the round trip also covers a list of two PIN references and
    // an attribute map.
    image.keys.push_back(KeySpec{0x01, "rsa", fromHex("3000"), {0x81, 0x82}, {{"usage", "sign"}}});
    CardImage again = CardImage::fromJson(image.toJson());
    // Compares the two JSON texts, which covers whatever toJson writes. A member that toJson left
    // out would be missing from both texts and go unnoticed, so the key's PINs and attributes are
    // checked on their own below.
    EXPECT_EQ(again.toJson(), image.toJson());
    EXPECT_EQ(again.keys[0].pins, (std::vector<std::uint8_t>{0x81, 0x82}));
    EXPECT_EQ(again.keys[0].attributes.at("usage"), "sign");
    EXPECT_NO_THROW(Card card(again));
}

TEST(Image, RefusesInconsistentImages) {
    // Ends after a comma with the object still open: each case that uses it appends its own
    // members and the closing brace. The format and ATR are thus already in place, and the refusal
    // comes from what the case adds.
    const std::string head = R"({"format": "jurn-cardsim-image/1", "atr": "3B00", )";
    // Stands first in the file lists, so the entry under test after it is files[1], or files[2]
    // where a duplicate needs a valid first copy.
    const std::string mf = R"({"path": "3F00", "type": "df"})";
    const struct {
        std::string json;
        // A part of the expected message, not all of it, so the wording around it may change
        // freely.
        const char* mentions;
    } cases[] = {
        {"{", "not JSON"},
        {"[]", "no JSON object"},
        {R"({"format": "other", "atr": "3B00"})", "format"},
        {R"({"format": "jurn-cardsim-image/1"})", "header"},
        {R"({"format": "jurn-cardsim-image/1", "atr": "3B0"})", "header"},
        {head + R"("protocols": ["T=2"]})", "protocols"},
        {head + R"("files": []})", "the first file is the MF"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/5F00/EF01"}]})", "files[1]: the parent DF"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001"}, {"path": "3F00/0001"}]})",
         "files[2]: the file exists"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "type": "df", "size": 3}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "data": "0102", "size": 1}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "read": "sometimes"}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "sfi": 31}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "size": 40000}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "size": 4e83}]})",
         "files[1]: expected a whole number"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "size": -1}]})", "files[1]: expected a whole number"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F00/0001", "sfi": 1.5}]})", "files[1]: expected a whole number"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "1234", "max_tries": 1e12}]})", "pins[0]"},
        {head + R"("files": [)" + mf + R"(, {"path": "3F0"}]})", "files[1]"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "12a4"}]})", "pins[0]"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "123"}]})", "pins[0]"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "1234", "tries_left": 4}]})", "pins[0]"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "8100", "value": "1234"}]})", "pins[0]"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "1234", "encoding": "ebcdic"}]})",
         "pins[0]"},
        {head + R"("files": [)" + mf +
             R"(], "pins": [{"ref": "81", "value": "1234"}, {"ref": "81", "value": "1234"}]})",
         "appears twice"},
        {head + R"("files": [)" + mf + R"(], "pins": [{"ref": "81", "value": "1234", "puk": "83"}]})", "PUK"},
        {head + R"("files": [)" + mf + R"(], "keys": [{"ref": "01", "pkcs8": "zz"}]})", "keys[0]"},
        {head + R"("files": [)" + mf + R"(], "profile": "nobody"})", "unknown card profile"},
        {head + R"("files": [)" + mf + R"(], "behaviour": {"read_max": 0}})", "behaviour.read_max"},
        {head + R"("files": [)" + mf + R"(], "behaviour": {"speed": "fast"}})", "behaviour.speed"},
        {head + R"("files": [)" + mf + R"(], "options": {"x": "1"}})", "options.x"},
    };
    for (const auto& c : cases) {
        try {
            // Parsing and building the card share one try block, since either step may be the one
            // that refuses the image.
            Card card(CardImage::fromJson(c.json));
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type than ImageError would end the test at that case.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what() << "\nfor " << c.json;
        }
    }
}

TEST(Image, LoadNamesAMissingFile) {
    try {
        CardImage::load("/nonexistent/card.json");
        // Reached only if load returned without throwing; FAIL also leaves the test.
        FAIL();
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/card.json"), std::string::npos);
    }
}

TEST(Image, PinObjectsEncodeAndDecodeTheirBlocks) {
    PinSpec spec;
    // Stays the same through all the cases, although they use other digits: encode works on the
    // digits it is given, and decode returns those found in the block.
    spec.value = "1234";
    const struct {
        PinEncoding encoding;
        const char* digits;
        // Eight bytes, filled up with F. BCD packs two digits a byte, so 12345 gives 12 34 5F and
        // then FF. Format 2 puts a byte with 2 and the digit count in front: 4 digits give 24, and
        // 12 digits give 2C, which leaves one byte of filler.
        const char* block;
    } cases[] = {
        {PinEncoding::Ascii, "1234", "31323334FFFFFFFF"},
        {PinEncoding::Ascii, "12345678", "3132333435363738"},
        {PinEncoding::Bcd, "12345", "12345FFFFFFFFFFF"},
        {PinEncoding::Format2, "1234", "241234FFFFFFFFFF"},
        {PinEncoding::Format2, "123456789012", "2C123456789012FF"},
    };
    for (const auto& c : cases) {
        spec.encoding = c.encoding;
        // Raised to 12 for the longest case, the twelve digits in format 2.
        spec.maxLength = 12;
        PinObject pin(spec);
        EXPECT_EQ(toHex(pin.encode(c.digits)), c.block);
        // A refused block decodes to no value; the question mark then stands in for it, so the
        // case fails with a readable mismatch.
        EXPECT_EQ(pin.decode(fromHex(c.block)).value_or("?"), c.digits);
    }
    spec.encoding = PinEncoding::Ascii;
    spec.maxLength = 8;
    PinObject pin(spec);
    // In order: a digit after the filler, only three digits, a byte 3A just past the digit 9, a
    // block of seven bytes, and a last filler byte that is FE instead of FF.
    for (const char* bad :
         {"31323334FF31FFFF", "313233FFFFFFFFFF", "3132333AFFFFFFFF", "31323334FFFFFF", "31323334FFFFFFFE"})
        EXPECT_FALSE(pin.decode(fromHex(bad))) << bad;
}

}  // namespace
}  // namespace cardsim
