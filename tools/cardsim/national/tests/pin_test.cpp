// PINs, PUKs and the activation code: references, counters, blocking and unblocking per chip
// version, and how long a verification lasts.
#include "national_card.h"

namespace cardsim::test {
namespace {

// The length byte is fixed at 08, so pinBlock() has to give sixteen hex digits for a four-digit
// PIN as well as for an eight-digit PUK.
std::string verify(const std::string& ref, const std::string& pin) { return "002000" + ref + "08" + pinBlock(pin); }
// Asking spends no try: below, reference 81 reports 63C3 and the wrong PIN that follows still gets
// 63C2.
std::string status(const std::string& ref) { return "002000" + ref; }  // VERIFY without data

class Pins : public NationalCardTest {};

// The PUK references shift with the chip version, so 84 is the authentication PUK on version 0 but
// the signature PUK on version 1.
struct Counters {
  std::string card;
  std::string authPuk, signPuk;  // references
};

TEST_F(Pins, TriesCountersBlockingAndStatusPerChipVersion) {
  for (const Counters& c : {Counters{"chip0-vob", "84", "85"}, Counters{"chip1-kal", "83", "84"}}) {
    SCOPED_TRACE(c.card);
    PcscSession& card = insert(c.card);
    // The steps share one card and their order matters, since each expected word follows from the
    // tries spent before it. Reference 82 goes 63C2, 63C1, 63C0, after which even the right PIN is
    // refused with 6983.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {status("81"), "63C3"},           {status("82"), "63C3"},
        {status(c.authPuk), "63C5"},      {status(c.signPuk), "63C5"},
        {verify("81", "0000"), "63C2"},   {verify("81", "1111"), "63C1"},
        {verify("81", kAuthPin), "9000"},  // a right PIN restores the counter
        {status("81"), "9000"},           {verify("82", "0000"), "63C2"},
        {verify("82", "0000"), "63C1"},   {verify("82", "0000"), "63C0"},
        {status("82"), "63C0"},           {verify("82", kSignPin), "6983"},
        {status("86"), "6A88"},
    };
    for (const auto& [command, expected] : steps) EXPECT_EQ(card.tx(command), expected) << command;
    // The option changes how a blocked PIN answers a status query: 82 gave 63C0 above and now
    // gives 6983.
    control().option("blocked_pin_status", "6983");
    EXPECT_EQ(card.tx(status("82")), "6983");
  }
}

// P1 tells what the data holds: 01 is the PUK alone, 00 is the PUK followed by a new PIN, hence
// the length 10 (two blocks of 8 bytes).
TEST_F(Pins, UnblockOnChipZeroSendsThePukWithTheCommand) {
  PcscSession& card = insert("chip0-kal");
  for (int i = 0; i < 3; ++i) card.tx(verify("81", "0000"));
  ASSERT_EQ(card.tx(status("81")), "63C0");
  EXPECT_EQ(card.tx("002C01810800000000FFFFFFFF"), "63C4");        // wrong PUK
  EXPECT_EQ(card.tx("002C018108" + pinBlock(kAuthPuk)), "9000");  // counter reset, same PIN
  EXPECT_EQ(card.tx(status("81")), "63C3");
  EXPECT_EQ(card.tx("002C008110" + pinBlock(kAuthPuk) + pinBlock("9876")), "9000");  // new PIN
  // The old PIN now counts as a wrong one and takes the fresh counter from 3 to 2.
  EXPECT_EQ(card.tx(verify("81", kAuthPin)), "63C2");
  EXPECT_EQ(card.tx(verify("81", "9876")), "9000");
  EXPECT_EQ(card.tx(status("84")), "9000");  // the PUK stays verified
}

// Here the PUK goes in by VERIFY beforehand, so P1 02 carries the new PIN alone and P1 03 carries
// no data.
TEST_F(Pins, UnblockOnChipOneVerifiesThePukFirst) {
  PcscSession& card = insert("chip1-vob");
  for (int i = 0; i < 3; ++i) card.tx(verify("82", "0000"));
  EXPECT_EQ(card.tx("002C028208" + pinBlock("5555")), "6982");  // PUK not verified yet
  EXPECT_EQ(card.tx(verify("84", "11111111")), "63C4");
  EXPECT_EQ(card.tx(verify("84", kSignPuk)), "9000");
  EXPECT_EQ(card.tx("002C028208" + pinBlock("5555")), "9000");
  EXPECT_EQ(card.tx(verify("82", "5555")), "9000");
  for (int i = 0; i < 3; ++i) card.tx(verify("81", "0000"));
  EXPECT_EQ(card.tx(verify("83", kAuthPuk)), "9000");
  EXPECT_EQ(card.tx("002C0381"), "9000");  // counter only
  EXPECT_EQ(card.tx(status("81")), "63C3");
}

TEST_F(Pins, ChangeReferenceData) {
  PcscSession& card = insert("chip1-kal");
  // A wrong old PIN costs a try just as in VERIFY, so the counter falls from 3 to 2.
  EXPECT_EQ(card.tx("0024008110" + pinBlock("0000") + pinBlock("4444")), "63C2");
  EXPECT_EQ(card.tx("0024008110" + pinBlock(kAuthPin) + pinBlock("4444")), "9000");
  EXPECT_EQ(card.tx(verify("81", "4444")), "9000");
}

TEST_F(Pins, VerificationLastsUntilResetOrRemoval) {
  PcscSession& card = insert("chip1-vob");
  ASSERT_EQ(card.tx(verify("81", kAuthPin)), "9000");
  EXPECT_EQ(card.tx("00A4040007604632FF005502"), "9000");  // re-selecting the applet
  EXPECT_EQ(card.tx(status("81")), "9000");
  card.reconnect(SCARD_LEAVE_CARD);
  EXPECT_EQ(card.tx(status("81")), "9000");
  card.reconnect(SCARD_RESET_CARD);
  EXPECT_EQ(card.tx(status("81")), "63C3");
  ASSERT_EQ(card.tx(verify("81", kAuthPin)), "9000");
  card.reconnect(SCARD_UNPOWER_CARD);
  EXPECT_EQ(card.tx(status("81")), "63C3");
}

struct Activation {
  std::string card;
  std::string code;
};

// Both cards must refuse the write until reference 85 is verified, then take it and return the
// same bytes.
TEST_F(Pins, ActivationWritesTheTraceFileAfterTheActivationCode) {
  // On chip version 0 the activation code shares reference 85 with the signature PUK.
  for (const Activation& a : {Activation{"chip1-vob-not-activated", kActivationCode}, Activation{"chip0-vob", kSignPuk}}) {
    SCOPED_TRACE(a.card);
    PcscSession& card = insert(a.card);
    ASSERT_EQ(card.tx("00A4000C023F00"), "9000");
    // UPDATE BINARY and READ BINARY below name no file, so 0003 has to be the current one first.
    ASSERT_EQ(card.tx("00A4000C020003"), "9000");
    const std::string write = "00D600000612345678" "0001";
    EXPECT_EQ(card.tx(write), "6982");
    // The first wrong code shows whose counter it is: the PUK starts at five tries, the activation
    // code at three.
    EXPECT_EQ(card.tx(verify("85", "5274")), a.card == "chip0-vob" ? "63C4" : "63C2");
    EXPECT_EQ(card.tx(verify("85", a.code)), "9000");
    EXPECT_EQ(card.tx(write), "9000");
    EXPECT_EQ(card.tx("00B0000006"), "1234567800019000");
  }
}

}  // namespace
}  // namespace cardsim::test
