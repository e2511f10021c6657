// Recognition of the national card: chip version, document kind, serial number and label of each
// profile, and the answers to the applet probe that make a card national or unknown.
#include "QuarnBench.h"

#include "cardlayer/cardpluginquarn/QuarnCard.h"

using namespace Velna;
using namespace quarn_test;

namespace {

class Recognition : public QuarnCardTest, public ::testing::WithParamInterface<tProfile> {};

TEST_P(Recognition, DocumentKindChipVersionSerialAndLabel) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);

    EXPECT_EQ(reader.GetCardType(), profile.type);
    EXPECT_EQ(QuarnChipVersion(reader.GetATR()), profile.chip);

    // The serial number is the TokenInfo's 8 bytes from offset 7.
    CByteArray tokenInfo = CardFile(profile.card, "3F004F005032");
    EXPECT_EQ(reader.GetSerialNr(), Hex(tokenInfo.GetBytes(7, 8)));
    // The card class gives no label: the PKCS#15 token label stands in.
    EXPECT_FALSE(reader.GetCardLabel().empty());
    EXPECT_EQ(reader.GetPinUsage(reader.GetPinByID(0x81)), PIN_USG_AUTH);
    EXPECT_EQ(reader.GetPinUsage(reader.GetPinByID(0x82)), PIN_USG_SIGN);
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Recognition, ::testing::ValuesIn(NationalProfiles()), ProfileName);

TEST_F(QuarnCardTest, GemsafeCardIsAChipVersion0Card) {
    CReader& reader = Insert("gemsafe");
    EXPECT_EQ(reader.GetCardType(), CARD_VOB);
    EXPECT_EQ(QuarnChipVersion(reader.GetATR()), 0U);
}

TEST_F(QuarnCardTest, BlankCardIsUnknown) {
    CReader& reader = Insert("blank");
    EXPECT_EQ(reader.GetCardType(), CARD_UNKNOWN);
    EXPECT_EQ(reader.GetCardLabel(), "Unknown");
    EXPECT_EQ(reader.GetPinUsage(tPin()), PIN_USG_UNKNOWN);
    cardlayer_test::ExpectError(VELNA_ERR_NOT_SUPPORTED, [&] { reader.ReadFile("3F005F00EF02"); });
}

// The serial number comes from the TokenInfo that the card object reads when it is made.
TEST_F(QuarnCardTest, SerialNumberFromAShortTokenInfo) {
    m_usedReaders.push_back("Reader A");
    Bench().Empty("Reader A");
    // 20 bytes: the serial number is bytes 7 to 14.
    Bench().Control("Reader A").fault("00B00000", "answer 000102030405061122334455667788090A0B0C0D0E0F9000");
    Bench().Insert("Reader A", "chip0-vob");
    CReader& reader = Reader();
    ASSERT_EQ(reader.Status(), CARD_INSERTED);
    EXPECT_EQ(reader.GetSerialNr(), "1122334455667788");
}

TEST_F(QuarnCardTest, CardWhoseTokenInfoCannotBeReadIsLeft) {
    m_usedReaders.push_back("Reader A");
    Bench().Empty("Reader A");
    // Nine bytes hold no serial number: the card object is made disconnected.
    Bench().Control("Reader A").fault("00B00000", "answer 0001020304050607089000");
    Bench().Insert("Reader A", "chip1-vob");
    CReader& reader = Reader();
    ASSERT_EQ(reader.Status(), CARD_INSERTED);
    EXPECT_EQ(reader.GetCardType(), CARD_VOB);
    EXPECT_THROW(reader.ReadFile("3F005F00EF02"), CMWException);
    // Its connection is gone: the next poll drops it and connects anew.
    EXPECT_EQ(reader.Status(true), CARD_OTHER);
    EXPECT_EQ(reader.GetSerialNr(), Hex(CardFile("chip1-vob", "3F004F005032").GetBytes(7, 8)));
}

TEST(QuarnChipVersion, OnlyTheTwoChip1AnswersToReset) {
    EXPECT_EQ(QuarnChipVersion(CByteArray("3BD896008031FE4400531200840F90001F", true)), 1U);
    EXPECT_EQ(QuarnChipVersion(CByteArray("3BD896008031FE4400531210840F90000F", true)), 1U);
    EXPECT_EQ(QuarnChipVersion(CByteArray("3BD896008031FE4400531210840F90001F", true)), 0U);
    EXPECT_EQ(QuarnChipVersion(CByteArray("3BD896008031FE4400531210840F9000", true)), 0U);
    EXPECT_EQ(QuarnChipVersion(CByteArray("3B7F95000080318065B0831100C8120084829000", true)), 0U);
}

// The probe's answers, scripted on the simulated card: the first SELECT (identity card applet), then
// the second (residence permit applet) when the first is not found.
struct tProbeCase {
    const char* name;
    const char* first;
    const char* second;  // null: not scripted
    tCardType type;
};

void PrintTo(const tProbeCase& c, std::ostream* os) { *os << c.name; }

class Probe : public QuarnCardTest, public ::testing::WithParamInterface<tProbeCase> {};

const char* const SELECT_VOB = "00A4040007604632FF005502";
const char* const SELECT_KAL = "00A4040007604632FF005503";

TEST_P(Probe, AnswersDecideTheCard) {
    const tProbeCase& c = GetParam();
    m_usedReaders.push_back("Reader A");
    Bench().Empty("Reader A");
    cardsim::ControlClient& control = Bench().Control("Reader A");
    control.fault(SELECT_VOB, std::string("answer ") + c.first);
    if (c.second != nullptr)
        control.fault(SELECT_KAL, std::string("answer ") + c.second);
    Bench().Insert("Reader A", "chip0-vob");

    CReader& reader = Reader();
    ASSERT_EQ(reader.Status(), CARD_INSERTED);
    EXPECT_EQ(reader.GetCardType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Probe,
    ::testing::Values(tProbeCase{"MoreDataIsTheIdentityCard", "6110", nullptr, CARD_VOB},
                      tProbeCase{"NotFoundThenFoundIsTheResidencePermit", "6A82", "9000", CARD_KAL},
                      tProbeCase{"WrongParametersThenFoundIsTheResidencePermit", "6A86", "9000", CARD_KAL},
                      tProbeCase{"NotFoundThenMoreDataIsTheIdentityCard", "6A82", "6110", CARD_VOB},
                      tProbeCase{"NotFoundTwiceIsUnknown", "6A82", "6A82", CARD_UNKNOWN},
                      tProbeCase{"DataInTheAnswerIsUnknown", "6F0A8408604632FF0055029000", nullptr, CARD_UNKNOWN}),
    [](const ::testing::TestParamInfo<tProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
