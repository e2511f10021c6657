// The card's PINs through the application layer on each national card profile: the list, tries
// left, verify, change and unblock (with the PIN given, and typed on a PIN pad), the XML, CSV and
// TLV exports against expected files, and no PIN in the log.
#include "PcscdAppLayer.h"
#include "PcscdProgramLog.h"

#include "applayer/card/Pins.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"

#include <fstream>
#include <iterator>
#include <map>

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;
using Velna::p15test::CScriptedPinDialogs;

namespace {

// Runs the authentication and the signature PIN of inserted test cards through the PIN list and
// its PIN objects. Each case inserts a card, takes the PINs from the card's list by reference and
// then calls them in order. The order matters, because the card keeps its try counters and changed
// PINs from one step to the next, so a later step relies on what an earlier one left behind. The
// export cases compare whole files, and the last case searches the log text written since it
// began.
const unsigned long AUTH_PIN_REF = 0x81;
const unsigned long SIGN_PIN_REF = 0x82;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing expected file stops the test with its path instead of being compared as empty
    // text.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Pins : public PcscdAppLayerTest, public ::testing::WithParamInterface<tProfile> {
protected:
    // Uses up the tries with wrong PINs until verifyPin reports 0 left; the starting 3 only lets
    // the loop begin. A failed ASSERT leaves this helper, not the test that called it.
    void Block(APL_Pin& pin) {
        unsigned long tries = 3;
        while (tries > 0)
            ASSERT_FALSE(pin.verifyPin("0000", tries, false));
    }
};

TEST_P(Pins, ListFindsEachPinByIndexAndReference) {
    APL_EIDCard& card = InsertEIDCard(GetParam().card);
    APL_Pins* pins = card.getPins();
    EXPECT_EQ(card.getPins(), pins) << "made once";
    // Doubles as the first index out of range: 0 and 1 are valid, 2 is refused.
    const unsigned long count = 2;  // the authentication and the signature PIN
    EXPECT_EQ(pins->count(true), count);
    EXPECT_EQ(pins->count(false), count);
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { pins->getPinByNumber(count); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { pins->getPinByPinRef(0x99); });
    // The same bad index raises a different error through the card than through its PIN list.
    ExpectError(VELNA_ERR_CHECK, [&] { card.getPin(count); });

    APL_Pin* auth = pins->getPinByPinRef(AUTH_PIN_REF);
    EXPECT_EQ(std::string(auth->getLabel()), "Auth PIN");
    // A PIN's index leads back to the same object, not to an equal copy.
    EXPECT_EQ(pins->getPinByNumber(auth->getIndex()), auth);
    EXPECT_EQ(auth->getUsageCode(), PIN_USG_AUTH);
    APL_Pin* sign = pins->getPinByPinRef(SIGN_PIN_REF);
    EXPECT_EQ(std::string(sign->getLabel()), "Signature PIN");
    EXPECT_EQ(sign->getUsageCode(), PIN_USG_SIGN);
    EXPECT_EQ(sign->getId(), 2UL);
}

