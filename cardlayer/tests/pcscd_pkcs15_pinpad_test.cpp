// PIN commands on each kind of simulated PIN-pad reader through the real pcscd, with a scripted
// keypad: the control structures the reader received, success, a wrong PIN with tries left, cancel,
// time-out and a mismatched confirmation, and the prompt shown on its own thread and closed.
#include "cardlayer/PinpadVendors.h"
#include "cardlayer/tests/P15TestErrors.h"
#include "cardlayer/tests/PcscdP15Support.h"

using namespace Velna;
using namespace Velna::p15test;

namespace {

// Gives a control code as eight upper-case hex digits, the form the codes cut from the control log
// are compared in. The buffer holds those digits and the terminating zero.
std::string Code(unsigned long n) {
    char text[9];
    snprintf(text, sizeof(text), "%08lX", PcscCtlCode(n));
    return text;
}

// A reader of the bench, the codes it takes for verification and change, and the first bytes of
// the structures it gets for an ASCII PIN of 4 to 8 digits.
struct tPinpadReader {
    const char* name;
    const char* kind;
    // Codes are kept as the text Code() gives, so the tests can compare them directly with what
    // PinRequests() returns.
    std::string verifyCode, modifyCode;
    std::string verifyFinishCode, modifyFinishCode;  // start/finish readers only
    // Both heads stop just before the four-byte length of the card command, which the test adds
    // together with the command itself.
    const char* verifyHead;
    const char* changeHead;
};

// Only the second row fills the finish codes, and that is what makes the test expect two requests
// per PIN entry there. The third row expects exactly the values of the first.
const tPinpadReader kReaders[] = {
    {"Jurn Sim PinPad B", "direct", Code(3506), Code(3507), "", "", "1E1E02080008040201090400000000",
     "1E1E020800000808040302030904000102000000"},
    {"Jurn Sim PinPad D", "startfinish", Code(3501), Code(3503), Code(3502), Code(3504),
     "1E1E02080008040201090400000000", "1E1E020800000808040302030904000102000000"},
    {"Jurn Sim PinPad F", "unknowntag", Code(3506), Code(3507), "", "", "1E1E02080008040201090400000000",
     "1E1E020800000808040302030904000102000000"},
    {"Gemplus GemPC Pinpad", "gempc", Code(2116), Code(2117), "", "", "1E1E82000008040201160800000000",
     "1E1E020000000808040302031608000000000000"},
    {"ACS ACR83U", "acr83", Code(3406), Code(3407), "", "", "000082080008040201090400000000",
     "0000020000000808040302030904000102000000"},
};

class PinpadThroughPcscd : public PcscdCardTest {
protected:
    bool Run(tPinOperation operation, const tPin& pin, bool showDlg = false, unsigned long flags = 0) {
        // No test expects 99, so a PinCmd that leaves the count alone cannot pass on a value kept
        // from the call before.
        tries = 99;
        return card->PinCmd(operation, pin, "", "", tries, nullptr, showDlg, nullptr, flags);
    }

    // The PIN requests the reader received (feature and display-text requests left out): code and
    // input.
    std::vector<std::pair<std::string, std::string>> PinRequests() {
        std::vector<std::pair<std::string, std::string>> requests;
        for (const std::string& line : LogOf("control")) {
            // The word "control" and its space take eight characters, so the code starts at index
            // 8 and runs to the next space.
            const size_t codeEnd = line.find(' ', 8);
            const std::string code = line.substr(8, codeEnd - 8);
            // The tests pick requests by index, so other control traffic must not shift the
            // positions.
            if (code == Code(3400) || code == Code(2048))
                continue;
            // The input ends at the next space. Without one the computed length is huge and substr
            // stops at the end of the line.
            requests.push_back({code, line.substr(codeEnd + 1, line.find(' ', codeEnd + 1) - codeEnd - 1)});
        }
        return requests;
    }

