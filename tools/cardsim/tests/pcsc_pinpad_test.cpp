// The PIN pads of the simulated readers through the real pcscd: feature lists, the VERIFY and
// MODIFY structures with the keypad's digits put into the card command, the keypad's cancel,
// time-out and mismatch, the vendor readers, and every structure the reader refuses.
#include <gtest/gtest.h>

#include <future>

#include "tests/pcsc_client.h"

namespace cardsim::test {
namespace {

// PC/SC Lite numbers its control codes from 0x42000000, so ctl(3506) is 0x42000DB2, the form in
// which the control log and the feature lists show it.
constexpr DWORD ctl(DWORD n) { return 0x42000000 + n; }
constexpr DWORD kFeatureRequest = ctl(3400);

// Positions in the bench's reader list, used both to insert cards and to open control sockets.
// Reordering the bench's readers means changing these numbers too. The enum is unscoped so that
// its values convert to std::size_t by themselves.
enum Index : std::size_t {
    kPlain = 0,
    kDirect = 1,
    kStartFinish = 4,
    kGemPc = 5,
    kAcr83 = 6,
    kMalformed = 7,
    kUnknownTag = 8
};

const Bytes kOk = fromHex("9000");

// Multi-byte numbers in the PIN structures are little-endian: the 13 bytes of kVerify81 give 0D 00
// 00 00.
Bytes le32(std::size_t n) {
    return Bytes{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                 static_cast<std::uint8_t>(n >> 24)};
}

// PIN_VERIFY_STRUCTURE: bTimerOut..bTeoPrologue from `head` (15 bytes), then the length and APDU.
Bytes verifyStructure(const std::string& head, const std::string& apdu) {
    // Nothing here checks the length of `head`, so the tests can pass odd field values freely. The
    // length is taken from the APDU, which is why the cases that need a wrong length spell out
    // their whole structure in hex.
    Bytes s = fromHex(head), a = fromHex(apdu);
    Bytes len = le32(a.size());
    s.insert(s.end(), len.begin(), len.end());
    s.insert(s.end(), a.begin(), a.end());
    return s;
}

// The card layer's generic ASCII structures: 4 to 8 digits in an 8-byte block.
const char kVerifyHead[] = "1E1E02080008040201090400000000";
// Against the verify head this one has five more bytes: the offsets of the old and new PIN (00 and
// 08), the confirmation bits (03, ask for the current PIN and repeat the new one) and two more
// message indexes. That makes 20 bytes before the length.
const char kModifyHead[] = "1E1E020800000808040302030904000102000000";
const char kVerify81[] = "0020008108FFFFFFFFFFFFFFFF";
// Sixteen data bytes: the old PIN's block at offset 0 and the new PIN's at offset 8. The FF bytes
// are the padding that remains where no digit is written.
const char kChange81[] = "0024008110FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";

// Both structures end alike, in a 4-byte length and the APDU, so only the head differs; here it
// must be the 20-byte one.
Bytes modifyStructure(const std::string& head, const std::string& apdu) { return verifyStructure(head, apdu); }

class Pinpad : public BenchTest {
protected:
    // The insertion is an argument of the connection, so the card is in the reader before
    // SCardConnect runs. CardConnection cannot be copied, hence the pointer.
    std::unique_ptr<CardConnection> cardIn(std::size_t index) {
        return std::make_unique<CardConnection>(context(), insert(index, "iso-test-card.json"));
    }
};

TEST_F(Pinpad, EachReaderAnnouncesItsFeatureSet) {
    // Each entry is a tag, the length 04 and a control code in big-endian order: 06 04 42000DB2
    // offers direct verification through ctl(3506). The malformed reader adds a stray 00 after its
    // last entry, and the unknown-tag reader puts an entry with tag F0 first.
    const struct {
        std::size_t reader;
        const char* features;
    } cases[] = {
        {kPlain, ""},
        {kDirect, "06044200 0DB2 07044200 0DB3"},
        {kStartFinish, "01044200 0DAD 02044200 0DAE 03044200 0DAF 04044200 0DB0"},
        {kGemPc, "06044200 0844 07044200 0845"},
        {kAcr83, "06044200 0D4E 07044200 0D4F"},
        {kMalformed, "06044200 0DB2 07044200 0DB3 00"},
        {kUnknownTag, "F0044200 0E9C 06044200 0DB2 07044200 0DB3"},
    };
    for (const auto& c : cases) {
        auto card = cardIn(c.reader);
        EXPECT_EQ(toHex(card->control(kFeatureRequest, {})), toHex(fromHex(c.features)))
            << bench().readers()[c.reader].name;
    }
}

TEST_F(Pinpad, VerifyPutsTheTypedDigitsIntoTheCommand) {
    auto card = cardIn(kDirect);
    const Bytes verify = verifyStructure(kVerifyHead, kVerify81);
    ControlClient c = control(kDirect);
    // Each verification takes one entry: the wrong 1111 gives 63C2, two tries left, and 1234 then
    // succeeds.
    c.keypad({"1111", "1234"});
    EXPECT_EQ(card->control(ctl(3506), verify), fromHex("63C2"));
    EXPECT_EQ(card->control(ctl(3506), verify), kOk);
    // A VERIFY without data only asks for the PIN's state, so 9000 shows that the card itself
    // holds it as verified. It is also the third APDU counted below.
    EXPECT_EQ(card->transmit("0020008100"), kOk) << "the PIN pad verified the card's PIN";
    std::vector<std::string> apdus = logOf(kDirect, "apdu");
    ASSERT_EQ(apdus.size(), 3U);
    EXPECT_EQ(apdus[1], "apdu 002000810831323334FFFFFFFF 9000");
    std::vector<std::string> controls = logOf(kDirect, "control");
    ASSERT_EQ(controls.size(), 2U);
    // The log holds the structure as the client sent it, still with its FF template; the digits
    // appear only in the APDU line.
    EXPECT_EQ(controls[1], "control 42000DB2 " + toHex(verify) + " 9000");
}

TEST_F(Pinpad, KeypadOutcomesGiveTheReaderStatusWords) {
    auto card = cardIn(kDirect);
    const Bytes verify = verifyStructure(kVerifyHead, kVerify81);
    const Bytes modify = modifyStructure(kModifyHead, kChange81);
    // A verification asks for one entry, a change for the current PIN, the new one and its
    // repetition. The successful change comes last because it replaces 1234, which the other cases
    // still type.
    const struct {
        std::vector<std::string> keys;
        bool change;
        const char* answer;
    } cases[] = {
        {{"cancel"}, false, "6401"},
        {{"timeout"}, false, "6400"},
        {{"12"}, false, "6403"},  // fewer digits than the structure allows
        {{"123456789"}, false, "6403"},
        {{"1234", "5678", "5679"}, true, "6402"},  // the confirmation differs
        {{"1234", "cancel"}, true, "6401"},
        {{"1234", "5678", "5678"}, true, "9000"},
    };
    for (const auto& k : cases) {
        control(kDirect).keypad(k.keys);
        EXPECT_EQ(toHex(card->control(k.change ? ctl(3507) : ctl(3506), k.change ? modify : verify)), k.answer)
            << k.keys.front() << (k.change ? " (change)" : " (verify)");
    }
    std::vector<std::string> apdus = logOf(kDirect, "apdu");
    ASSERT_EQ(apdus.size(), 1U) << "only the completed change reaches the card";
    EXPECT_EQ(apdus[0], "apdu 002400811031323334FFFFFFFF35363738FFFFFFFF 9000");
    // Only the new PIN verifies now, which proves that the card took the change.
    control(kDirect).keypad({"5678"});
    EXPECT_EQ(card->control(ctl(3506), verify), kOk);
}

TEST_F(Pinpad, AnUnansweredKeypadTimesOutAfterBTimerOut) {
    auto card = cardIn(kDirect);
    // bTimerOut 1: one second without a keypad entry.
    EXPECT_EQ(card->control(ctl(3506), verifyStructure("011E02080008040201090400000000", kVerify81)), fromHex("6400"));
    EXPECT_TRUE(logOf(kDirect, "apdu").empty());
}

TEST_F(Pinpad, FormatFieldsPlaceBcdAndFormat2Pins) {
    auto card = cardIn(kDirect);
    // The entries are used in order: 2468 for reference 84, 13579 for reference 85.
    control(kDirect).keypad({"2468", "13579"});
    // BCD, bit units, block of 8 bytes.
    EXPECT_EQ(card->control(ctl(3506), verifyStructure("1E1E01080008040201090400000000", "0020008408FFFFFFFFFFFFFFFF")),
              kOk);
    // Format 2: digits from byte 1, a 4-bit length at bit 4, a block of 7 bytes.
    EXPECT_EQ(card->control(ctl(3506), verifyStructure("1E1E89470408040201090400000000", "002000850820FFFFFFFFFFFFFF")),
              kOk);
    std::vector<std::string> apdus = logOf(kDirect, "apdu");
    ASSERT_EQ(apdus.size(), 2U);
    EXPECT_EQ(apdus[0], "apdu 00200084082468FFFFFFFFFFFF 9000");
    // Format byte 89 means BCD, position 1, counted in bytes; 47 means a 4-bit length and a 7-byte
    // block. The length 5 goes into the low half of the first byte, turning 20 into 25, and the
    // odd fifth digit leaves an F beside it.
    EXPECT_EQ(apdus[1], "apdu 00200085082513579FFFFFFFFF 9000");
}

TEST_F(Pinpad, StartAndFinishSplitTheOperation) {
    auto card = cardIn(kStartFinish);
    control(kStartFinish).keypad({"1234"});
    // The start answers with no data; the status word comes from the finish.
    EXPECT_TRUE(card->control(ctl(3501), verifyStructure(kVerifyHead, kVerify81)).empty());
    EXPECT_EQ(card->control(ctl(3502), {}), kOk);
    Bytes out;
    // The finish above used up the started operation, so a second one has nothing to complete.
    EXPECT_NE(card->tryControl(ctl(3502), {}, out), SCARD_S_SUCCESS) << "a finish without a start";
    control(kStartFinish).keypad({"1234", "4321", "4321"});
    EXPECT_TRUE(card->control(ctl(3503), modifyStructure(kModifyHead, kChange81)).empty());
    EXPECT_EQ(card->control(ctl(3504), {}), kOk);
    EXPECT_EQ(card->tryControl(ctl(3506), verifyStructure(kVerifyHead, kVerify81), out), SCARD_E_UNSUPPORTED_FEATURE)
        << "this reader has no direct verification";
}

TEST_F(Pinpad, VendorReadersTakeTheirOwnCodesAndStructures) {
    {
        auto card = cardIn(kGemPc);
        std::string texts = "B2A0004D4C";
        // Ten texts of 16 spaces follow the five leading bytes, 165 bytes in all. The same command
        // without the texts gets 6B80.
        for (int i = 0; i < 10; ++i)
            texts += toHex(Bytes(16, ' '));
        EXPECT_EQ(card->control(ctl(2048), fromHex(texts)), kOk);
        EXPECT_EQ(card->control(ctl(2048), fromHex("B2A0004D4C")), fromHex("6B80"));
        // The first entry serves the verification, the other three the change.
        control(kGemPc).keypad({"1234", "1234", "8765", "8765"});
        // The block size is 00 here, yet the card still gets eight data bytes, because the digits
        // overwrite only the start of the template.
        EXPECT_EQ(card->control(ctl(2116), verifyStructure("1E1E82000008040201160800000000", kVerify81)), kOk);
        EXPECT_EQ(card->control(ctl(2117), modifyStructure("1E1E020000000808040302031608000000000000", kChange81)),
                  kOk);
        std::vector<std::string> apdus = logOf(kGemPc, "apdu");
        ASSERT_EQ(apdus.size(), 2U);
        EXPECT_EQ(apdus[0], "apdu 002000810831323334FFFFFFFF 9000");
        EXPECT_EQ(apdus[1], "apdu 002400811031323334FFFFFFFF38373635FFFFFFFF 9000");
    }
    {
        auto card = cardIn(kAcr83);
        control(kAcr83).keypad({"1234"});
        EXPECT_EQ(card->control(ctl(3406), verifyStructure("000082080008040201090400000000", kVerify81)), kOk);
        Bytes out;
        EXPECT_EQ(card->tryControl(ctl(2116), verifyStructure(kVerifyHead, kVerify81), out),
                  SCARD_E_UNSUPPORTED_FEATURE);
    }
}

// A reader accepts only its own codes: 3501 belongs to the start/finish reader, 2116 and 2048 to
// the GemPC. Code 3740 is refused even though the reader announces it under its unknown tag.
TEST_F(Pinpad, UnknownCodesAreRefused) {
    const struct {
        std::size_t reader;
        DWORD code;
    } cases[] = {
        {kPlain, ctl(3506)}, {kDirect, ctl(2116)}, {kDirect, ctl(3501)}, {kUnknownTag, ctl(3740)},
        {kDirect, ctl(1)},   {kPlain, ctl(2048)},  {kAcr83, ctl(2048)},
    };
    for (const auto& c : cases) {
        auto card = cardIn(c.reader);
        Bytes out;
        EXPECT_EQ(card->tryControl(c.code, verifyStructure(kVerifyHead, kVerify81), out), SCARD_E_UNSUPPORTED_FEATURE)
            << bench().readers()[c.reader].name << " code " << std::hex << c.code;
        // The outcome is the last word of a log line, and the newest line belongs to the request
        // just made.
        const std::string last = logOf(c.reader, "control").back();
        EXPECT_EQ(last.substr(last.rfind(' ') + 1), "unsupported") << last;
        // Some readers come up again in a later case, and inserting into a full reader is an
        // error.
        control(c.reader).remove();
    }
}

TEST_F(Pinpad, MalformedStructuresAreRefusedWith6B80) {
    auto card = cardIn(kDirect);
    control(kDirect).keypad({"1234"});  // never used: no structure below reaches the keypad
    // Each structure breaks one rule. The block case, for example, has format byte A2, position 4
    // in bytes, so 8 bytes from there would end at 12 with only 8 in the command.
    const struct {
        const char* what;
        bool modify;
        Bytes structure;
    } cases[] = {
        {"shorter than its header", false, fromHex("1E1E020800080402010904000000")},
        {"data length too large", false, fromHex("1E1E020800080402010904000000000E000000" + std::string(kVerify81))},
        {"data length too small", false, fromHex("1E1E020800080402010904000000000C000000" + std::string(kVerify81))},
        {"APDU without data", false, verifyStructure(kVerifyHead, "00200081")},
        {"Lc does not match", false, verifyStructure(kVerifyHead, "0020008109FFFFFFFFFFFFFFFF")},
        {"reserved PIN format", false, verifyStructure("1E1E03080008040201090400000000", kVerify81)},
        {"minimum above maximum", false, verifyStructure("1E1E02080004080201090400000000", kVerify81)},
        {"no digits allowed", false, verifyStructure("1E1E02080000000201090400000000", kVerify81)},
        {"block beyond the data", false, verifyStructure("1E1EA2080008040201090400000000", kVerify81)},
        {"modify: unknown confirmation bits", true,
         modifyStructure("1E1E020800000808040702030904000102000000", kChange81)},
        {"modify: new PIN beyond the data", true,
         modifyStructure("1E1E020800001008040302030904000102000000", kChange81)},
        {"modify: old PIN beyond the data", true,
         modifyStructure("1E1E020800100008040302030904000102000000", kChange81)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toHex(card->control(c.modify ? ctl(3507) : ctl(3506), c.structure)), "6B80") << c.what;
    EXPECT_TRUE(logOf(kDirect, "apdu").empty());
    std::string status;
    control(kDirect).request("status", &status);
    // The entry typed at the start is still queued, so no refused structure used it up.
    EXPECT_NE(status.find("keypad=1"), std::string::npos) << status;
}

TEST_F(Pinpad, WaitsForTheKeypadUntilATestTypes) {
    const std::string reader = insert(kDirect, "iso-test-card.json");
    // The future's destructor waits for the thread, so `reader` outlives it even when an assertion
    // leaves the test early; the 30 seconds in the structure then end the operation.
    auto pending = std::async(std::launch::async, [&] {
        PcscContext own;  // the control request blocks its context
        CardConnection card(own, reader);
        return card.control(ctl(3506), verifyStructure(kVerifyHead, kVerify81));
    });
    ControlClient c = control(kDirect);
    // Typing only after the reader reports that it waits makes sure the operation really blocked,
    // instead of finding an entry already queued.
    ASSERT_TRUE(c.waitKeypad(std::chrono::seconds(10)));
    c.keypad({"1234"});
    EXPECT_EQ(pending.get(), kOk);
    EXPECT_FALSE(c.waitKeypad(std::chrono::milliseconds(0)));
}

TEST_F(Pinpad, RemovingTheCardEndsAWaitingOperation) {
    const std::string reader = insert(kDirect, "iso-test-card.json");
    auto pending = std::async(std::launch::async, [&] {
        PcscContext own;
        CardConnection card(own, reader);
        Bytes out;
        // The failure code is returned here, where control() would throw.
        return card.tryControl(ctl(3506), verifyStructure(kVerifyHead, kVerify81), out);
    });
    ControlClient c = control(kDirect);
    // Removing the card sooner could make the connection fail instead of the waiting operation.
    ASSERT_TRUE(c.waitKeypad(std::chrono::seconds(10)));
    c.remove();
    EXPECT_NE(pending.get(), SCARD_S_SUCCESS);
}

}  // namespace
}  // namespace cardsim::test
