// The national card class without a card: its cache rule per file, what it says about PINs and
// algorithms, and the operations it refuses before sending anything.
#include "cardlayer/Context.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
        {"3F004F005032", CACHE_NONE},
        {"3F004F005031", CACHE_NONE},
        {"3F002F00", CACHE_NONE},
        {"3F005F00EF03", CACHE_NONE},
        {"3F005F00EF04", CACHE_NONE},
        {"3F005F00EF07", CACHE_NONE},
        {"3F000003", CACHE_NONE},
        {"3F005F00EF0D", CACHE_NONE},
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

}  // namespace