    unsigned long tries = 0;
};

// Each round changes the PIN to 2580, so the next round's use of AUTH_PIN relies on Insert
// starting again from the image's own PIN.
TEST_F(PinpadThroughPcscd, EachReaderKindVerifiesAndChangesWithItsStructures) {
    for (const tPinpadReader& reader : kReaders) {
        SCOPED_TRACE(reader.kind);
        Insert("chip0-vob", reader.name);
        ASSERT_NE(nullptr, handler.get()) << "the reader verifies PINs on its keypad";
        const tPin auth = Pin(0x81);

        // Wrong PIN with tries left, then the right one.
        control->keypad({"1111"});
        EXPECT_FALSE(Run(PIN_OP_VERIFY, auth));
        // The wrong entry used one of three tries; the right one below brings the count back to
        // three.
        EXPECT_EQ(2u, tries);
        control->keypad({AUTH_PIN});
        EXPECT_TRUE(Run(PIN_OP_VERIFY, auth));
        EXPECT_EQ(3u, tries);
        EXPECT_EQ(card->KeptPins().count(1), 0u) << "a PIN typed on the keypad is never known";

        // The PIN block is all FF because the host never learns the digits; the reader puts them
        // in. Five header bytes and eight FF make 13 bytes, hence the 0D000000 below, lowest byte
        // first.
        const std::string verifyApdu = "0020008108FFFFFFFFFFFFFFFF";
        auto requests = PinRequests();
        const std::string verifyStruct = std::string(reader.verifyHead) + "0D000000" + verifyApdu;
        if (reader.verifyFinishCode.empty()) {
            // One request for each of the two verifications, so index 1 belongs to the right PIN.
            ASSERT_EQ(2u, requests.size());
            EXPECT_EQ(reader.verifyCode, requests[1].first);
            EXPECT_EQ(verifyStruct, requests[1].second);
        } else {
            // Two verifications with a start and a finish each: indexes 2 and 3 are the pair for
            // the right PIN.
            ASSERT_EQ(4u, requests.size());
            EXPECT_EQ(reader.verifyCode, requests[2].first);
            EXPECT_EQ(verifyStruct, requests[2].second);
            EXPECT_EQ(reader.verifyFinishCode, requests[3].first);
            EXPECT_EQ("-", requests[3].second);
        }
        // What reached the card is the same template with the typed digits in place: four ASCII
        // digits, then four FF left as padding.
        EXPECT_EQ("0020008108" + HexText(CByteArray(AUTH_PIN, false)) + "FFFFFFFF", Commands().back());

        // Change: current PIN, new PIN and its confirmation on the keypad.
        control->clearLog();
        control->keypad({AUTH_PIN, "2580", "2580"});
        EXPECT_TRUE(Run(PIN_OP_CHANGE, auth));
        requests = PinRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(reader.modifyCode, requests[0].first);
        // Two eight-byte blocks, for the current and the new PIN, follow the five header bytes: 5
        // + 16 = 21, or 15 in hex.
        EXPECT_EQ(std::string(reader.changeHead) + "15000000" + "0024008110" + std::string(32, 'F'),
                  requests[0].second);
        // Only a card that really stored the new PIN accepts this entry.
        control->keypad({"2580"});
        EXPECT_TRUE(Run(PIN_OP_VERIFY, auth));

        // The prompt showed around every request and is closed.
        EXPECT_GE(dialogs.PromptsShown(), 3u);
        EXPECT_EQ(0u, dialogs.PromptsOpen());
        // GoogleTest calls TearDown just once, after the whole loop, so each round ends its own
        // card here. The fixture's TearDown must therefore stand being called again.
        TearDown();
    }
}

TEST_F(PinpadThroughPcscd, CancelTimeOutAndMismatchedConfirmation) {
    Insert("chip1-vob", "Jurn Sim PinPad B");
    const tPin sign = Pin(0x82);

    control->keypad({"cancel"});
    // Run's result is dropped because these outcomes arrive as errors, unlike a wrong PIN, for
    // which PinCmd returns false.
    EXPECT_EQ(VELNA_ERR_PIN_CANCEL, ErrorOf([&] { Run(PIN_OP_VERIFY, sign); }));
    control->keypad({"timeout"});
    EXPECT_EQ(VELNA_ERR_TIMEOUT, ErrorOf([&] { Run(PIN_OP_VERIFY, sign); }));
    // The current PIN is right, so the two differing entries after it are what makes the change
    // fail.
    control->keypad({SIGN_PIN, "2222", "3333"});
    EXPECT_EQ(VELNA_NEW_PINS_DIFFER, ErrorOf([&] { Run(PIN_OP_CHANGE, sign); }));
    EXPECT_EQ(0u, dialogs.PromptsOpen());

    // None of these cost a try.
    control->keypad({SIGN_PIN});
    // Success here also shows that the failed change left SIGN_PIN in force.
    EXPECT_TRUE(Run(PIN_OP_VERIFY, sign));
}

TEST_F(PinpadThroughPcscd, WrongPinOnTheKeypadOffersARetry) {
    Insert("chip0-kal", "Jurn Sim PinPad D");
    const tPin auth = Pin(0x81);
    // Both entries serve a single Run call: the first fails, the scripted retry choice sends the
    // reader back to the keypad, and the second succeeds.
    control->keypad({"0000", AUTH_PIN});
    dialogs.badPinChoices = {DLG_RETRY};
    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth, true));
    const auto calls = dialogs.Calls();
    ASSERT_FALSE(calls.empty());
    size_t badPins = 0;
    for (const auto& call : calls) {
        if (call.function == "BadPin") {
            ++badPins;
            EXPECT_EQ(2u, call.tries);
        } else {
            EXPECT_EQ("Pinpad", call.function);
            EXPECT_EQ(DLG_PIN_AUTH, call.usage);
        }
    }
    EXPECT_EQ(1u, badPins);
}

