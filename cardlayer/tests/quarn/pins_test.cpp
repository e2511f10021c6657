// The national card's PINs through the reader on each profile: verify, change, tries left, blocking,
// unblocking with the PUK of each chip version, the PIN dialogs and the PIN pad, and activation.
#include "QuarnBench.h"

#include "../ScriptedPinDialogs.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include <algorithm>
#include <chrono>
#include <future>

using namespace Velna;
using namespace quarn_test;
using cardlayer_test::ExpectError;
using p15test::CScriptedPinDialogs;

namespace {

const char* const TRACE_FILE = "3F000003";

bool HasCommand(const std::vector<std::string>& commands, const std::string& prefix) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
}

class Pins : public QuarnCardTest, public ::testing::WithParamInterface<tProfile> {
protected:
    tPin AuthPin() { return Reader().GetPinByID(0x81); }
    tPin SignPin() { return Reader().GetPinByID(0x82); }
    bool Verify(const tPin& pin, const std::string& value, unsigned long& tries) {
        return Reader().PinCmd(PIN_OP_VERIFY, pin, value, "", tries, false);
    }
    void Block(const tPin& pin) {
        unsigned long tries = 3;
        while (tries > 0)
            ASSERT_FALSE(Verify(pin, "0000", tries));
    }
};

TEST_P(Pins, VerifyChangeAndTriesLeft) {
    CReader& reader = Insert(GetParam().card);
    tPin auth = AuthPin();
    ASSERT_TRUE(auth.bValid);
    EXPECT_EQ(reader.PinStatus(auth), 3UL);

    unsigned long tries = 0;
    EXPECT_FALSE(Verify(auth, "9999", tries));
    EXPECT_EQ(tries, 2UL);
    EXPECT_EQ(reader.PinStatus(auth), 2UL);
    EXPECT_TRUE(Verify(auth, AUTH_PIN, tries));
    EXPECT_EQ(tries, 3UL);
    EXPECT_EQ(reader.PinStatus(auth), 3UL);  // verified in this session

    tPin sign = SignPin();
    EXPECT_TRUE(reader.PinCmd(PIN_OP_CHANGE, sign, SIGN_PIN, "24680", tries, false));
    EXPECT_FALSE(Verify(sign, SIGN_PIN, tries));
    EXPECT_EQ(tries, 2UL);
    EXPECT_TRUE(Verify(sign, "24680", tries));
    // A PIN in the wrong format never reaches the card.
    ExpectError(VELNA_ERR_PIN_FORMAT, [&] { Verify(sign, "12a4", tries); });
    ExpectError(VELNA_ERR_PIN_FORMAT, [&] { Verify(sign, "123", tries); });
}

TEST_P(Pins, BlockedPinHasNoTriesLeftAndUnblocksWithItsPuk) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    tPin auth = AuthPin();
    Block(auth);
    EXPECT_EQ(reader.PinStatus(auth), 0UL);
    unsigned long tries = 9;
    EXPECT_FALSE(Verify(auth, AUTH_PIN, tries));
    EXPECT_EQ(tries, 0UL);
    EXPECT_EQ(reader.getTriesLeftPuk(auth), 5UL);

    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(reader.unlockPIN(auth, nullptr, AUTH_PUK, "5678", tries, UNLOCK_FLAG_NEW_PIN_NO_ASKPIN));
    EXPECT_EQ(tries, 5UL);
    std::vector<std::string> commands = Bench().Commands("Reader A");
    if (profile.chip == 0) {
        EXPECT_TRUE(HasCommand(commands, "002C008110"));  // PUK and new PIN in one command
    } else {
        EXPECT_TRUE(HasCommand(commands, "0020008308"));  // the PUK on its own
        EXPECT_TRUE(HasCommand(commands, "002C028108"));  // then the new PIN
    }
    EXPECT_TRUE(Verify(auth, "5678", tries));
    EXPECT_EQ(reader.PinStatus(auth), 3UL);
}

