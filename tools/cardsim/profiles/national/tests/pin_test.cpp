// PINs, PUKs and the activation code: references, counters, blocking and unblocking per chip
// version, and how long a verification lasts.
#include "national_card.h"

namespace cardsim::test {
namespace {

// Sends PIN and PUK commands to an inserted card over PC/SC and compares the status words with
// exact values. The two helpers build VERIFY commands, one carrying an eight-byte PIN block and
// one with the bare header, which asks for the state without using up a try. Each test works
// through its steps on one card in a fixed order, so an answer such as 63C1 holds only after the
// commands before it, and adding or moving a step shifts the numbers that follow.
std::string verify(const std::string& ref, const std::string& pin) { return "002000" + ref + "08" + pinBlock(pin); }
// In the answer 63Cx the last digit is the number of tries left; 9000 means the reference is
// verified at the moment.
std::string status(const std::string& ref) { return "002000" + ref; }  // VERIFY without data

class NationalPins : public NationalCardTest {};

struct Counters {
    std::string card;
    std::string authPuk, signPuk;  // references
};

TEST_F(NationalPins, TriesCountersBlockingAndStatusPerChipVersion) {
    for (const Counters& c : {Counters{"chip0-vob", "84", "85"}, Counters{"chip1-kal", "83", "84"}}) {
        SCOPED_TRACE(c.card);
        CardConnection& card = insertCard(c.card);
        // Three wrong PINs on 82 count 63C2, 63C1, 63C0, after which even the right PIN gets 6983.
        // Reference 81 stops with one try left, so the right PIN still works there.
        const std::vector<std::pair<std::string, std::string>> steps = {
            {status("81"), "63C3"},           {status("82"), "63C3"},         {status(c.authPuk), "63C5"},
            {status(c.signPuk), "63C5"},      {verify("81", "0000"), "63C2"}, {verify("81", "1111"), "63C1"},
            {verify("81", kAuthPin), "9000"},  // a right PIN restores the counter
            {status("81"), "9000"},           {verify("82", "0000"), "63C2"}, {verify("82", "0000"), "63C1"},
            {verify("82", "0000"), "63C0"},   {status("82"), "63C0"},         {verify("82", kSignPin), "6983"},
            {status("86"), "6A88"},
        };
        for (const auto& [command, expected] : steps)
            EXPECT_EQ(tx(card, command), expected) << command;
        // The status query of the blocked PIN answered 63C0 above; with this option it answers
        // 6983.
        reader().option("blocked_pin_status", "6983");
        EXPECT_EQ(tx(card, status("82")), "6983");
    }
}

TEST_F(NationalPins, UnblockOnChipZeroSendsThePukWithTheCommand) {
    CardConnection& card = insertCard("chip0-kal");
    for (int i = 0; i < 3; ++i)
        tx(card, verify("81", "0000"));
    ASSERT_EQ(tx(card, status("81")), "63C0");
    // A wrong PUK costs a try of the PUK's own counter, which goes from five to four.
    EXPECT_EQ(tx(card, "002C01810800000000FFFFFFFF"), "63C4");       // wrong PUK
    EXPECT_EQ(tx(card, "002C018108" + pinBlock(kAuthPuk)), "9000");  // counter reset, same PIN
    EXPECT_EQ(tx(card, status("81")), "63C3");
    // P1 00 takes the PUK and the new PIN together, two blocks of 8 bytes, hence Lc 10 in
    // hexadecimal; P1 01 above took the PUK alone.
    EXPECT_EQ(tx(card, "002C008110" + pinBlock(kAuthPuk) + pinBlock("9876")), "9000");  // new PIN
    // The old PIN now counts as a wrong one, so three tries become two.
    EXPECT_EQ(tx(card, verify("81", kAuthPin)), "63C2");
    EXPECT_EQ(tx(card, verify("81", "9876")), "9000");
    EXPECT_EQ(tx(card, status("84")), "63C5");  // a right PUK restored its counter
}

TEST_F(NationalPins, UnblockOnChipOneVerifiesThePukFirst) {
    CardConnection& card = insertCard("chip1-vob");
    for (int i = 0; i < 3; ++i)
        tx(card, verify("82", "0000"));
    // P1 02 carries the new PIN and no PUK, so the card relies on an earlier VERIFY of the PUK,
    // here reference 84.
    EXPECT_EQ(tx(card, "002C028208" + pinBlock("5555")), "6982");  // PUK not verified yet
    EXPECT_EQ(tx(card, verify("84", "11111111")), "63C4");
    EXPECT_EQ(tx(card, verify("84", kSignPuk)), "9000");
    EXPECT_EQ(tx(card, "002C028208" + pinBlock("5555")), "9000");
    EXPECT_EQ(tx(card, verify("82", "5555")), "9000");
    for (int i = 0; i < 3; ++i)
        tx(card, verify("81", "0000"));
    EXPECT_EQ(tx(card, verify("83", kAuthPuk)), "9000");
    EXPECT_EQ(tx(card, "002C0381"), "9000");  // counter only
    EXPECT_EQ(tx(card, status("81")), "63C3");
}

TEST_F(NationalPins, ChangeReferenceData) {
    CardConnection& card = insertCard("chip1-kal");
    // The old PIN comes first, then the new one. A wrong old PIN uses up a try, three to two.
    EXPECT_EQ(tx(card, "0024008110" + pinBlock("0000") + pinBlock("4444")), "63C2");
    EXPECT_EQ(tx(card, "0024008110" + pinBlock(kAuthPin) + pinBlock("4444")), "9000");
    EXPECT_EQ(tx(card, verify("81", "4444")), "9000");
}

TEST_F(NationalPins, VerificationLastsUntilResetOrRemoval) {
    CardConnection& card = insertCard("chip1-vob");
    ASSERT_EQ(tx(card, verify("81", kAuthPin)), "9000");
    EXPECT_EQ(tx(card, "00A4040007604632FF005502"), "9000");  // re-selecting the applet
    EXPECT_EQ(tx(card, status("81")), "9000");
    card.reconnect(SCARD_LEAVE_CARD);
    EXPECT_EQ(tx(card, status("81")), "9000");
    card.reconnect(SCARD_RESET_CARD);
    // 63C3 instead of 9000 shows the verification gone and the counter still full. The PIN is
    // verified again below so that the power-off has a verification to end.
    EXPECT_EQ(tx(card, status("81")), "63C3");
    ASSERT_EQ(tx(card, verify("81", kAuthPin)), "9000");
    card.reconnect(SCARD_UNPOWER_CARD);
    EXPECT_EQ(tx(card, status("81")), "63C3");
}

struct Activation {
    std::string card;
    std::string code;
};

TEST_F(NationalPins, ActivationWritesTheTraceFileAfterTheActivationCode) {
    // On chip version 0 the activation code shares reference 85 with the signature PUK.
    for (const Activation& a :
         {Activation{"chip1-vob-not-activated", kActivationCode}, Activation{"chip0-vob", kSignPuk}}) {
        SCOPED_TRACE(a.card);
        CardConnection& card = insertCard(a.card);
        ASSERT_EQ(tx(card, "00A4000C023F00"), "9000");
        ASSERT_EQ(tx(card, "00A4000C020003"), "9000");
        const std::string write =
            "00D600000612345678"
            "0001";
        EXPECT_EQ(tx(card, write), "6982");
        // The same wrong code leaves four of five tries where 85 is the PUK, and two of three
        // where it is the activation code.
        EXPECT_EQ(tx(card, verify("85", "5274")), a.card == "chip0-vob" ? "63C4" : "63C2");
        EXPECT_EQ(tx(card, verify("85", a.code)), "9000");
        EXPECT_EQ(tx(card, write), "9000");
        EXPECT_EQ(tx(card, "00B0000006"), "1234567800019000");
    }
}

}  // namespace
}  // namespace cardsim::test
