// Recognition: ATR, protocols and the applet probe of every profile, and the probe knobs.
#include "national_card.h"

namespace cardsim::test {
namespace {

// Checks how a host can tell the generated cards apart: by the ATR, by the protocols offered and
// by which of two applet selections succeeds. The cards run first in one reader with the full
// table of expected answers, then in each reader of the bench with a single probe. The last test
// changes the probe's answers through the reader's control options while the card stays connected.
const char* const kSelectVob = "00A4040007604632FF005502";
const char* const kSelectKal = "00A4040007604632FF005503";

struct ProbeCase {
    std::string card;
    std::string atr;
    bool offersT1;
    std::string vob, kal;  // status words of the two applet selections with P2 00
};

class NationalProbe : public NationalCardTest {};

TEST_F(NationalProbe, EachProfileAnswersTheProbeAsItsKindAndAtrSay) {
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
        // T=0 comes first because every card in the table accepts it; T=1 gets its own insertion
        // below.
        CardConnection& card = insertCard(c.card, SCARD_PROTOCOL_T0);
        EXPECT_EQ(toHex(card.atr()), c.atr);
        // Exactly the status word, no data and no 61xx: the host's probe depends on it.
        EXPECT_EQ(tx(card, kSelectVob), c.vob);
        EXPECT_EQ(tx(card, kSelectKal), c.kal);
        if (c.card != "blank") {
            // The applet that the card does have must also answer a selection with P2 0C, which
            // asks for no data. The blank card has neither applet and is left out.
            EXPECT_EQ(tx(card, c.vob == "9000" ? "00A4040C07604632FF005502" : "00A4040C07604632FF005503"), "9000");
        }
        if (c.offersT1) {
            CardConnection& t1 = insertCard(c.card, SCARD_PROTOCOL_T1);
            EXPECT_EQ(t1.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T1));
            EXPECT_EQ(tx(t1, c.vob == "9000" ? kSelectVob : kSelectKal), "9000");
        } else {
            // A card without T=1 must fail at the connection itself, before any command is sent.
            EXPECT_THROW(insertCard(c.card, SCARD_PROTOCOL_T1), PcscError);
        }
    }
}

TEST_F(NationalProbe, EveryReaderTakesEveryProfile) {
    for (std::size_t index = 0; index < bench().readers().size(); ++index) {
        for (const Profile& p : allProfiles()) {
            SCOPED_TRACE(bench().readers()[index].name + " with " + p.image);
            const std::string name = insert(index, imagePath(p.image));
            CardConnection card(context(), name);
            // The blank card answers 6A82 whichever applet is asked for, so its kal value does not
            // matter.
            EXPECT_EQ(tx(card, p.kal ? kSelectKal : kSelectVob), p.chip < 0 ? "6A82" : "9000");
            card.disconnect(SCARD_LEAVE_CARD);
            control(index).remove();
            // The reader must be seen empty before the next card goes in; otherwise the next round
            // could start with the old card still present.
            ASSERT_TRUE(waitForPresence(context(), name, false, std::chrono::seconds(5)));
        }
    }
}

TEST_F(NationalProbe, KnobsChangeTheProbeAnswer) {
    CardConnection& card = insertCard("chip1-vob", SCARD_PROTOCOL_T1);
    reader().option("probe_answer", "data");
    std::string answer = tx(card, kSelectVob);
    // More than four hexadecimal digits means that data precede the status word.
    EXPECT_GT(answer.size(), 4u);
    EXPECT_EQ(answer.substr(answer.size() - 4), "9000");
    reader().option("probe_answer", "61");
    EXPECT_EQ(tx(card, kSelectVob).substr(0, 2), "61");
    reader().option("probe_answer", "status");
    EXPECT_EQ(tx(card, kSelectVob), "9000");

    // One option governs both the missing applet and the missing file EF77 below.
    reader().option("not_found_status", "6A86");
    EXPECT_EQ(tx(card, kSelectKal), "6A86");
    EXPECT_EQ(tx(card, "00A4020C02EF77"), "6A86");
}

}  // namespace
}  // namespace cardsim::test
