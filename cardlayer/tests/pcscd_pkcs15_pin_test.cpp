// The PKI card on a plain reader through the real pcscd, with the generated national card: PIN
// verify, change and unblock with PINs from the caller or from the PIN dialogs (answered by a
// stand-in), the commands the card received, the PINs kept for single sign-on, file selection and
// writing, and random numbers.
#include "cardlayer/tests/P15TestErrors.h"
#include "cardlayer/tests/PcscdP15Support.h"

using namespace Velna;
using namespace Velna::p15test;

namespace {

// The PIN's ASCII digits padded with FF to 8 bytes, as hexadecimal.
std::string Block(const std::string& pin) {
    return HexText(CByteArray(pin, false)) + std::string(2 * (8 - pin.size()), 'F');
}

class PkiCardThroughPcscd : public PcscdCardTest {
protected:
    // The kept PINs serve single sign-on: on here, unless a case switches it off.
    PkiCardThroughPcscd() { context.m_bSSO = true; }

    bool Run(tPinOperation operation, const tPin& pin, const std::string& pin1, const std::string& pin2 = "",
             bool showDlg = true, unsigned long flags = 0) {
        tries = 99;
        return card->PinCmd(operation, pin, pin1, pin2, tries, nullptr, showDlg, nullptr, flags);
    }

    std::string Kept(unsigned long id) {
        auto it = card->KeptPins().find(id);
        return it == card->KeptPins().end() ? "<none>" : it->second;
    }

    unsigned long tries = 0;
};

TEST_F(PkiCardThroughPcscd, VerifyWithThePinOfTheCaller) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);

    EXPECT_FALSE(Run(PIN_OP_VERIFY, auth, "0000"));
    EXPECT_EQ(2u, tries);
    EXPECT_TRUE(dialogs.Calls().empty()) << "a PIN the caller gave is never followed by the wrong-PIN dialog";
    EXPECT_EQ("<none>", Kept(1));

    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));
    EXPECT_EQ(3u, tries);
    EXPECT_EQ(AUTH_PIN, Kept(1));
    // The PIN's path is 3F00: nothing is selected before the commands.
    EXPECT_EQ((std::vector<std::string>{"0020008108" + Block("0000"), "0020008108" + Block(AUTH_PIN)}), Commands());
}

// Without single sign-on nothing reads a kept PIN, so none is kept; switching it off wipes those kept.
TEST_F(PkiCardThroughPcscd, OnlySingleSignOnKeepsThePin) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);
    ASSERT_TRUE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));
    EXPECT_EQ(AUTH_PIN, Kept(1));
    card->setSSO(false);
    EXPECT_EQ("<none>", Kept(1));

    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));
    EXPECT_TRUE(Run(PIN_OP_CHANGE, auth, AUTH_PIN, "9876"));
    EXPECT_EQ("<none>", Kept(1));
    EXPECT_TRUE(Run(PIN_OP_CHANGE, auth, "9876", AUTH_PIN));
}

TEST_F(PkiCardThroughPcscd, MalformedPinsAreRefusedBeforeAnythingIsSent) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);
    for (const char* bad : {"123", "123456789", "12a4"})
        EXPECT_EQ(VELNA_ERR_PIN_FORMAT, ErrorOf([&] { Run(PIN_OP_VERIFY, auth, bad); })) << bad;
    EXPECT_EQ(VELNA_ERR_PIN_FORMAT, ErrorOf([&] { Run(PIN_OP_CHANGE, auth, AUTH_PIN, "12"); }));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PkiCardThroughPcscd, AskedPinIsRetriedAfterTheWrongPinDialog) {
    Insert("chip1-vob");
    const tPin sign = Pin(0x82);
    dialogs.answers = {{DLG_OK, "0000", ""}, {DLG_OK, SIGN_PIN, ""}};
    dialogs.badPinChoices = {DLG_RETRY};

    EXPECT_TRUE(Run(PIN_OP_VERIFY, sign, ""));
    EXPECT_EQ(3u, tries);
    EXPECT_EQ(SIGN_PIN, Kept(2));
    const auto calls = dialogs.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("AskPin", calls[0].function);
    EXPECT_EQ(DLG_PIN_OP_VERIFY, calls[0].operation);
    EXPECT_EQ(DLG_PIN_SIGN, calls[0].usage);
    EXPECT_EQ("BadPin", calls[1].function);
    EXPECT_EQ(2u, calls[1].tries);
    EXPECT_EQ(L"Signature PIN", calls[1].name);
    EXPECT_EQ("AskPin", calls[2].function);
}

