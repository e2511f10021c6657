// Signatures of the national card through the reader: both keys with each hash on each profile,
// verified with OpenSSL against the certificates read from the card; the MSE commands; the PIN of
// a signature (single sign-on, dialog, PIN pad); a card pulled during a signature.
#include "QuarnBench.h"
#include "SignatureCheck.h"

#include "../ScriptedPinDialogs.h"
#include "cardlayer/SignatureBlocks.h"

#include <algorithm>
#include <memory>

using namespace Velna;
using namespace quarn_test;
using cardlayer_test::ExpectError;
using p15test::CScriptedPinDialogs;

namespace {

struct tHash {
    const char* name;  // OpenSSL digest name
    tSignAlgo algo;
};
const tHash HASHES[] = {{"SHA1", SIGN_SHA1_RSA_PKCS},     {"SHA256", SIGN_SHA256_RSA_PKCS},
                        {"SHA384", SIGN_SHA384_RSA_PKCS}, {"SHA512", SIGN_SHA512_RSA_PKCS},
                        {"MD5", SIGN_MD5_RSA_PKCS},       {"RIPEMD160", SIGN_RIPEMD160_RSA_PKCS}};

const CByteArray MESSAGE("Torlanda: the signed text", false);

class Signing : public QuarnCardTest, public ::testing::WithParamInterface<tProfile> {
protected:
    // Turns single sign-on on and verifies the key's PIN, so that signatures use that PIN.
    void Login(CReader& reader, const tPrivKey& key) {
        unsigned long tries = 0;
        tPin pin = reader.GetPinByID(key.ulAuthID);
        reader.setSSO(true);
        ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, pin, key.ulAuthID == 0x81 ? AUTH_PIN : SIGN_PIN, "", tries));
    }
};

TEST_P(Signing, BothKeysWithEachHashVerifyAgainstTheCardsCertificates) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    for (unsigned long keyID : {AUTH_KEY_ID, SIGN_KEY_ID}) {
        tPrivKey key = reader.GetPrivKeyByID(keyID);
        ASSERT_TRUE(key.bValid) << keyID;
        tCert cert = reader.GetCertByID(keyID);
        ASSERT_TRUE(cert.bValid) << keyID;
        PkeyPtr publicKey = PublicKeyOf(reader.ReadFile(cert.csPath));
        Login(reader, key);

        for (const tHash& hash : HASHES) {
            SCOPED_TRACE(std::string(hash.name) + " with key " + std::to_string(keyID));
            CByteArray signature = reader.Sign(key, hash.algo, Digest(hash.name, MESSAGE));
            EXPECT_EQ(signature.Size(), key.ulKeyLenBytes);
            EXPECT_TRUE(Verifies(publicKey.get(), hash.name, MESSAGE, signature));
        }
        // A whole DigestInfo from the caller is signed as given.
        CByteArray digestInfo = MakeDigestInfo(SIGN_SHA256_RSA_PKCS, Digest("SHA256", MESSAGE));
        CByteArray signature = reader.Sign(key, SIGN_RSA_PKCS, digestInfo);
        EXPECT_TRUE(Verifies(publicKey.get(), "SHA256", MESSAGE, signature));
        EXPECT_TRUE(Recover(publicKey.get(), signature).Equals(digestInfo));
    }
}

