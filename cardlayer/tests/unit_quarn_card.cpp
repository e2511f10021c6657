// The national card class without a card: its cache rule per file, what it says about PINs and
// algorithms, and the operations it refuses before sending anything.
#include "cardlayer/Context.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Velna;
using namespace cardlayer_test;

namespace {

const char* const ATR_CHIP1_KAL = "3BD896008031FE4400531210840F90000F";

// A card object over no connection: its TokenInfo read fails, so it is built disconnected.
class CardWithoutConnection : public ::testing::Test {
protected:
    CContext m_context;
};

TEST_F(CardWithoutConnection, CacheRuleBySumOfTheLastTwoBytes) {
    CQuarnCard card(0, PCSC_PROTOCOL_T0, &m_context, Hex(ATR_CHIP1_KAL), CQuarnCard::DOCUMENT_KAL);
    struct tCase {
        const char* path;
        tCachePolicy policy;
    };
    const tCase cases[] = {
        {"3F005F00EF01", CACHE_SIMPLE},
        {"3F005F00EF02", CACHE_SIMPLE},
        {"3F00DF1EDF1C", CACHE_SIMPLE},
        {"3F00FF02", CACHE_SIMPLE},  // sums 251 and 257
        {"3F00F000", CACHE_SIMPLE},  // any identifier with a cached sum
        {"3F005F00EF08", CACHE_CHECK_DER_TAIL},
        {"3F005F00EF09", CACHE_CHECK_DER_TAIL},
        {"3F005F00EF10", CACHE_CHECK_DER_TAIL},
        {"3F005F00ef11", CACHE_CHECK_DER_TAIL},
        // The PKCS#15 files and the security object, by their identifiers.
        {"3F004F005032", CACHE_SIMPLE},
        {"3F004F005031", CACHE_SIMPLE},
        {"3F002F00", CACHE_SIMPLE},
        {"3F005F00EF04", CACHE_SIMPLE},
        {"3F005F00EF0D", CACHE_SIMPLE},
        {"3F005F00EF0E", CACHE_SIMPLE},
        {"3F005F00EF0F", CACHE_SIMPLE},
        {"3F00F004", CACHE_NONE},  // the security object's sum, another identifier
        {"3F005F00EF03", CACHE_NONE},
        {"3F005F00EF05", CACHE_NONE},
        {"3F005F00EF07", CACHE_NONE},
        {"3F000003", CACHE_NONE},
        {"3F", CACHE_NONE},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(card.GetCacheInfo(c.path).policy, c.policy) << c.path;
    ExpectError(VELNA_ERR_BAD_PATH, [&] { card.GetCacheInfo("3F005F00EFG2"); });
}

TEST_F(CardWithoutConnection, KindChipVersionAndAWithheldSerialNumber) {
    CQuarnCard kal(0, PCSC_PROTOCOL_T0, &m_context, Hex(ATR_CHIP1_KAL), CQuarnCard::DOCUMENT_KAL);
    EXPECT_EQ(kal.GetType(), CARD_KAL);
    EXPECT_EQ(kal.GetChipVersion(), 1U);
    EXPECT_EQ(kal.GetSerialNrBytes().Size(), 0UL);  // no TokenInfo was read
    EXPECT_EQ(kal.GetHandle(), 0U);
    EXPECT_EQ(kal.GetSupportedAlgorithms(), 0x7AUL);

    CQuarnCard vob(0, PCSC_PROTOCOL_T0, &m_context, Hex("3B7F95000080318065B0831100C8120084829000"),
                   CQuarnCard::DOCUMENT_VOB);
    EXPECT_EQ(vob.GetType(), CARD_VOB);
    EXPECT_EQ(vob.GetChipVersion(), 0U);

    // A document kind the probe never gives leaves the type unknown: card-type operations refuse.
    CQuarnCard other(0, PCSC_PROTOCOL_T0, &m_context, Hex(ATR_CHIP1_KAL), 5);
    EXPECT_EQ(other.GetType(), CARD_UNKNOWN);
    ExpectError(VELNA_ERR_CARDTYPE_UNKNOWN, [&] { other.RootCAPubKey(); });
    ExpectError(VELNA_ERR_CARDTYPE_UNKNOWN, [&] { other.Activate("4321", Hex("20261214"), false); });
}

TEST_F(CardWithoutConnection, PinUsageAndRefusedUnblock) {
    CQuarnCard card(0, PCSC_PROTOCOL_T0, &m_context, Hex(ATR_CHIP1_KAL), CQuarnCard::DOCUMENT_VOB);
    tPin pin;
    pin.ulID = 1;
    EXPECT_EQ(card.PinUsage2Dlg(pin, nullptr), DLG_PIN_AUTH);
    pin.ulID = 0;
    pin.ulPinRef = 0x82;
    EXPECT_EQ(card.PinUsage2Dlg(pin, nullptr), DLG_PIN_SIGN);
    pin.ulID = 9;  // the signature PUK
    pin.ulPinRef = 0x84;
    EXPECT_EQ(card.PinUsage2Dlg(pin, nullptr), DLG_PIN_OTHER);

    // Only the two PINs unblock; anything else is refused before a command.
    unsigned long tries = 0;
    pin.ulID = 3;
    ExpectError(VELNA_ERR_PARAM_BAD, [&] { card.unlockPIN(pin, nullptr, "12345678", "1234", tries, 5); });
}

// A national card of chip version 1 whose commands are answered by the test: every command is
// recorded; the answer is 90 00 unless the test says otherwise.
class ScriptedQuarnCard : public CQuarnCard {
public:
    explicit ScriptedQuarnCard(CContext* poContext)
        : CQuarnCard(0, PCSC_PROTOCOL_T0, poContext, Hex(ATR_CHIP1_KAL), CQuarnCard::DOCUMENT_VOB) {}

    CByteArray SendAPDU(const CByteArray& oCmd) override {
        sent.push_back(oCmd.ToString(false));
        return answer ? answer(oCmd) : Hex("9000");
    }
    bool SelectApplet() override { return true; }
    void Lock() override {}
    void Unlock() override {}
    std::map<unsigned long, std::string>& KeptPins() { return m_verifiedPINs; }

    std::vector<std::string> sent;
    std::function<CByteArray(const CByteArray&)> answer;
};

TEST_F(CardWithoutConnection, ChipVersion1SelectionByPath) {
    const struct {
        const char* path;
        bool fileInfo;
        const char* expected;
    } cases[] = {
        {"3F00", false, "00A4090C"},  // the master file itself: no data at all
        {"3F002F00", true, "00A40204022F00"},
        {"3F005F00EF08", false, "00A4090C045F00EF08"},
        {"DF01EF02", false, "00A4090C04DF01EF02"},
    };
    for (const auto& c : cases) {
        ScriptedQuarnCard card(&m_context);
        card.SelectByPathV1(c.path, c.fileInfo);
        ASSERT_EQ(card.sent.size(), 1u) << c.path;
        EXPECT_EQ(card.sent[0], c.expected) << c.path;
    }
}

TEST_F(CardWithoutConnection, DummyActivationCodeTheCardAcceptsIsNotKept) {
    ScriptedQuarnCard card(&m_context);
    card.setSSO(true);
    // The card's activation code happens to be the first dummy: accepted once, then each other
    // code lowers the counter until it is blocked.
    int wrong = 0;
    card.answer = [&](const CByteArray& oCmd) {
        const std::string cmd = oCmd.ToString(false);
        if (cmd.rfind("00200085", 0) != 0)
            return Hex("9000");
        if (cmd == "002000850831323334FFFFFFFF" || cmd == "002000850835323734FFFFFFFF")
            return Hex("9000");
        return Hex(++wrong >= 3 ? "63C0" : wrong == 2 ? "63C1" : "63C2");
    };
    EXPECT_TRUE(card.Activate("1234", Hex("20261214"), true));
    EXPECT_EQ(wrong, 3) << "blocked after the accepted dummy";
    EXPECT_TRUE(card.KeptPins().empty()) << "neither the code nor an accepted dummy is kept";
}

}  // namespace