TEST_F(PkiCardThroughPcscd, CancelInTheDialogsStopsTheCommand) {
    Insert("chip0-kal");
    const tPin auth = Pin(0x81);

    dialogs.answers = {{DLG_CANCEL, "", ""}};
    EXPECT_EQ(VELNA_ERR_PIN_CANCEL, ErrorOf([&] { Run(PIN_OP_VERIFY, auth, ""); }));
    EXPECT_TRUE(Commands().empty());

    dialogs.answers = {{DLG_OK, "0000", ""}};
    dialogs.badPinChoices = {DLG_CANCEL};
    EXPECT_EQ(VELNA_ERR_PIN_CANCEL, ErrorOf([&] { Run(PIN_OP_VERIFY, auth, ""); }));

    // Without the dialogs a wrong PIN that was asked for just fails.
    dialogs.answers = {{DLG_OK, "0000", ""}};
    EXPECT_FALSE(Run(PIN_OP_VERIFY, auth, "", "", false));
    EXPECT_EQ(1u, tries);

    // The last try: the dialog reports the PIN blocked, and OK ends the command.
    dialogs.answers = {{DLG_OK, "0000", ""}};
    dialogs.badPinChoices = {DLG_OK};
    EXPECT_FALSE(Run(PIN_OP_VERIFY, auth, ""));
    EXPECT_EQ(0u, tries);
    EXPECT_EQ(0u, dialogs.Calls().back().tries);
}

TEST_F(PkiCardThroughPcscd, ChangeKeepsTheNewPin) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);
    ASSERT_TRUE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));

    EXPECT_TRUE(Run(PIN_OP_CHANGE, auth, AUTH_PIN, "9876"));
    EXPECT_EQ("9876", Kept(1));
    EXPECT_EQ("0024008110" + Block(AUTH_PIN) + Block("9876"), Commands().back());
    EXPECT_FALSE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));
    EXPECT_EQ("9876", Kept(1)) << "a failed verification keeps what the card last accepted";

    // Asked through the dialog: current and new PIN in one window.
    dialogs.answers = {{DLG_OK, "9876", "4321"}};
    EXPECT_TRUE(Run(PIN_OP_CHANGE, auth, ""));
    EXPECT_EQ("4321", Kept(1));
    EXPECT_EQ("AskPins", dialogs.Calls().back().function);
    EXPECT_EQ(DLG_PIN_OP_CHANGE, dialogs.Calls().back().operation);
    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, "4321"));
}

TEST_F(PkiCardThroughPcscd, UnblockWithThePuk) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);
    for (int i = 0; i < 3; i++)
        Run(PIN_OP_VERIFY, auth, "0000", "", false);
    ASSERT_EQ(0u, tries);

    // A wrong PUK: no dialog, whatever the flag says.
    EXPECT_FALSE(Run(PIN_OP_UNBLOCK, auth, "11111111", "5555", true, UNLOCK_FLAG_NEW_PIN));
    EXPECT_EQ(4u, tries);
    EXPECT_TRUE(dialogs.Calls().empty());

    EXPECT_TRUE(Run(PIN_OP_UNBLOCK, auth, AUTH_PUK, "5555", true, UNLOCK_FLAG_NEW_PIN));
    EXPECT_EQ("002C008110" + Block(AUTH_PUK) + Block("5555"), Commands().back());
    EXPECT_EQ("<none>", Kept(1)) << "an unblock keeps nothing";
    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, "5555"));

    // The PUK the caller holds, the PIN kept as it is.
    for (int i = 0; i < 3; i++)
        Run(PIN_OP_VERIFY, auth, "0000", "", false);
    EXPECT_TRUE(Run(PIN_OP_UNBLOCK_NO_PUK, auth, AUTH_PUK));
    EXPECT_EQ("002C018108" + Block(AUTH_PUK), Commands().back());
    EXPECT_EQ("5555", Kept(1)) << "an unblock that kept the PIN keeps its value";
}