TEST_P(Pins, VerifyChangeAndUnblock) {
    APL_EIDCard& card = InsertEIDCard(GetParam().card);
    APL_Pin& auth = *card.getPins()->getPinByPinRef(AUTH_PIN_REF);
    APL_Pin& sign = *card.getPins()->getPinByPinRef(SIGN_PIN_REF);
    unsigned long tries = 0;

    EXPECT_EQ(auth.getTriesLeft(), 3L);
    // A wrong PIN is an ordinary false result, not an error, and takes the counter from 3 to 2.
    // The right one below sets it back to 3.
    EXPECT_FALSE(auth.verifyPin("9999", tries, false));
    EXPECT_EQ(tries, 2UL);
    EXPECT_EQ(auth.getTriesLeft(), 2L);
    EXPECT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
    EXPECT_EQ(tries, 3UL);

    // The PIN name of a change means nothing.
    EXPECT_TRUE(sign.changePin(SIGN_PIN, "24680", tries, "any name", false));
    // The old PIN now fails, which proves the change reached the card and costs one try.
    EXPECT_FALSE(sign.verifyPin(SIGN_PIN, tries, false));
    EXPECT_TRUE(sign.verifyPin("24680", tries, false));

    // From here AUTH_PIN is no longer of use: the PIN is blocked, and the unblock below replaces
    // it with 5678.
    Block(auth);
    EXPECT_EQ(auth.getTriesLeft(), 0L);
    EXPECT_EQ(auth.getTriesLeftPuk(), 5UL);
    // With this flag both the PUK and the new PIN come from the caller, so no dialog is needed.
    EXPECT_TRUE(auth.unlockPin(AUTH_PUK, "5678", tries, UNLOCK_FLAG_NEW_PIN_NO_ASKPIN));
    EXPECT_EQ(auth.getTriesLeft(), 3L);
    EXPECT_TRUE(auth.verifyPin("5678", tries, false));

    // A file read after verifying a PIN, through the card's PIN-taking form.
    CByteArray id;
    // The read returns the file's size and must be given 5678, the PIN set by the unblock.
    EXPECT_EQ(card.readFile("3F005F00EF02", id, &auth, "5678"), CardFile(GetParam().card, "3F005F00EF02").Size());
    EXPECT_TRUE(id.Equals(CardFile(GetParam().card, "3F005F00EF02")));
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Pins, ::testing::ValuesIn(NationalProfiles()), ProfileName);

TEST_F(PcscdAppLayerTest, PinsTypedOnThePinPad) {
    APL_EIDCard& card = InsertEIDCard("chip1-kal", "PinPad B");
    ASSERT_TRUE(card.getReaderContext()->isPinpad());
    CScriptedPinDialogs dialogs;  // shows the PIN-pad prompt, never asks
    cardsim::ControlClient& control = Bench().Control("PinPad B");
    APL_Pin& auth = *card.getPins()->getPinByPinRef(AUTH_PIN_REF);
    APL_Pin& sign = *card.getPins()->getPinByPinRef(SIGN_PIN_REF);
    unsigned long tries = 0;

    control.keypad({"1111"});
    // An empty PIN sends the entry to the pad, and so does the null one below. The wrong 1111
    // leaves 2 tries.
    EXPECT_FALSE(auth.verifyPin("", tries, false));
    EXPECT_EQ(tries, 2UL);
    control.keypad({AUTH_PIN});
    EXPECT_TRUE(auth.verifyPin(nullptr, tries, false));
    EXPECT_EQ(tries, 3UL);

    // The entries are used in the order the pad takes them: the old PIN, the new one, then the new
    // one again.
    control.keypad({SIGN_PIN, "97531", "97531"});
    EXPECT_TRUE(sign.changePin("", "", tries, nullptr, false));
    control.request("keypad clear");
    // Here the caller passes the PIN, which checks that the typed 97531 is what the card stored.
    EXPECT_TRUE(sign.verifyPin("97531", tries, false));

    // The PUK from the caller, the new PIN typed.
    control.keypad({"8642", "8642"});
    // The null new PIN together with this flag has it typed, twice as in a change, while the PUK
    // is not typed.
    EXPECT_TRUE(auth.unlockPin(AUTH_PUK, nullptr, tries, UNLOCK_FLAG_NEW_PIN));
    control.request("keypad clear");
    EXPECT_TRUE(auth.verifyPin("8642", tries, false));
    // Each prompt shown was closed again, and the loop below checks that no other kind of dialog
    // was called for.
    EXPECT_EQ(dialogs.PromptsOpen(), 0U);
    for (const auto& call : dialogs.Calls())
        EXPECT_EQ(call.function, "Pinpad");
}

// One PIN export against its expected file, after some wrong authentication PINs.
struct tExport {
    const char* card;
    const char* format;  // "xml", "csv", "tlv"
    // With 1, the chip1-kal exports are made while the authentication PIN has 2 tries left.
    int wrongAuthPins;
};
// GoogleTest finds this by argument type, so it must stay in the namespace of tExport; it names
// the card and format in failure messages.
void PrintTo(const tExport& c, std::ostream* os) { *os << c.card << " " << c.format; }

