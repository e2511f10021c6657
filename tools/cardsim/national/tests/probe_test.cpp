// Recognition: ATR, protocols and the applet probe of every profile, and the probe knobs.
#include "national_card.h"

namespace cardsim::test {
namespace {

// Neither command has an Le byte, which is why an answer with data could turn into 61xx.
const char* const kSelectVob = "00A4040007604632FF005502";
const char* const kSelectKal = "00A4040007604632FF005503";

struct ProbeCase {
  std::string card;
  std::string atr;
  bool offersT1;
  std::string vob, kal;  // status words of the two applet selections with P2 00
};

class Probe : public NationalCardTest {};

TEST_F(Probe, EachProfileAnswersTheProbeAsItsKindAndAtrSay) {
  const std::vector<ProbeCase> cases = {
      {"chip0-vob", "3B7F95000080318065B0831100C8120084829000", false, "9000", "6A82"},
      {"chip0-kal", "3B7F95000080318065B0831100C8121084829000", false, "6A82", "9000"},
      {"chip1-vob", "3BD896008031FE4400531200840F90001F", true, "9000", "6A82"},
      {"chip1-kal", "3BD896008031FE4400531210840F90000F", true, "6A82", "9000"},
      {"gemsafe", "3B7D95000080318065B0831100C883009000", false, "9000", "6A82"},
      {"blank", "3B021450", false, "6A82", "6A82"},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.card);
    PcscSession& card = insert(c.card, SCARD_PROTOCOL_T0);
    EXPECT_EQ(toHex(card.atr()), c.atr);
    // Exactly the status word, no data and no 61xx: the host's probe depends on it.
    EXPECT_EQ(card.tx(kSelectVob), c.vob);
    EXPECT_EQ(card.tx(kSelectKal), c.kal);
    // P2 0C asks for no file information and must succeed for the applet the card has; the blank
    // card has neither applet, so it is left out.
    if (c.card != "blank") {
      EXPECT_EQ(card.tx(c.vob == "9000" ? "00A4040C07604632FF005502" : "00A4040C07604632FF005503"), "9000");
    }
    if (c.offersT1) {
      PcscSession& t1 = insert(c.card, SCARD_PROTOCOL_T1);
      EXPECT_EQ(t1.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T1));
      EXPECT_EQ(t1.tx(c.vob == "9000" ? kSelectVob : kSelectKal), "9000");
    } else {
      // The fixture's session is released before another one connects, so card must not be used
      // after this line.
      session_.reset();
      EXPECT_THROW(PcscSession(reader_, SCARD_PROTOCOL_T1), std::runtime_error);
    }
  }
}

// Each knob is set while the card is inserted, so the next selection has to show the change
// without a new session.
TEST_F(Probe, KnobsChangeTheProbeAnswer) {
  PcscSession& card = insert("chip1-vob", SCARD_PROTOCOL_T1);
  control().option("probe_answer", "data");
  std::string answer = card.tx(kSelectVob);
  // Four hex digits are the status word alone, so a longer answer proves that data came with it.
  EXPECT_GT(answer.size(), 4u);
  EXPECT_EQ(answer.substr(answer.size() - 4), "9000");
  control().option("probe_answer", "61");
  // The second byte of 61xx tells how much data waits and depends on the image, so the check stops
  // at the first.
  EXPECT_EQ(card.tx(kSelectVob).substr(0, 2), "61");
  control().option("probe_answer", "status");
  EXPECT_EQ(card.tx(kSelectVob), "9000");

  control().option("not_found_status", "6A86");
  EXPECT_EQ(card.tx(kSelectKal), "6A86");
  // The knob has to reach a plain file selection too, not just the applet probe above.
  EXPECT_EQ(card.tx("00A4020C02EF77"), "6A86");
}

}  // namespace
}  // namespace cardsim::test