TEST_F(PkiCardThroughPcscd, UnblockWithAMergedPuk) {
    Insert("chip0-vob");
    const tPin auth = Pin(0x81);
    // The caller holds the end of the PUK; the user types its start and the new PIN.
    dialogs.answers = {{DLG_OK, "1234", "2222"}};
    EXPECT_TRUE(Run(PIN_OP_UNBLOCK, auth, "5678", "", true, UNLOCK_FLAG_NEW_PIN | UNLOCK_FLAG_PUK_MERGE));
    EXPECT_EQ("002C008110" + Block(AUTH_PUK) + Block("2222"), Commands().back());
    EXPECT_EQ(DLG_PIN_OP_UNBLOCK_CHANGE, dialogs.Calls().back().operation);
}

TEST_F(PkiCardThroughPcscd, PinInAFolderIsSelectedFirst) {
    Insert("chip1-kal");
    tPin auth = Pin(0x81);
    auth.csPath = "3F005F00";
    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, AUTH_PIN));
    const std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ("00A4020C025F00", commands.front());
    EXPECT_EQ("0020008108" + Block(AUTH_PIN), commands.back());
}

TEST_F(PkiCardThroughPcscd, RandomBytesAreExactlyAsManyAsAsked) {
    Insert("chip1-vob");
    EXPECT_TRUE(card->GetRandom(0).Size() == 0);
    EXPECT_TRUE(Commands().empty());

    const CByteArray random = card->GetRandom(20);
    EXPECT_EQ(20u, random.Size());
    EXPECT_EQ((std::vector<std::string>(3, "8084000008")), Commands());
    EXPECT_EQ(0x00, card->ClassByte()) << "the class byte of later commands is as it was";
    EXPECT_FALSE(HexText(random) == HexText(card->GetRandom(20)));
}

TEST_F(PkiCardThroughPcscd, WritingAFileInChunks) {
    Insert("chip0-vob");
    const std::string notes = "3F005F00EF05";
    CByteArray data;
    for (int i = 0; i < 600; i++)
        data.Append(static_cast<unsigned char>(i * 7));

    try {
        card->WriteUncachedFile(notes, 0, data);
        ADD_FAILURE() << "written without the PIN";
    } catch (const CNotAuthenticatedException& e) {
        EXPECT_EQ(VELNA_ERR_NOT_AUTHENTICATED, e.GetError());
        EXPECT_EQ(0, e.GetPinRef());
    }

    ASSERT_TRUE(Run(PIN_OP_VERIFY, Pin(0x81), AUTH_PIN));
    control->clearLog();
    card->WriteUncachedFile(notes, 0, data);
    std::vector<std::string> updates;
    for (const std::string& command : Commands()) {
        if (command.compare(0, 4, "00D6") == 0)
            updates.push_back(command.substr(0, 10));
    }
    EXPECT_EQ((std::vector<std::string>{"00D60000FF", "00D600FFFF", "00D601FE5A"}), updates);
    EXPECT_EQ(HexText(data), HexText(card->ReadFile(notes).GetBytes(0, 600)));

    control->clearLog();
    CByteArray tooLong(1001);
    tooLong.Append(CByteArray(std::string(1001, 'x'), false));
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { card->WriteUncachedFile(notes, 0, tooLong); }));
    for (const std::string& command : Commands())
        EXPECT_NE("00D6", command.substr(0, 4)) << "selected, and nothing written";

    // Data that does not fit the 1000-byte file fails, also when only a later chunk falls outside.
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { card->WriteUncachedFile(notes, 1000, data.GetBytes(0, 10)); }));
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { card->WriteUncachedFile(notes, 700, data.GetBytes(0, 400)); }));
}

TEST_F(PkiCardThroughPcscd, SelectingTheApplet) {
    Insert("chip0-vob");
    card->SelectApplication(CByteArray(VOB_AID, true));
    EXPECT_EQ(std::string("00A4040C07") + VOB_AID, Commands().back());
    EXPECT_EQ(VELNA_ERR_FILE_NOT_FOUND, ErrorOf([&] { card->SelectApplication(CByteArray(KAL_AID, true)); }));
}

}  // namespace