TEST_P(Signing, SecurityEnvironmentAlwaysNamesAlgorithmAndKey) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    tPrivKey key = reader.GetPrivKeyByID(SIGN_KEY_ID);
    Login(reader, key);
    unsigned char keyRef = static_cast<unsigned char>(key.ulKeyRef | (profile.chip == 1 ? 0x80 : 0x00));
    char keyHex[3];
    snprintf(keyHex, sizeof(keyHex), "%02X", keyRef);

    struct tCase {
        tSignAlgo algo;
        CByteArray data;
        const char* mseAlgo;
    };
    const tCase cases[] = {
        {SIGN_SHA1_RSA_PKCS, Digest("SHA1", MESSAGE), "12"},
        {SIGN_SHA256_RSA_PKCS, Digest("SHA256", MESSAGE), "42"},
        {SIGN_SHA384_RSA_PKCS, Digest("SHA384", MESSAGE), "52"},
        {SIGN_SHA512_RSA_PKCS, Digest("SHA512", MESSAGE), "62"},
        // A DigestInfo (51 bytes) or any other length: signed as given.
        {SIGN_RSA_PKCS, MakeDigestInfo(SIGN_SHA256_RSA_PKCS, Digest("SHA256", MESSAGE)), "02"},
        {SIGN_RSA_PKCS, Digest("MD5", MESSAGE), "02"},
    };
    for (const tCase& c : cases) {
        Bench().Control("Reader A").clearLog();
        reader.Sign(key, c.algo, c.data);
        std::vector<std::string> commands = Bench().Commands("Reader A");
        std::string mse = std::string("002241B606800") + "1" + c.mseAlgo + "8401" + keyHex;
        EXPECT_NE(std::find(commands.begin(), commands.end(), mse), commands.end()) << mse;
        if (profile.chip == 0) {
            // PSO:HASH with the input, then PSO:COMPUTE DIGITAL SIGNATURE.
            char lc[5];
            snprintf(lc, sizeof(lc), "%02lX90", c.data.Size() + 2);
            std::string hashCmd = std::string("002A90A0") + lc;
            EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](const std::string& cmd) {
                return cmd.compare(0, hashCmd.size(), hashCmd) == 0;
            }));
            EXPECT_NE(std::find(commands.begin(), commands.end(), "002A9E9A00"), commands.end());
        } else {
            std::string pso =
                "002A9E9A" + Hex(CByteArray(std::string(1, static_cast<char>(c.data.Size())), false)) + Hex(c.data);
            EXPECT_NE(std::find(commands.begin(), commands.end(), pso), commands.end());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Signing, ::testing::ValuesIn(NationalProfiles()), ProfileName);

TEST_F(QuarnCardTest, WithoutSingleSignOnThePinIsAskedForEachSignature) {
    CReader& reader = Insert("chip1-vob");
    CScriptedPinDialogs dialogs;
    tPrivKey key = reader.GetPrivKeyByID(SIGN_KEY_ID);
    unsigned long tries = 0;
    ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x82), SIGN_PIN, "", tries));

    dialogs.answers = {{DLG_OK, SIGN_PIN, ""}, {DLG_OK, SIGN_PIN, ""}};
    CByteArray hash = Digest("SHA256", MESSAGE);
    reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash);
    reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash);
    EXPECT_EQ(dialogs.Calls().size(), 2U);
    EXPECT_EQ(dialogs.Calls()[0].usage, DLG_PIN_SIGN);

    // With single sign-on the PIN typed once serves the next signatures (none was kept before).
    reader.setSSO(true);
    dialogs.answers = {{DLG_OK, SIGN_PIN, ""}};
    reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash);
    reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash);
    EXPECT_EQ(dialogs.Calls().size(), 3U);
    reader.setSSO(false);
}

// Single sign-on is one switch for every reader of the card layer: switched off from one reader (a
// batch there ends), it leaves no PIN kept on another reader's card, whose next signature asks for
// its PIN again, also under the next batch's single sign-on.
TEST_F(QuarnCardTest, SingleSignOnOffForgetsThePinsKeptOnEveryReader) {
    CReader& other = Insert("chip0-vob", "Reader A");
    CReader& batch = Insert("chip1-kal", "PinPad B");
    CScriptedPinDialogs dialogs;
    const tPrivKey key = other.GetPrivKeyByID(SIGN_KEY_ID);
    const CByteArray hash = Digest("SHA256", MESSAGE);
    unsigned long tries = 0;
    batch.setSSO(true);
    ASSERT_TRUE(other.PinCmd(PIN_OP_VERIFY, other.GetPinByID(0x82), SIGN_PIN, "", tries));
    batch.setSSO(false);

    batch.setSSO(true);
    dialogs.answers = {{DLG_OK, SIGN_PIN, ""}};
    other.Sign(key, SIGN_SHA256_RSA_PKCS, hash);
    EXPECT_EQ(dialogs.Calls().size(), 1U) << "the PIN kept before single sign-on went off was used";
    batch.setSSO(false);
}

TEST_F(QuarnCardTest, WrongOrBlockedPinInASignature) {
    CReader& reader = Insert("chip0-kal");
    CScriptedPinDialogs dialogs;
    tPrivKey key = reader.GetPrivKeyByID(AUTH_KEY_ID);
    CByteArray hash = Digest("SHA1", MESSAGE);

    dialogs.answers = {{DLG_OK, "9999", ""}};
    dialogs.badPinChoices = {DLG_OK};
    ExpectError(VELNA_ERR_PIN_BAD, [&] { reader.Sign(key, SIGN_SHA1_RSA_PKCS, hash); });
    dialogs.answers = {{DLG_OK, "9999", ""}};
    dialogs.badPinChoices = {DLG_CANCEL};
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { reader.Sign(key, SIGN_SHA1_RSA_PKCS, hash); });
    dialogs.answers = {{DLG_OK, "9999", ""}};
    dialogs.badPinChoices = {DLG_OK};
    ExpectError(VELNA_ERR_PIN_BLOCKED, [&] { reader.Sign(key, SIGN_SHA1_RSA_PKCS, hash); });
    dialogs.answers = {{DLG_CANCEL, "", ""}};
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { reader.Sign(key, SIGN_SHA1_RSA_PKCS, hash); });
}