class PinExports : public PcscdAppLayerTest, public ::testing::WithParamInterface<tExport> {};

TEST_P(PinExports, MatchTheExpectedFile) {
    const tExport& c = GetParam();
    APL_Pins* pins = InsertEIDCard(c.card).getPins();
    unsigned long tries = 0;
    for (int i = 0; i < c.wrongAuthPins; i++)
        ASSERT_FALSE(pins->getPinByPinRef(AUTH_PIN_REF)->verifyPin("0000", tries, false));
    // For chip1-kal and csv the name is pins-chip1-kal.csv, so a new row in EXPORTS needs a file
    // of that pattern.
    const std::string expected = ReadText(std::string(JURN_APPLAYER_EXPECTED_DIR) + "/pins-" + c.card + "." + c.format);
    const std::string format = c.format;
    const std::string path = std::string(getenv("HOME")) + "/pins." + format;
    // Formats other than xml and csv fall through to the TLV writer.
    const bool written = format == "xml"   ? pins->writeXmlToFile(path.c_str())
                         : format == "csv" ? pins->writeCsvToFile(path.c_str())
                                           : pins->writeTlvToFile(path.c_str());
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadText(path), expected);
    // A path whose folder does not exist gives false, not an exception.
    EXPECT_FALSE(
        APL_XMLDoc::writeToFile(CByteArray("00", true), (std::string(getenv("HOME")) + "/no/such/dir/x").c_str()));
}

const tExport EXPORTS[] = {{"chip0-vob", "xml", 0}, {"chip0-vob", "csv", 0}, {"chip0-vob", "tlv", 0},
                           {"chip1-kal", "xml", 1}, {"chip1-kal", "csv", 1}, {"chip1-kal", "tlv", 1}};

INSTANTIATE_TEST_SUITE_P(Cards, PinExports, ::testing::ValuesIn(EXPORTS),
                         [](const ::testing::TestParamInfo<tExport>& info) {
                             // GoogleTest allows no hyphen in a case name, and the card names have
                             // one, so the text goes through CaseNameOf.
                             return CaseNameOf(std::string(info.param.card) + "_" + info.param.format);
                         });

// Every log line of PIN work at the debug level: no PIN or PUK value appears, as the hexadecimal of
// its digits or, for the eight-digit ones (shorter ones may turn up inside any number), as text.
TEST_F(PcscdAppLayerTest, NoPinOrPukReachesTheLog) {
    // Taken before the card is inserted, so that the search covers this case's lines only.
    const std::map<std::string, size_t> before = LogSizes();
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    APL_Pin& auth = *card.getPins()->getPinByPinRef(AUTH_PIN_REF);
    APL_Pin& sign = *card.getPins()->getPinByPinRef(SIGN_PIN_REF);
    // Both new values have eight digits, so they are searched for as text as well as in
    // hexadecimal.
    const char* const newSign = "97531864";
    const char* const newAuth = "86427531";
    unsigned long tries = 0;
    EXPECT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
    EXPECT_TRUE(sign.changePin(SIGN_PIN, newSign, tries, nullptr, false));
    EXPECT_TRUE(auth.unlockPin(AUTH_PUK, newAuth, tries, UNLOCK_FLAG_NEW_PIN_NO_ASKPIN));
    card.getPins()->getXML();

    const std::string logs = LogLinesSince(before);
    // Without this check an empty log would pass, as it holds no PIN either.
    ASSERT_NE(logs.find("Create CAppLayer object"), std::string::npos) << "the log was written";
    for (const std::string& secret : {std::string(AUTH_PIN), std::string(SIGN_PIN), std::string(AUTH_PUK),
                                      std::string(newSign), std::string(newAuth)}) {
        // The digits are taken as characters: 97531864 becomes 3937353331383634.
        const std::string hex = Hex(CByteArray(secret, false));
        if (secret.size() == 8) {
            EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
        }
        EXPECT_EQ(logs.find(hex), std::string::npos) << hex;
    }
}

}  // namespace