TEST_P(Pins, UnblockKeepingThePin) {
    CReader& reader = Insert(GetParam().card);
    tPin sign = SignPin();
    Block(sign);
    unsigned long tries = 0;
    EXPECT_TRUE(reader.unlockPIN(sign, nullptr, SIGN_PUK, nullptr, tries, UNLOCK_FLAG_SAME_PIN));
    EXPECT_EQ(reader.PinStatus(sign), 3UL);
    EXPECT_TRUE(Verify(sign, SIGN_PIN, tries));
}

TEST_P(Pins, WrongPukAndPukReferences) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    tPin sign = SignPin();
    unsigned long tries = 0;
    EXPECT_FALSE(reader.unlockPIN(sign, nullptr, "11112222", "2468", tries, UNLOCK_FLAG_NEW_PIN_NO_ASKPIN));
    EXPECT_EQ(tries, 4UL);
    Bench().Control("Reader A").clearLog();
    EXPECT_EQ(reader.getTriesLeftPuk(sign), 4UL);
    // The signature PUK: 85 on chip version 0, 84 on chip version 1.
    EXPECT_EQ(Bench().Commands("Reader A"), std::vector<std::string>{profile.chip == 0 ? "0020008500" : "0020008400"});
    EXPECT_TRUE(Verify(sign, SIGN_PIN, tries));  // the PIN itself was not touched

    tPin other = sign;
    other.ulID = 3;
    Bench().Control("Reader A").clearLog();
    ExpectError(VELNA_ERR_PARAM_BAD, [&] { reader.unlockPIN(other, nullptr, SIGN_PUK, "2468", tries, 5); });
    EXPECT_TRUE(Bench().Commands("Reader A").empty());
}

TEST_P(Pins, PinsAskedThroughTheDialogs) {
    CReader& reader = Insert(GetParam().card);
    CScriptedPinDialogs dialogs;
    dialogs.answers = {{DLG_OK, "1111", ""}, {DLG_OK, AUTH_PIN, ""}};
    dialogs.badPinChoices = {DLG_RETRY};
    unsigned long tries = 0;
    EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, AuthPin(), "", "", tries));
    std::vector<CScriptedPinDialogs::tCall> calls = dialogs.Calls();
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].function, "AskPin");
    EXPECT_EQ(calls[0].usage, DLG_PIN_AUTH);
    EXPECT_EQ(calls[1].function, "BadPin");
    EXPECT_EQ(calls[1].tries, 2U);
    EXPECT_EQ(calls[2].function, "AskPin");

    // A change asks both PINs in one window; a cancel there is the caller's error.
    dialogs.answers = {{DLG_OK, SIGN_PIN, "97531"}, {DLG_CANCEL, "", ""}};
    EXPECT_TRUE(reader.PinCmd(PIN_OP_CHANGE, SignPin(), "", "", tries));
    EXPECT_EQ(dialogs.Calls()[3].function, "AskPins");
    EXPECT_EQ(dialogs.Calls()[3].usage, DLG_PIN_SIGN);
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { reader.PinCmd(PIN_OP_VERIFY, SignPin(), "", "", tries); });
    EXPECT_TRUE(Verify(SignPin(), "97531", tries));

    // Unblocking with the caller's PUK and a new PIN to be chosen: the dialog asks the new PIN.
    Block(AuthPin());
    dialogs.answers = {{DLG_OK, "", "8642"}};
    EXPECT_TRUE(reader.unlockPIN(AuthPin(), nullptr, AUTH_PUK, nullptr, tries, UNLOCK_FLAG_NEW_PIN));
    EXPECT_TRUE(Verify(AuthPin(), "8642", tries));
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Pins, ::testing::ValuesIn(NationalProfiles()), ProfileName);

TEST_F(QuarnCardTest, BlockedPinAnswering6983HasNoTriesLeft) {
    for (const char* card : {"chip0-vob", "chip1-vob"}) {
        SCOPED_TRACE(card);
        CReader& reader = Insert(card);
        Bench().Control("Reader A").option("blocked_pin_status", "6983");
        tPin auth = reader.GetPinByID(0x81);
        unsigned long tries = 3;
        while (tries > 0)
            ASSERT_FALSE(reader.PinCmd(PIN_OP_VERIFY, auth, "0000", "", tries, false));
        EXPECT_EQ(reader.PinStatus(auth), 0UL);
    }
}

