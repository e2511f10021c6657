// The card's files: contents, access conditions, FCP and the READ/UPDATE BINARY behaviour of each
// chip version.
#include "national_card.h"

namespace cardsim::test {
namespace {

// Paths from the root, four hex digits per file identifier, that can be read without a PIN. EF03
// and EF06 are absent because they need one, as the next test shows.
const std::vector<std::string> kFreeFiles = {"3F002F00",     "3F000003",     "3F004F005031", "3F004F005032",
                                             "3F005F00EF0D", "3F005F00EF0E", "3F005F00EF0F", "3F005F00EF01",
                                             "3F005F00EF02", "3F005F00EF04", "3F005F00EF05", "3F005F00EF07",
                                             "3F005F00EF08", "3F005F00EF09", "3F005F00EF10", "3F005F00EF11"};

class NationalFiles : public NationalCardTest {};

TEST_F(NationalFiles, EveryProfileHandsOutItsImageFiles) {
    for (const Profile& p : nationalProfiles()) {
        SCOPED_TRACE(p.image);
        CardConnection& card = insertCard(p.image);
        for (const std::string& path : kFreeFiles) {
            SCOPED_TRACE(path);
            EXPECT_EQ(readWholeFile(card, p, path), cardFile(p.image, path));
        }
    }
}

TEST_F(NationalFiles, FingerprintsAndPrivateNotesNeedTheAuthenticationPin) {
    for (const Profile& p : nationalProfiles()) {
        SCOPED_TRACE(p.image);
        CardConnection& card = insertCard(p.image);
        for (const char* path : {"3F005F00EF03", "3F005F00EF06"}) {
            // readWholeFile() turns any unexpected status into an exception, which does not pin
            // down the cause; the bare READ BINARY after it does, with 6982.
            EXPECT_THROW(readWholeFile(card, p, path), std::runtime_error);
            EXPECT_EQ(statusOf(card, "00B0000010"), "6982");
        }
        // One verification has to serve both files. On chip 1 readWholeFile() selects the applet
        // again for each file, so this also checks that the PIN state survives that SELECT.
        ASSERT_EQ(tx(card, "0020008108" + pinBlock(kAuthPin)), "9000");
        for (const char* path : {"3F005F00EF03", "3F005F00EF06"})
            EXPECT_EQ(readWholeFile(card, p, path), cardFile(p.image, path));
    }
}

TEST_F(NationalFiles, SelectAnswersWithTheFileControlParameters) {
    CardConnection& card = insertCard("chip0-vob", SCARD_PROTOCOL_T0);
    ASSERT_EQ(tx(card, "00A4040007604632FF005502"), "9000");
    ASSERT_EQ(tx(card, "00A4000C025F00"), "9000");
    std::string more = tx(card, "00A4000002EF02");  // T=0: 61xx, then GET RESPONSE
    ASSERT_EQ(more.substr(0, 2), "61");
    // The byte after 61 is the number of bytes waiting and becomes the Le of GET RESPONSE: 611C
    // would lead to 00C000001C.
    std::string fcp = tx(card, "00C00000" + more.substr(2, 2));
    EXPECT_EQ(fcp.substr(0, 2), "62");
    // Tag 80 with length 02 holds 0400, which is 1024. The search goes on into tag 81 but stops
    // after its first byte 04, leaving the second open.
    EXPECT_NE(fcp.find("80020400810204"), std::string::npos) << fcp;  // 1024 bytes
    EXPECT_EQ(fcp.substr(fcp.size() - 4), "9000");
    // Under the current DF only, with P1 02; unknown files 6A82.
    EXPECT_EQ(tx(card, "00A4020C02EF02"), "9000");
    EXPECT_EQ(tx(card, "00A4020C02EF77"), "6A82");
}

struct ReadCase {
    std::string what;
    std::string command;       // after selecting 3F00/5F00/EF02 (1024 bytes on VOB cards)
    std::string chip0, chip1;  // expected: full answer, or "<n>+SW" for n data bytes and SW
};

TEST_F(NationalFiles, ReadBinaryPerChipVersion) {
    // Le 00 asks for 256 bytes; chip 1 refuses it with 6CE7, naming 231 (E7) as the length to use,
    // even where only 128 bytes remain. The offsets probe the end of the 1024 bytes: 03F0 is 1008
    // and leaves exactly 16, 0300 is 768 and leaves 256, 0380 is 896 and leaves 128, and 0400 is
    // the first offset outside.
    const std::vector<ReadCase> cases = {
        {"Le 00 at the start", "00B0000000", "256+9000", "0+6CE7"},
        {"a chunk of 231", "00B00000E7", "231+9000", "231+9000"},
        {"16 bytes anywhere", "00B003F010", "16+9000", "16+9000"},
        {"the last chunk, short", "00B0030000", "256+9000", "0+6CE7"},
        {"the rest with Le 00", "00B0038000", "128+9000", "0+6CE7"},
        {"past the end", "00B0040000", "0+6B00", "0+6B00"},
    };
    for (int chip : {0, 1}) {
        CardConnection& card = insertCard(chip == 0 ? "chip0-vob" : "chip1-vob");
        ASSERT_EQ(tx(card, "00A4040007604632FF005502"), "9000");
        ASSERT_EQ(tx(card, "00A4090C045F00EF02"), "9000");
        for (const ReadCase& c : cases) {
            SCOPED_TRACE("chip " + std::to_string(chip) + ": " + c.what);
            const std::string& expected = chip == 0 ? c.chip0 : c.chip1;
            std::string answer = tx(card, c.command);
            std::size_t plus = expected.find('+');
            // Two hex digits per byte, less four for the status: 516 characters are 256 data
            // bytes.
            EXPECT_EQ((answer.size() - 4) / 2, std::stoul(expected.substr(0, plus)));
            EXPECT_EQ(answer.substr(answer.size() - 4), expected.substr(plus + 1));
        }
    }
}

TEST_F(NationalFiles, StrictEndOfFileOnChipZero) {
    CardConnection& card = insertCard("chip0-vob");
    // With this option the short read still delivers its 128 bytes, but the status becomes 6282
    // where the table above expects 9000.
    reader().option("read_short_eof", "6282");
    ASSERT_EQ(tx(card, "00A4090C045F00EF02"), "9000");
    std::string answer = tx(card, "00B0038000");
    EXPECT_EQ(answer.size(), 2u * 128 + 4);
    EXPECT_EQ(answer.substr(answer.size() - 4), "6282");
}

// The same command is sent before and after the PIN, so only the PIN state can explain the change
// from 6982 to 9000.
TEST_F(NationalFiles, UpdateBinaryFollowsTheAccessConditions) {
    CardConnection& card = insertCard("chip1-vob");
    const std::string notes = "00D60000054E6F746173";  // "Notas"
    ASSERT_EQ(tx(card, "00A4090C045F00EF05"), "9000");
    EXPECT_EQ(tx(card, notes), "6982");
    ASSERT_EQ(tx(card, "0020008108" + pinBlock(kAuthPin)), "9000");
    EXPECT_EQ(tx(card, notes), "9000");
    EXPECT_EQ(tx(card, "00B0000005"), "4E6F7461739000");
    // Offset 03E6 is 998, and ten hex zeros are five bytes.
    EXPECT_EQ(tx(card, "00D603E605" + std::string(10, '0')), "6B00");  // 998 + 5 > 1000
    ASSERT_EQ(tx(card, "00A4020C02EF02"), "9000");
    // The PIN is still verified here, so 6986 is no matter of a missing PIN.
    EXPECT_EQ(tx(card, "00D6000001FF"), "6986");  // identity data: never writable
}

}  // namespace
}  // namespace cardsim::test
