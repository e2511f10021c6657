// Secure messaging with the simulated card through pcscd: the whole sequence (key agreement,
// terminal certificate, external and internal authentication) and protected file reads on both chip
// versions, with the tests playing the terminal (the test PKI's terminal certificate and key); a
// refused certificate, a wrong terminal signature, a wrong MAC from either side, refused files.
#include "PcscdAppLayer.h"
#include "TestPki.h"
#include "support/CertsDirectory.h"

#include "applayer/util/OpenSslPtr.h"
#include "applayer/securemessaging/SecurityContext.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;

namespace {

const unsigned char ID_PATH[] = {0x3F, 0x00, 0x5F, 0x00, 0xEF, 0x02};
const unsigned char SOD_PATH[] = {0x3F, 0x00, 0x5F, 0x00, 0xEF, 0x04};
const unsigned char FINGERPRINT_PATH[] = {0x3F, 0x00, 0x5F, 0x00, 0xEF, 0x03};
const unsigned char MISSING_PATH[] = {0x3F, 0x00, 0x5F, 0x00, 0xEF, 0x99};
const unsigned long WHOLE = 0xFFFFFFFF;

CByteArray Cvc(const std::string& name = "terminal.cvc") { return JurnTest::ReadBytes(JurnTest::TestPkiPath(name)); }

EvpPkeyPtr PrivateKey(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    EvpPkeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        throw std::runtime_error("cannot read " + path);
    return key;
}

// The terminal's raw RSA signature of the challenge block.
CByteArray SignRaw(const std::string& keyPath, const CByteArray& block) {
    EvpPkeyPtr key = PrivateKey(keyPath);
    OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t size = 0;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &size, block.GetBytes(), block.Size()) != 1)
        throw std::runtime_error("cannot sign");
    std::vector<unsigned char> signature(size);
    if (EVP_PKEY_sign(ctx.get(), signature.data(), &size, block.GetBytes(), block.Size()) != 1)
        throw std::runtime_error("cannot sign");
    return CByteArray(signature.data(), static_cast<unsigned long>(size));
}

std::string TerminalKey() { return JurnTest::TestPkiPath("keys/terminal.key.pem"); }

// The whole opening sequence, playing the terminal.
void Open(SecurityContext& context) {
    ASSERT_TRUE(context.verifyCVCCertificate(Cvc()));
    const CByteArray block = context.getExternalAuthenticateChallenge();
    ASSERT_EQ(block.Size(), 128u);
    ASSERT_TRUE(context.verifySignedChallenge(SignRaw(TerminalKey(), block)));
}

// The channel takes the card authentication key from the identity file checked against the
// security object, whose signer the certificates directory must know.
class SecureMessagingCardTest : public PcscdAppLayerTest {
protected:
    void SetUp() override {
        for (const char* ca : {"root-ca", "citizen-ca", "sod-ca"})
            m_certs.Add(ca);
    }
    JurnTest::CertsDirectory m_certs;
};

