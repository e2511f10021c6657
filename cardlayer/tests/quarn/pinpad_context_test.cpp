// A user typing on a PIN-pad reader holds up nothing else of the card layer: pcsc-lite keeps a
// context locked for the whole of a control request, so each card is connected on a context of its
// own and the reader listing and status queries stay on the shared one.
#include "QuarnBench.h"

#include "../ScriptedPinDialogs.h"

#include <atomic>
#include <thread>

using namespace Velna;
using namespace quarn_test;
using Velna::p15test::CScriptedPinDialogs;

namespace {

std::string WaitKeypad(cardsim::ControlClient& control, unsigned long ms) {
    std::string status;
    control.request("wait-keypad " + std::to_string(ms), &status);
    return status;
}

TEST_F(QuarnCardTest, OtherReadersAndTheReaderListAnswerDuringAPinPadWait) {
    CReader& other = Insert("chip0-vob", "Reader A");
    const tPin otherAuth = other.GetPinByID(0x81);
    CReader& pinpad = Insert("chip1-kal", "PinPad B");
    ASSERT_TRUE(pinpad.IsPinpadReader());
    const tPin auth = pinpad.GetPinByID(0x81);
    CScriptedPinDialogs dialogs;  // shows the PIN-pad prompt, never asks
    cardsim::ControlClient& control = Bench().Control("PinPad B");

    std::atomic<bool> verified{false}, finished{false};
    std::thread typing([&] {
        unsigned long tries = 0;
        try {
            verified = pinpad.PinCmd(PIN_OP_VERIFY, auth, "", "", tries, false);
        } catch (...) {
        }
        finished = true;
    });
    // Whatever happens below, the user types the PIN in the end.
    CTypeAtTheEnd typeAtTheEnd(control, typing, AUTH_PIN);
    ASSERT_EQ(WaitKeypad(control, 20000), "waiting");

    // Nobody has typed yet: all of this must complete while the keypad still waits.
    const unsigned long tries = other.PinStatus(otherAuth);
    CReadersInfo listed = m_layer->ListReaders();
    const tCardStatus status = other.Status();
    const CByteArray answer =
        other.SendAPDU(CByteArray("00A40400"
                                  "07"
                                  "604632FF005502",
                                  true));

    EXPECT_FALSE(finished) << "the PIN-pad wait ended before the other calls came back";
    EXPECT_EQ(WaitKeypad(control, 0), "waiting");
    EXPECT_EQ(tries, 3UL);
    EXPECT_GE(listed.ReaderCount(), 2UL);
    EXPECT_EQ(status, CARD_STILL_PRESENT);
    EXPECT_EQ(Hex(answer.GetBytes(answer.Size() - 2)), "9000");

    typeAtTheEnd.Type();
    EXPECT_TRUE(verified) << "the PIN typed after the wait verifies";
}

}  // namespace