TEST_F(QuarnCardTest, SignatureWithThePinTypedOnThePinPad) {
    CReader& reader = Insert("chip0-vob", "PinPad B");
    CScriptedPinDialogs dialogs;
    tPrivKey key = reader.GetPrivKeyByID(SIGN_KEY_ID);
    tCert cert = reader.GetCertByID(SIGN_KEY_ID);
    PkeyPtr publicKey = PublicKeyOf(reader.ReadFile(cert.csPath));
    Bench().Control("PinPad B").keypad({SIGN_PIN});
    CByteArray signature = reader.Sign(key, SIGN_SHA512_RSA_PKCS, Digest("SHA512", MESSAGE));
    EXPECT_TRUE(Verifies(publicKey.get(), "SHA512", MESSAGE, signature));
    EXPECT_EQ(dialogs.PromptsShown(), 1U);
    EXPECT_EQ(dialogs.PromptsOpen(), 0U);
}

// Without single sign-on the PIN of a signature is asked while a second thread keeps the card's
// session alive. The card leaves while the user types: the thread ends, the signature fails as the
// card being gone (the PIN reaches no card), and once the card is back the next signature works.
TEST_F(QuarnCardTest, CardPulledWhileThePinForASignatureIsTyped) {
    for (const char* card : {"chip0-vob", "chip1-kal"}) {
        SCOPED_TRACE(card);
        CReader& reader = Insert(card);
        CScriptedPinDialogs dialogs;
        tPrivKey key = reader.GetPrivKeyByID(SIGN_KEY_ID);
        const CByteArray hash = Digest("SHA256", MESSAGE);
        dialogs.whileAsking = [&] { Bench().Control("Reader A").remove(); };
        dialogs.answers = {{DLG_OK, SIGN_PIN, ""}};
        ExpectError(VELNA_ERR_NO_CARD, [&] { reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash); });
        ASSERT_EQ(dialogs.Calls().size(), 1U);
        EXPECT_EQ(dialogs.Calls()[0].usage, DLG_PIN_SIGN);
        EXPECT_EQ(reader.Status(), CARD_REMOVED);
        for (const std::string& command : Bench().Commands("Reader A"))
            EXPECT_NE(command.compare(0, 8, "00200082"), 0) << "the PIN reached the card: " << command;

        Bench().Reinsert("Reader A");
        ASSERT_EQ(reader.Status(), CARD_INSERTED);
        EXPECT_EQ(reader.PinStatus(reader.GetPinByID(0x82)), 3UL) << "no try used";
        dialogs.answers = {{DLG_OK, SIGN_PIN, ""}};
        tCert cert = reader.GetCertByID(SIGN_KEY_ID);
        PkeyPtr publicKey = PublicKeyOf(reader.ReadFile(cert.csPath));
        EXPECT_TRUE(Verifies(publicKey.get(), "SHA256", MESSAGE, reader.Sign(key, SIGN_SHA256_RSA_PKCS, hash)));
        EXPECT_EQ(dialogs.Calls().size(), 2U);
    }
}

TEST_F(QuarnCardTest, CardPulledDuringASignature) {
    for (const char* card : {"chip0-vob", "chip1-kal"}) {
        SCOPED_TRACE(card);
        CReader& reader = Insert(card);
        tPrivKey key = reader.GetPrivKeyByID(AUTH_KEY_ID);
        unsigned long tries = 0;
        reader.setSSO(true);
        ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x81), AUTH_PIN, "", tries));
        Bench().Control("Reader A").fault("002A9E9A", "remove");
        ExpectError(VELNA_ERR_NO_CARD, [&] { reader.Sign(key, SIGN_SHA256_RSA_PKCS, Digest("SHA256", MESSAGE)); });
        Bench().WaitEmpty("Reader A");
        EXPECT_EQ(reader.Status(), CARD_REMOVED);
        ExpectError(VELNA_ERR_NO_CARD, [&] { reader.Sign(key, SIGN_SHA256_RSA_PKCS, Digest("SHA256", MESSAGE)); });
        reader.setSSO(false);
    }
}

}  // namespace
