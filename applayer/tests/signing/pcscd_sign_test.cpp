// Hash signing with the card object: both keys, a bare SHA-256 hash and caller-made DigestInfos of
// each hash algorithm, on both chip versions, verified with OpenSSL against the card's certificates;
// the card's root CA key.
#include "PcscdAppLayer.h"
#include "SignatureCheck.h"

#include "applayer/card/PublicKey.h"
#include "cardlayer/SignatureBlocks.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;
using Velna::p15test::CScriptedPinDialogs;

namespace {

const CByteArray MESSAGE("Torlanda: signed through the application layer", false);

// The certificate of a key, as the card's PKCS#15 data names it and the card holds it.
PkeyPtr CardPublicKey(APL_EIDCard& card, unsigned long keyId) {
    for (unsigned long i = 0; i < card.certificateCount(); i++) {
        const tCert cert = card.getP15Cert(i);
        if (cert.ulID != keyId)
            continue;
        CByteArray der;
        if (card.readFile(cert.csPath.c_str(), der) == 0)
            throw std::runtime_error("certificate file not read");
        return PublicKeyOf(der);
    }
    throw std::runtime_error("no certificate for the key");
}

struct tHashCase {
    const char* digest;  // OpenSSL name
    bool sha256Flag;     // bare SHA-256 hash; otherwise the DigestInfo of that hash
    tSignAlgo digestInfoAlgo;
};

const tHashCase HASHES[] = {
    {"SHA256", true, 0},
    {"SHA1", false, SIGN_SHA1_RSA_PKCS},
    {"SHA256", false, SIGN_SHA256_RSA_PKCS},
    {"SHA384", false, SIGN_SHA384_RSA_PKCS},
    {"SHA512", false, SIGN_SHA512_RSA_PKCS},
};

class Signing : public PcscdAppLayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Signing, BothKeysWithEachHashVerifyAgainstTheCardsCertificates) {
    APL_EIDCard& card = InsertEIDCard(GetParam());
    CScriptedPinDialogs dialogs;

    for (const bool signatureKey : {false, true}) {
        const PkeyPtr publicKey = CardPublicKey(card, signatureKey ? SIGN_KEY_ID : AUTH_KEY_ID);
        for (const tHashCase& hash : HASHES) {
            SCOPED_TRACE(std::string(hash.digest) + (hash.sha256Flag ? " bare" : " DigestInfo") +
                         (signatureKey ? " with the signature key" : " with the authentication key"));
            // Each signature answers the PIN dialog with the PIN of the key it uses.
            dialogs.answers.clear();
            for (int i = 0; i < 3; i++)
                dialogs.answers.push_back({DLG_OK, signatureKey ? SIGN_PIN : AUTH_PIN, ""});
            const CByteArray digest = Digest(hash.digest, MESSAGE);
            const CByteArray data = hash.sha256Flag ? digest : MakeDigestInfo(hash.digestInfoAlgo, digest);
            const CByteArray signature = card.Sign(data, signatureKey, hash.sha256Flag);
            EXPECT_TRUE(Verifies(publicKey.get(), hash.digest, MESSAGE, signature));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothChips, Signing, ::testing::Values("chip0-vob", "chip1-kal"), CardCaseName);

TEST_F(PcscdAppLayerTest, RootCAKeyCertificatesAndCardTexts) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    APLPublicKey* key = card.getRootCAPubKey();
    EXPECT_EQ(card.getRootCAPubKey(), key) << "kept";
    EXPECT_EQ(Hex(*key->getModulus()), CardOption("chip1-vob", "root_ca_key_modulus"));
    EXPECT_EQ(Hex(*key->getExponent()), CardOption("chip1-vob", "root_ca_key_exponent"));
    EXPECT_FALSE(std::string(card.getSerialNumber()).empty());
    EXPECT_FALSE(std::string(card.getTokenLabel()).empty());
    // The root CA certificate, listed last, is left out.
    EXPECT_EQ(card.certificateCount(), 3UL);
    EXPECT_EQ(card.getP15Cert(2).ulID, 0x52UL);
    ExpectError(VELNA_ERR_CHECK, [&] { card.getP15Cert(3); });
}

TEST_F(PcscdAppLayerTest, RefusedArguments) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    EXPECT_EQ(card.SignPDF(nullptr, "Lisbon", "reason", "/tmp/out.pdf"), -1);
    ExpectError(VELNA_ERR_CHECK, [&] { card.getRawData(static_cast<APL_RawDataType>(2)); });
    ExpectError(VELNA_ERR_CHECK, [&] { card.getRawData(static_cast<APL_RawDataType>(7)); });
}

}  // namespace
