// PINs and PUKs leave nothing behind in freed memory: every heap block freed while the national
// card's PIN commands run (values given, asked through the dialogs, with the PUK of each chip
// version, single sign-on, and the card layer's end) is looked into for the values as they travel
// (a PIN block: digits, then the 0xFF padding; a PUK fills its block).
#include "QuarnBench.h"

#include "../FreedMemoryWatch.h"
#include "../ScriptedPinDialogs.h"

using namespace Velna;
using namespace quarn_test;
using cardlayer_test::CFreedMemoryWatch;
using p15test::CScriptedPinDialogs;

namespace {

const char* const NEW_SIGN_PIN = "975318";
const char* const NEW_AUTH_PIN = "8642";

// The value as it stands in an ASCII PIN block of 8 bytes padded with 0xFF.
std::string Block(const std::string& pin) { return pin + std::string(8 - pin.size(), '\xFF'); }

class PinMemory : public QuarnCardTest, public ::testing::WithParamInterface<tProfile> {};

TEST_P(PinMemory, NoPinOrPukInFreedMemory) {
    const std::vector<std::string> needles = {Block(AUTH_PIN),     Block(SIGN_PIN), Block(NEW_SIGN_PIN),
                                              Block(NEW_AUTH_PIN), AUTH_PUK,        SIGN_PUK};
    CFreedMemoryWatch watch(needles);
    {
        CReader& reader = Insert(GetParam().card);
        reader.setSSO(true);
        const tPin auth = reader.GetPinByID(0x81);
        const tPin sign = reader.GetPinByID(0x82);
        unsigned long tries = 0;

        ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, AUTH_PIN, "", tries, false));
        ASSERT_TRUE(reader.PinCmd(PIN_OP_CHANGE, sign, SIGN_PIN, NEW_SIGN_PIN, tries, false));

        CScriptedPinDialogs dialogs;
        dialogs.answers = {{DLG_OK, NEW_SIGN_PIN, ""}};
        ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, sign, "", "", tries));

        // Blocked, then unblocked with the PUK and a new PIN: one command on chip version 0, the
        // PUK verified on its own on chip version 1.
        while (tries > 0)
            ASSERT_FALSE(reader.PinCmd(PIN_OP_VERIFY, auth, "0000", "", tries, false));
        ASSERT_TRUE(reader.unlockPIN(auth, nullptr, AUTH_PUK, NEW_AUTH_PIN, tries, UNLOCK_FLAG_NEW_PIN_NO_ASKPIN));
        ASSERT_TRUE(reader.unlockPIN(sign, nullptr, SIGN_PUK, nullptr, tries, UNLOCK_FLAG_SAME_PIN));
        ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, auth, NEW_AUTH_PIN, "", tries, false));
    }
    m_layer.reset();  // the kept single-sign-on values go with the card

    EXPECT_GT(watch.BlocksSeen(), 0UL) << "the watch saw no block freed";
    const std::vector<unsigned long> counts = watch.Counts();
    for (size_t i = 0; i < needles.size(); i++)
        EXPECT_EQ(counts[i], 0UL) << "freed blocks still holding value " << i;
}

INSTANTIATE_TEST_SUITE_P(EachChipVersion, PinMemory, ::testing::Values(NationalProfiles()[0], NationalProfiles()[2]),
                         ProfileName);

}  // namespace