TEST_F(QuarnCardTest, PinTypedOnThePinPad) {
    CReader& reader = Insert("chip1-kal", "PinPad B");
    ASSERT_TRUE(reader.IsPinpadReader());
    CScriptedPinDialogs dialogs;  // shows the PIN-pad prompt, never asks
    cardsim::ControlClient& control = Bench().Control("PinPad B");
    tPin auth = reader.GetPinByID(0x81);
    unsigned long tries = 0;

    control.keypad({AUTH_PIN});
    EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries));
    control.keypad({"1111"});
    EXPECT_FALSE(reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries, false));
    EXPECT_EQ(tries, 2UL);
    control.keypad({"cancel"});
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries); });
    EXPECT_GE(dialogs.PromptsShown(), 3U);
    EXPECT_EQ(dialogs.PromptsOpen(), 0U);
    for (const auto& call : dialogs.Calls())
        EXPECT_EQ(call.function, "Pinpad");
}

// A prompt that is slow to go after its close does not keep the command (and the card transaction)
// waiting.
TEST_F(QuarnCardTest, PinPadCommandDoesNotWaitForItsPromptToGo) {
    CReader& reader = Insert("chip1-kal", "PinPad B");
    ASSERT_TRUE(reader.IsPinpadReader());
    CScriptedPinDialogs dialogs;
    dialogs.HoldPromptsAfterClose();
    tPin auth = reader.GetPinByID(0x81);
    Bench().Control("PinPad B").keypad({AUTH_PIN});
    auto command = std::async(std::launch::async, [&] {
        unsigned long tries = 0;
        return reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries);
    });
    const bool returned = command.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    dialogs.ReleaseHeldPrompts();
    ASSERT_TRUE(returned) << "the command waited for its prompt";
    EXPECT_TRUE(command.get());
    EXPECT_EQ(dialogs.PromptsOpen(), 0U) << "closed";
    dialogs.WaitPromptsReturned();
}

TEST_F(QuarnCardTest, PinPadNotUsedForAPinTheCallerGives) {
    CReader& reader = Insert("chip0-vob", "PinPad B");
    unsigned long tries = 0;
    EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x82), SIGN_PIN, "", tries));
    EXPECT_TRUE(HasCommand(Bench().Commands("PinPad B"), "0020008208"));
}

// The PIN requests a PIN-pad reader received: the input of each control request but the feature
// list.
std::vector<std::string> PinpadRequests(cardsim::ControlClient& control) {
    std::vector<std::string> inputs;
    for (const std::string& line : control.log()) {
        // "control <code> <input> <outcome>"
        if (line.compare(0, 8, "control ") != 0 || line.compare(8, 8, "42000D48") == 0)
            continue;
        const size_t input = line.find(' ', 8) + 1;
        inputs.push_back(line.substr(input, line.find(' ', input) - input));
    }
    return inputs;
}