TEST_F(PinpadThroughPcscd, UnblockOnThePinpad) {
    Insert("chip0-vob", "Jurn Sim PinPad B");
    const tPin auth = Pin(0x81);
    // Three wrong PINs block the PIN. They are passed as text, so they use up no keypad entries.
    for (int i = 0; i < 3; i++) {
        unsigned long left = 0;
        card->PinCmd(PIN_OP_VERIFY, auth, "0000", "", left, nullptr, false, nullptr, 0);
    }
    control->clearLog();
    control->keypad({AUTH_PUK, "3690", "3690"});
    EXPECT_TRUE(Run(PIN_OP_UNBLOCK, auth, false, UNLOCK_FLAG_NEW_PIN));
    const auto requests = PinRequests();
    ASSERT_EQ(1u, requests.size());
    // Hex offset 18 is byte 9 of the structure, where the change heads in kReaders also hold 03.
    EXPECT_EQ("03", requests[0].second.substr(18, 2)) << "PUK, new PIN and confirmation asked";
    // The command starts after the 20-byte head and the 4-byte length: 24 bytes, or 48 hex digits.
    // Its last header byte, 10 in hex, announces 16 bytes, for the PUK and the new PIN.
    EXPECT_EQ("002C008110", requests[0].second.substr(48, 10));
    const auto calls = dialogs.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(DLG_PIN_OP_UNBLOCK_CHANGE, calls.back().operation);
    control->keypad({"3690"});
    EXPECT_TRUE(Run(PIN_OP_VERIFY, auth));
}

TEST_F(PinpadThroughPcscd, Acr83HasNoUnblockWithoutPuk) {
    Insert("chip0-vob", "ACS ACR83U");
    const tPin auth = Pin(0x81);
    EXPECT_EQ(VELNA_ERR_CARD_COMM, ErrorOf([&] { Run(PIN_OP_UNBLOCK_NO_PUK, auth, false, UNLOCK_FLAG_NEW_PIN); }));
    // The refusal comes before any PIN request goes to the reader, so nobody is asked to type in
    // vain.
    EXPECT_TRUE(PinRequests().empty());
}

TEST_F(PinpadThroughPcscd, ReadersWithoutUsableFeaturesAreUsedAsPlainReaders) {
    for (const char* name : {"Jurn Sim Reader A", "Jurn Sim PinPad E"}) {
        SCOPED_TRACE(name);
        Insert("chip0-vob", name);
        EXPECT_EQ(nullptr, handler.get());
        EXPECT_FALSE(pinpad->CanVerify());
        // With no keypad to use, PinCmd gets the PIN from the dialog, which takes this scripted
        // answer.
        dialogs.answers = {{DLG_OK, AUTH_PIN, ""}};
        EXPECT_TRUE(Run(PIN_OP_VERIFY, Pin(0x81)));
        EXPECT_EQ("AskPin", dialogs.Calls().back().function);
        TearDown();
    }
}

}  // namespace
