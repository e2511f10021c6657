// The PIN-pad pieces that need no reader: feature lists, the control structures, the format bytes
// taken from a PIN's description and the reader models chosen by name. (The
// handlers themselves are tested through pcscd and the simulated PIN-pad readers.)
#include "cardlayer/Context.h"
#include "cardlayer/Pinpad.h"
#include "cardlayer/PinpadVendors.h"
#include "cardlayer/tests/P15TestFiles.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

using namespace Velna;
using namespace Velna::p15test;

namespace {

TEST(Pinpad, FeatureLists) {
    // Direct verification and modification only.
    tPinpadFeatures direct = ParsePinpadFeatures(CByteArray("06 04 42 00 0D AC 07 04 42 00 0D AD", true));
    EXPECT_TRUE(direct.CanVerify());
    EXPECT_TRUE(direct.CanModify());
    EXPECT_EQ(0x42000DACu, direct.ulVerifyDirect);
    EXPECT_EQ(0x42000DADu, direct.ulModifyDirect);
    EXPECT_EQ(0u, direct.ulVerifyStart);

    // Start and finish, with an unknown tag among them.
    tPinpadFeatures startFinish = ParsePinpadFeatures(
        CByteArray("01 04 42 00 0D 9D F0 04 00 00 00 01 02 04 42 00 0D 9E 03 04 42 00 0D 9F 04 04 42 00 0D A0", true));
    EXPECT_TRUE(startFinish.CanVerify());
    EXPECT_TRUE(startFinish.CanModify());
    EXPECT_EQ(0x42000D9Eu, startFinish.ulVerifyFinish);

    // A start without its finish offers nothing.
    EXPECT_FALSE(ParsePinpadFeatures(CByteArray("01 04 42 00 0D 9D", true)).CanVerify());
    // A list of 13 bytes is malformed: nothing.
    EXPECT_FALSE(ParsePinpadFeatures(CByteArray("06 04 42 00 0D AC 07 04 42 00 0D AD 00", true)).CanVerify());
    EXPECT_FALSE(ParsePinpadFeatures(CByteArray()).CanVerify());
}

TEST(Pinpad, NoReaderMeansNoFeatures) {
    CContext context;
    CPinpad pinpad(&context, "Some Reader");
    pinpad.Init(0);
    EXPECT_FALSE(pinpad.UsePinpad());
    EXPECT_FALSE(pinpad.CanModify());
}

TEST(Pinpad, HandlerByReaderName) {
    CContext context;
    struct {
        const char* reader;
        const char* kind;
    } cases[] = {
        {"Gemplus GemPC Pinpad 00 00", "gempc"}, {"GemPCPinpad 01", "gempc"},      {"ACS ACR83U 00 00", "acr83"},
        {"ACS ACR83 00 00", "generic"},          {"Jurn Sim PinPad B", "generic"},
    };
    for (const auto& c : cases) {
        CPinpad pinpad(&context, c.reader);
        std::unique_ptr<GenericPinpad> handler = pinpad.getPinpadHandler();
        const char* kind = dynamic_cast<GemPcPinpad*>(handler.get())   ? "gempc"
                           : dynamic_cast<ACR83Pinpad*>(handler.get()) ? "acr83"
                                                                       : "generic";
        EXPECT_STREQ(c.kind, kind) << c.reader;
    }
}

TEST(Pinpad, FormatBytesFromThePin) {
    CContext context;
    GenericPinpad generic(&context, 0, "Jurn Sim PinPad B");
    GenericPinpad gemplus(&context, 0, "Gemplus GemPC Pinpad 00 00");
    tPin ascii = MakePin("PIN", 1, 0x81, "3F00");
    EXPECT_EQ(0x02, generic.ToFormatString(ascii));
    EXPECT_EQ(0x08, generic.ToPinBlockString(ascii));
    EXPECT_EQ(0x00, generic.ToPinLengthFormat(ascii));
    EXPECT_EQ(0x08, generic.GetMaxPinLen(ascii));

    tPin format2 = ascii;
    format2.encoding = PIN_ENCODING_FORMAT2;
    EXPECT_EQ(0x89, generic.ToFormatString(format2));
    EXPECT_EQ(0x47, generic.ToPinBlockString(format2));
    EXPECT_EQ(0x04, generic.ToPinLengthFormat(format2));

    tPin bcd = ascii;
    bcd.encoding = PIN_ENCODING_BCD;
    EXPECT_EQ(0x01, generic.ToFormatString(bcd));

    tPin longPin = ascii;
    longPin.ulMaxLen = 12;
    EXPECT_EQ(12, generic.GetMaxPinLen(longPin));
    EXPECT_EQ(8, gemplus.GetMaxPinLen(longPin));
    longPin.ulMaxLen = 0;
    longPin.ulStoredLen = 10;
    EXPECT_EQ(10, generic.GetMaxPinLen(longPin));
}

TEST(Pinpad, GenericStructures) {
    const tPinpadFormat ascii = {0x02, 0x08, 0x00, 0x08, 0x04};
    const CByteArray verify("00200081 08 FFFFFFFFFFFFFFFF", true);
    EXPECT_EQ(
        "1E1E02080008040201090400000000"
        "0D000000"
        "00200081"
        "08FFFFFFFFFFFFFFFF",
        HexText(MakeVerifyStructure(ascii, PINPAD_LANG_EN_US, verify)));

    // A change carries two PIN blocks: the new one at offset 8, current PIN and confirmation asked.
    const CByteArray change("00240081 10 FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF", true);
    const CByteArray changeStruct = MakeModifyStructure(ascii, PINPAD_LANG_EN_US, change);
    EXPECT_EQ("1E1E0208000008080403020309040001020000001500000000240081", HexText(changeStruct.GetBytes(0, 28)));
    // An unblock without a new PIN carries one.
    const CByteArray unblock("002C0181 08 FFFFFFFFFFFFFFFF", true);
    const CByteArray unblockStruct = MakeModifyStructure(ascii, PINPAD_LANG_EN_US, unblock);
    EXPECT_EQ(0x00, unblockStruct.GetByte(6));
    EXPECT_EQ(0x01, unblockStruct.GetByte(9));
    EXPECT_EQ(0x02, unblockStruct.GetByte(11));
    EXPECT_EQ(24u + 13u, unblockStruct.Size());
}

// The vendor structures keep their own timers, formats and languages, and ask for what the card
// command needs as the generic one does: for two blocks the current PIN (or PUK), the new PIN and
// its confirmation; for one block (a reset after the PUK) the new PIN and its confirmation; for an
// unblock whose PUK the caller put in the first block, the new PIN into the second.
TEST(Pinpad, VendorStructures) {
    const CByteArray verify("00200081 08 FFFFFFFFFFFFFFFF", true);
    EXPECT_EQ("1E1E820000080402011608000000000D000000", HexText(MakeGemPcVerifyStructure(verify).GetBytes(0, 19)));
    EXPECT_EQ("0000820800080402010904000000000D000000", HexText(MakeAcr83VerifyStructure(verify).GetBytes(0, 19)));

    const CByteArray change("00240081 10 FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF", true);
    const CByteArray reset("002C0281 08 FFFFFFFFFFFFFFFF", true);
    const CByteArray unblockWithPuk("002C0081 10 3132333435363738 FFFFFFFFFFFFFFFF", true);
    const struct {
        const char* name;
        CByteArray apdu;
        CByteArray structure;
        const char* head;
    } rows[] = {
        {"GemPC change", change, MakeGemPcModifyStructure(false, change),
         "1E1E02000000080804030203160800000000000015000000"},
        {"GemPC reset", reset, MakeGemPcModifyStructure(false, reset),
         "1E1E0200000000080401020216080000000000000D000000"},
        {"GemPC unblock with the PUK given", unblockWithPuk, MakeGemPcModifyStructure(true, unblockWithPuk),
         "1E1E02000000080804010202160800000000000015000000"},
        {"ACR83 change", change, MakeAcr83ModifyStructure(change), "000002000000080804030203090400010200000015000000"},
        {"ACR83 reset", reset, MakeAcr83ModifyStructure(reset), "00000200000000080401020209040001020000000D000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.head, HexText(row.structure.GetBytes(0, 24)));
        EXPECT_EQ(HexText(row.apdu), HexText(row.structure.GetBytes(24)));
    }
}

TEST(Pinpad, GemPcDisplayTexts) {
    const CByteArray texts = GemPcPinpad::DisplayTexts(PIN_OP_VERIFY, 2);
    ASSERT_EQ(165u, texts.Size());
    EXPECT_EQ("B2A0004D4C", HexText(texts.GetBytes(0, 5)));
    const std::string text(reinterpret_cast<const char*>(texts.GetBytes()) + 5, 160);
    EXPECT_EQ("PIN Assinatura? ", text.substr(0, 16));
    EXPECT_EQ("Novo PIN?       ", text.substr(16, 16));
    EXPECT_EQ("PIN bloqueado   ", text.substr(144, 16));
    const CByteArray unblock = GemPcPinpad::DisplayTexts(PIN_OP_UNBLOCK_NO_PUK, 9);
    EXPECT_EQ("PUK             ", std::string(reinterpret_cast<const char*>(unblock.GetBytes()) + 5, 16));
}

// A handler whose control requests can be sent by the test.
class CPromptingPinpad : public GenericPinpad {
public:
    using GenericPinpad::GenericPinpad;
    using GenericPinpad::PinpadControl;
};

TEST(Pinpad, APromptClosedBeforeItShowsIsStillClosed) {
    CScriptedPinDialogs dialogs;
    CContext context;
    CPromptingPinpad pinpad(&context, 0, "Jurn Sim PinPad B");
    // Without a card the request fails at once, mostly before the prompt's thread has shown it;
    // every prompt must still end. (The request does not wait for that: its caller holds the card.)
    const int requests = 50;
    for (int i = 0; i < requests; i++) {
        EXPECT_THROW(pinpad.PinpadControl(CTL_ACR83_VERIFY, CByteArray("00", true), PIN_OP_CHANGE, 2, "PIN", nullptr),
                     CMWException);
    }
    dialogs.WaitPromptsReturned(requests);
    EXPECT_EQ(static_cast<size_t>(requests), dialogs.PromptsShown());
    EXPECT_EQ(0u, dialogs.PromptsOpen());
    const auto calls = dialogs.Calls();
    EXPECT_EQ(DLG_PIN_OP_CHANGE, calls[0].operation);
    EXPECT_EQ(DLG_PIN_SIGN, calls[0].usage);
    EXPECT_EQ(L"PIN", calls[0].name);
}

}  // namespace