// Chip version 1 unblocks in two steps, both on the keypad: the PUK is verified on its own, then the
// reset carries the new PIN alone, typed and confirmed.
TEST_F(QuarnCardTest, Chip1UnblocksOnThePinPad) {
    CReader& reader = Insert("chip1-vob", "PinPad B");
    ASSERT_TRUE(reader.IsPinpadReader());
    CScriptedPinDialogs dialogs;
    cardsim::ControlClient& control = Bench().Control("PinPad B");
    tPin auth = reader.GetPinByID(0x81);
    unsigned long tries = 3;
    while (tries > 0)
        ASSERT_FALSE(reader.PinCmd(PIN_OP_VERIFY, auth, "0000", "", tries, false));
    control.clearLog();

    control.keypad({AUTH_PUK, "3690", "3690"});
    EXPECT_TRUE(reader.unlockPIN(auth, nullptr, nullptr, nullptr, tries, UNLOCK_FLAG_NEW_PIN));
    std::vector<std::string> requests = PinpadRequests(control);
    ASSERT_EQ(requests.size(), 2U);
    // The PIN_VERIFY_STRUCTURE's APDU (after its 19 bytes) and the PIN_MODIFY_STRUCTURE's (after 24).
    EXPECT_EQ(requests[0].substr(38, 10), "0020008308") << "the PUK, reference 83";
    EXPECT_EQ(requests[1].substr(18, 2), "01") << "the new PIN and its confirmation only";
    EXPECT_EQ(requests[1].substr(48, 10), "002C028108") << "the reset with the new PIN";
    EXPECT_TRUE(dialogs.Calls().size() >= 2U);
    for (const auto& call : dialogs.Calls())
        EXPECT_EQ(call.function, "Pinpad") << "nothing asked outside the PIN pad";
    EXPECT_EQ(dialogs.PromptsOpen(), 0U);
    EXPECT_EQ(reader.PinStatus(auth), 3UL);
    EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, "3690", "", tries, false));
}

// Every PIN-pad kind of the bench, on both chip versions: a change typed on the keypad (current
// PIN, new PIN, confirmation) is made and made back, and an unblock with the PUK sets a new PIN
// (chip version 0 in one command with two PINs, chip version 1 as a reset with the new PIN alone);
// none of them costs a try and nothing is asked outside the PIN pad.
struct tPinPadKind {
    const char* reader;
    const char* kind;
};
void PrintTo(const tPinPadKind& kind, std::ostream* os) { *os << kind.kind; }
const tPinPadKind kPinPadKinds[] = {
    {"PinPad B", "direct"},    {"PinPad D", "startfinish"}, {"PinPad F", "unknowntag"},
    {"GemPC Pinpad", "gempc"}, {"ACR83U", "acr83"},
};

class PinPadKinds : public QuarnCardTest, public ::testing::WithParamInterface<tPinPadKind> {};

TEST_P(PinPadKinds, ChangeAndUnblockOnTheKeypad) {
    for (const char* card : {"chip0-vob", "chip1-vob"}) {
        SCOPED_TRACE(card);
        CReader& reader = Insert(card, GetParam().reader);
        ASSERT_TRUE(reader.IsPinpadReader());
        CScriptedPinDialogs dialogs;  // shows the PIN-pad prompt, never asks
        cardsim::ControlClient& control = Bench().Control(GetParam().reader);
        const tPin auth = reader.GetPinByID(0x81);
        unsigned long tries = 0;

        control.keypad({AUTH_PIN, "2580", "2580"});
        EXPECT_TRUE(reader.PinCmd(PIN_OP_CHANGE, auth, "", "", tries, false));
        EXPECT_EQ(reader.PinStatus(auth), 3UL) << "no try used";
        control.keypad({"2580", AUTH_PIN, AUTH_PIN});
        EXPECT_TRUE(reader.PinCmd(PIN_OP_CHANGE, auth, "", "", tries, false));
        EXPECT_EQ(reader.PinStatus(auth), 3UL) << "no try used";
        EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, AUTH_PIN, "", tries, false)) << "changed back";

        tries = 3;
        while (tries > 0)
            ASSERT_FALSE(reader.PinCmd(PIN_OP_VERIFY, auth, "0000", "", tries, false));
        control.keypad({AUTH_PUK, "3690", "3690"});
        EXPECT_TRUE(reader.unlockPIN(auth, nullptr, nullptr, nullptr, tries, UNLOCK_FLAG_NEW_PIN));
        EXPECT_EQ(reader.PinStatus(auth), 3UL);
        EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, "3690", "", tries, false)) << "unblocked with the new PIN";

        EXPECT_EQ(dialogs.PromptsOpen(), 0U);
        for (const auto& call : dialogs.Calls())
            EXPECT_EQ(call.function, "Pinpad") << "nothing asked outside the PIN pad";
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, PinPadKinds, ::testing::ValuesIn(kPinPadKinds),
                         [](const auto& info) { return std::string(info.param.kind); });