class SecureMessaging : public SecureMessagingCardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecureMessaging, WholeSequenceThenFilesReadAsTheCardHoldsThem) {
    APL_EIDCard& card = InsertEIDCard(GetParam());
    SecurityContext context(&card);
    Open(context);
    for (const auto& [path, name] :
         {std::make_pair(ID_PATH, "3F005F00EF02"), std::make_pair(SOD_PATH, "3F005F00EF04")}) {
        SCOPED_TRACE(name);
        const CByteArray content = context.readFile(path, 6, WHOLE);
        EXPECT_EQ(Hex(content), Hex(CardFile(GetParam(), name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothChips, SecureMessaging,
                         ::testing::Values("chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal"), CardCaseName);

class SecureMessagingTest : public SecureMessagingCardTest {
protected:
    APL_EIDCard& OpenOn(const std::string& cardName, SecurityContext*& out) {
        APL_EIDCard& card = InsertEIDCard(cardName);
        m_context = std::make_unique<SecurityContext>(&card);
        Open(*m_context);
        out = m_context.get();
        return card;
    }
    std::unique_ptr<SecurityContext> m_context;
};

TEST_F(SecureMessagingTest, ReadsInChunksOf230UpToTheLargestLength) {
    SecurityContext* context = nullptr;
    OpenOn("chip1-vob", context);
    Bench().Control("Reader A").clearLog();
    const CByteArray content = context->readFile(ID_PATH, 6, 300);
    EXPECT_EQ(Hex(content), Hex(CardFile("chip1-vob", "3F005F00EF02").GetBytes(0, 300)));
    // Protected READ BINARY: header, DO97 with Le, the MAC: 230 bytes at 0, then 70 at 230.
    std::vector<std::string> reads;
    for (const std::string& command : Bench().Commands("Reader A"))
        if (command.compare(0, 4, "0CB0") == 0)
            reads.push_back(command.substr(0, 20));
    EXPECT_EQ(reads, (std::vector<std::string>{"0CB000000D9701E68E08", "0CB000E60D9701468E08"}));
}

TEST_F(SecureMessagingTest, PlainDataObjectsInTheAnswerAreReadToo) {
    SecurityContext* context = nullptr;
    OpenOn("chip0-vob", context);
    Bench().Control("Reader A").option("sm_read_answer", "plain");
    EXPECT_EQ(Hex(context->readFile(ID_PATH, 6, WHOLE)), Hex(CardFile("chip0-vob", "3F005F00EF02")));
}

TEST_F(SecureMessagingTest, RefusedFilesAndBadPaths) {
    SecurityContext* context = nullptr;
    OpenOn("chip1-kal", context);
    ExpectError(
        VELNA_ERR_CVC_PERMISSION_DENIED, [&] { context->readFile(FINGERPRINT_PATH, 6, WHOLE); },
        "fingerprints without the PIN");
    ExpectError(
        VELNA_ERR_CVC_PATH_NOT_FOUND, [&] { context->readFile(MISSING_PATH, 6, WHOLE); }, "no such file");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { context->readFile(ID_PATH, 5, WHOLE); }, "odd path length");
    EXPECT_EQ(context->readFile(ID_PATH, 0, WHOLE).Size(), 0u);
    // Refusals leave the channel as it was.
    EXPECT_EQ(Hex(context->readFile(ID_PATH, 6, WHOLE)), Hex(CardFile("chip1-kal", "3F005F00EF02")));
}

TEST_F(SecureMessagingTest, ChallengeAndFilesNeedTheSteps) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    SecurityContext context(&card);
    EXPECT_EQ(context.getExternalAuthenticateChallenge().Size(), 0u);
    ExpectError(
        VELNA_ERR_CVC_GENERIC_ERROR, [&] { context.readFile(ID_PATH, 6, WHOLE); }, "no channel");
    EXPECT_FALSE(context.verifySignedChallenge(CByteArray(128)));
}

TEST_F(SecureMessagingTest, CertificatesTheCardRefuses) {
    APL_EIDCard& card = InsertEIDCard("chip0-kal");
    CByteArray tampered = Cvc();
    tampered.SetByte(tampered.GetByte(150) ^ 0x01, 150);  // in the part outside the signature
    const struct {
        const char* what;
        CByteArray cvc;
    } cases[] = {
        {"signed by a key outside the PKI", Cvc("terminal-rogue.cvc")},
        {"message changed after signing", tampered},
        {"cut short", Cvc().GetBytes(0, 200)},
        {"empty", CByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SecurityContext context(&card);
        EXPECT_FALSE(context.verifyCVCCertificate(c.cvc));
    }
}

TEST_F(SecureMessagingTest, WrongTerminalSignatures) {
    APL_EIDCard& card = InsertEIDCard("chip0-vob");
    const std::string otherKey = JurnTest::CardKeyPath("chip0-vob", "card-auth");
    for (const bool otherBlock : {false, true}) {
        SCOPED_TRACE(otherBlock ? "a block other than the challenge" : "a key other than the certificate's");
        SecurityContext context(&card);
        ASSERT_TRUE(context.verifyCVCCertificate(Cvc()));
        CByteArray block = context.getExternalAuthenticateChallenge();
        ASSERT_EQ(block.Size(), 128u);
        if (otherBlock)
            block.SetByte(block.GetByte(5) ^ 0x01, 5);
        EXPECT_FALSE(context.verifySignedChallenge(SignRaw(otherBlock ? TerminalKey() : otherKey, block)));
        ExpectError(
            VELNA_ERR_CVC_GENERIC_ERROR, [&] { context.readFile(ID_PATH, 6, WHOLE); }, "no channel");
    }
}

TEST_F(SecureMessagingTest, AWrongMacFromTheCardFailsTheRead) {
    SecurityContext* context = nullptr;
    OpenOn("chip1-vob", context);
    // The protected SELECT's answer waits for GET RESPONSE: it comes back with a MAC of zeros.
    Bench().Control("Reader A").fault("00C0", "answer 990290008E0800000000000000009000");
    ExpectError(
        VELNA_ERR_CVC_GENERIC_ERROR, [&] { context->readFile(ID_PATH, 6, WHOLE); }, "answer MAC");
}

TEST_F(SecureMessagingTest, AWrongMacFromTheTerminalEndsTheSession) {
    SecurityContext* context = nullptr;
    APL_EIDCard& card = OpenOn("chip0-vob", context);
    // A protected SELECT of EF02 whose cryptogram and MAC are not the session's.
    const CByteArray forged("0CA40000158709010011223344556677 8E080102030405060708", true);
    EXPECT_EQ(Hex(card.sendAPDU(forged)), "6988");
    ExpectError(
        VELNA_ERR_CVC_GENERIC_ERROR, [&] { context->readFile(ID_PATH, 6, WHOLE); }, "session ended");
}

TEST_F(SecureMessagingTest, ANewChannelReplacesTheOldOne) {
    SecurityContext* first = nullptr;
    APL_EIDCard& card = OpenOn("chip0-kal", first);
    SecurityContext second(&card);
    Open(second);
    EXPECT_EQ(Hex(second.readFile(ID_PATH, 6, WHOLE)), Hex(CardFile("chip0-kal", "3F005F00EF02")));
    ExpectError(
        VELNA_ERR_CVC_GENERIC_ERROR, [&] { first->readFile(ID_PATH, 6, WHOLE); }, "old keys");
}

// A card that copies a genuine card's files but holds a key pair of its own (or whose identity file
// names another key): the security object does not vouch for the key, so the channel is refused
// before the terminal's key agreement value or certificate reaches the card.
TEST_F(SecureMessagingTest, AKeyTheSecurityObjectDoesNotVouchForOpensNoChannel) {
    for (const char* name : {"chip1-vob-cloned", "chip1-vob-sod-bad-key"}) {
        SCOPED_TRACE(name);
        APL_EIDCard& card = InsertEIDCard(name);
        Bench().Control("Reader A").clearLog();
        SecurityContext context(&card);
        ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY, [&] { context.verifyCVCCertificate(Cvc()); });
        for (const std::string& command : Bench().Commands("Reader A"))
            EXPECT_NE(command.compare(0, 6, "002241"), 0) << "a security environment was set: " << command;
        ExpectError(
            VELNA_ERR_CVC_GENERIC_ERROR, [&] { context.readFile(ID_PATH, 6, WHOLE); }, "no channel");
    }
}

TEST_F(SecureMessagingTest, WritingIsNotOffered) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    SecurityContext context(&card);
    EXPECT_FALSE(context.writeFile("A", CByteArray("x", false), 0));
    ExpectError(VELNA_ERR_NOT_SUPPORTED, [&] { context.writeFile("EF05", CByteArray("x", false), 0); });
}

}  // namespace