// A reader that refuses the request with 6B 80: a PIN-pad error, not a wrong PIN; no try is used
// and the prompt is closed.
TEST_F(QuarnCardTest, PinPadRefusalIsAPinPadError) {
    CReader& reader = Insert("chip1-kal", "PinPad B");
    CScriptedPinDialogs dialogs;
    cardsim::ControlClient& control = Bench().Control("PinPad B");
    tPin auth = reader.GetPinByID(0x81);
    unsigned long tries = 0;
    control.keypad({AUTH_PIN});
    control.fault("0020008108", "answer 6B80");
    ExpectError(VELNA_PINPAD_ERR, [&] { reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries); });
    EXPECT_EQ(dialogs.PromptsShown(), 1U);
    EXPECT_EQ(dialogs.PromptsOpen(), 0U);
    for (const auto& call : dialogs.Calls())
        EXPECT_NE(call.function, "BadPin");
    EXPECT_EQ(reader.PinStatus(auth), 3UL);
    control.keypad({AUTH_PIN});
    EXPECT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, "", "", tries));
}

// Activation: the activation code (reference 85) of chip version 1 cards.
class Activation : public QuarnCardTest {
protected:
    CByteArray Trace(CReader& reader) { return reader.ReadFile(TRACE_FILE); }
    const CByteArray date = CByteArray("20261214", true);
};

TEST_F(Activation, WritesTheDateAndBlocksTheCode) {
    CReader& reader = Insert("chip1-vob-not-activated");
    EXPECT_EQ(reader.getActivateTriesLeft(), 3UL);
    EXPECT_TRUE(reader.Activate(ACTIVATION_CODE, date, true));
    CByteArray trace = Trace(reader);
    EXPECT_EQ(Hex(trace.GetBytes(0, 6)), "202612140001");
    EXPECT_EQ(reader.getActivateTriesLeft(), 0UL);
    // Activated once, never again.
    try {
        reader.Activate(ACTIVATION_CODE, date, true);
        ADD_FAILURE() << "activated twice";
    } catch (const CMWException& e) {
        EXPECT_EQ(e.GetError(), COMPAT_ERR_PIN_CODE_BLOCKED);
    }
}

TEST_F(Activation, WithoutBlockingTheCodeStaysUsable) {
    CReader& reader = Insert("chip1-kal");
    EXPECT_TRUE(reader.Activate(ACTIVATION_CODE, date, false));
    EXPECT_EQ(reader.getActivateTriesLeft(), 3UL);
}

TEST_F(Activation, WrongCodeAndWrongDataLength) {
    CReader& reader = Insert("chip1-vob-not-activated");
    CByteArray before = Trace(reader);
    try {
        reader.Activate("1111", date, true);
        ADD_FAILURE() << "a wrong code activated the card";
    } catch (const CMWException& e) {
        EXPECT_EQ(e.GetError(), COMPAT_ERR_PIN_CODE_INCORRECT);
    }
    EXPECT_EQ(reader.getActivateTriesLeft(), 2UL);
    // Three bytes of data: the code is verified, nothing is written.
    EXPECT_FALSE(reader.Activate(ACTIVATION_CODE, CByteArray("202612", true), true));
    EXPECT_TRUE(Trace(reader).Equals(before));
}

TEST_F(Activation, CodeThatIsTheDummyStillEndsBlocked) {
    CReader& reader = Insert("chip1-vob-not-activated");
    // Give the card the very code that is sent to use up the tries.
    tPin code;
    code.bValid = true;
    code.csLabel = "Card Activation Code";
    code.ulID = 7;
    code.ulMinLen = 4;
    code.ulStoredLen = 8;
    code.ulMaxLen = 8;
    code.ulPinRef = 0x85;
    code.ucPadChar = 0xFF;
    unsigned long tries = 0;
    ASSERT_TRUE(reader.PinCmd(PIN_OP_CHANGE, code, ACTIVATION_CODE, "5274", tries, false));

    EXPECT_TRUE(reader.Activate("5274", date, true));
    EXPECT_EQ(reader.getActivateTriesLeft(), 0UL);
}

}  // namespace
