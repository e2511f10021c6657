// The CMS signed data of a card signature and its time-stamp: built here with the key of a test
// card's signature certificate in place of the card, checked with `openssl cms -verify` and
// `openssl ts -verify`, and time-stamped by `openssl ts -reply` on loopback or by an authority that
// fails in one of several ways.
#include "applayer/signing/CmsSignedData.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/util/OpenSslPtr.h"
#include "common/tests/TempFolder.h"
#include "support/CmsParts.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackTsa.h"
#include "support/Programs.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/ts.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Velna;
using JurnTest::CardFilePath;
using JurnTest::LoopbackTsa;
using JurnTest::ReadBytes;
using JurnTest::RunProgram;
using JurnTest::TestPkiPath;
using JurnTest::TsaBehaviour;

namespace {

using JurnTest::OnlySigner;
using JurnTest::Pkcs7Ptr;
using TsReqPtr = OpenSslPtr<TS_REQ, TS_REQ_free>;

// CARD picks both the card files and the key that signs, so the certificate in the signed data
// belongs to the key behind the signature. Change it only to a card that has the four certificate
// files read below and a matching signing key.
const char CARD[] = "chip1-vob";
const std::string CONTENT = "%PDF-1.7 the bytes of a document without its placeholder\n";

// The size is passed explicitly, because DER and digests contain zero bytes that would end a C
// string early.
std::string Text(const CByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

CByteArray Bytes(const std::string& text) {
    return CByteArray(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The length is checked with EXPECT because gtest's ASSERT macros need a function that returns
// void.
std::string Sha256Of(const std::string& data) {
    unsigned char digest[32];
    EXPECT_EQ(sha256Digest(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()),
                           digest),
              32u);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// What the card does with a hash.
std::string CardSign(const CByteArray& hash) { return JurnTest::SignHashLikeTheCard(CARD, hash); }

// d2i_X509 moves the pointer it is given, so it works on a local copy. It reads one DER structure
// and ignores what follows, which is why padded card files can be parsed. Undecodable input gives
// a null pointer.
X509Ptr Certificate(const CByteArray& der) {
    const unsigned char* data = der.GetBytes();
    return X509Ptr(d2i_X509(nullptr, &data, static_cast<long>(der.Size())));
}

// The buffer starts as zeros, so a certificate without a common name gives an empty string.
std::string Subject(X509* certificate) {
    char name[256] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
    return name;
}

CByteArray SignCertificate() { return ReadBytes(CardFilePath(CARD, "3F005F00EF08")); }

// The card's four certificate files: signature, authentication, citizen CA, root.
std::vector<CByteArray> CardCertificates() {
    std::vector<CByteArray> files;
    for (const char* file : {"3F005F00EF08", "3F005F00EF09", "3F005F00EF10", "3F005F00EF11"})
        files.push_back(ReadBytes(CardFilePath(CARD, file)));
    return files;
}

// A result of -1 means the closing step was never reached. An empty der means that no signed data
// came back, whatever the result says.
struct Signed {
    CByteArray hash;  // what computeHash_pkcs7 returned
    std::string signatureValue;
    int result = -1;
    std::string der;
};

// Runs the two halves of a signature as a caller with a card would: computeHash_pkcs7 fills p7 and
// returns the hash, the card's key signs it, and getSignedData_pkcs7 closes the same p7 with that
// value. The signer information is carried from the first call to the second, so p7 has to stay
// alive across both.
Signed Sign(const std::string& content, std::vector<CByteArray> chain, bool cardSignature, bool timestamp,
            const TimestampLimits& limits = TimestampLimits()) {
    Signed out;
    Pkcs7Ptr p7(PKCS7_new());
    PKCS7_SIGNER_INFO* signerInfo = nullptr;
    out.hash = computeHash_pkcs7(reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                                 SignCertificate(), chain, p7.get(), &signerInfo, cardSignature);
    // Leaves result at -1, so a test that compares it with 0 or 1 fails on the preparation step
    // and does not go on to sign a hash of the wrong size.
    if (out.hash.Size() != 32 || signerInfo == nullptr)
        return out;
    out.signatureValue = CardSign(out.hash);
    char* hex = nullptr;
    out.result = getSignedData_pkcs7(reinterpret_cast<unsigned char*>(&out.signatureValue[0]),
                                     static_cast<unsigned int>(out.signatureValue.size()), signerInfo, timestamp,
                                     p7.get(), &hex, limits);
    // Tested apart from the result, because a failed time-stamp gives result 1 and still hands out
    // a signature. The text is copied before the buffer is released with free.
    if (hex != nullptr) {
        const std::string text = hex;
        std::free(hex);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
        out.der = Text(CByteArray(text, true));
    }
    return out;
}

// A DER TLV with a definite length.
std::string Tlv(unsigned char tag, const std::string& content) {
    // Sizes below 128 take a single byte. Larger ones take a count byte and then the size, high
    // byte first: 200 gives 81 C8, and 300 (0x012C) gives 82 01 2C.
    std::string length;
    size_t size = content.size();
    if (size < 0x80) {
        length = std::string(1, static_cast<char>(size));
    } else {
        // Takes the low byte first and inserts each at the front, which leaves the high byte
        // leading and no needless zero bytes, as DER demands.
        while (size > 0) {
            length.insert(length.begin(), static_cast<char>(size & 0xFF));
            size >>= 8;
        }
        // The size is read before the insertion, so the count covers the size bytes only and not
        // the count byte itself.
        length.insert(length.begin(), static_cast<char>(0x80 | length.size()));
    }
    return std::string(1, static_cast<char>(tag)) + length + content;
}

// The encoder is a template argument, so one helper serves certificates, names and integers. With
// a null output pointer an i2d function allocates the buffer itself, hence the OPENSSL_free. A
// failed encoding, with a length of zero or less, becomes an empty string.
template <typename T, int (*Encode)(const T*, unsigned char**)>
std::string DerOf(const T* object) {
    unsigned char* der = nullptr;
    const int length = Encode(object, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

class CmsSignedDataTest : public ::testing::Test {
protected:
    // `openssl cms -verify` of the detached signature over the content, trusting the test root
    // only; -cades also checks the ESS signing-certificate-v2 attribute against the signer.
    int Verify(const std::string& der, const std::string& content, std::string* output) {
        // Both files are overwritten on each call, so a test can verify several signatures in turn
        // within one folder.
        JurnTest::WriteFileText(folder / "signature.der", der);
        JurnTest::WriteFileText(folder / "content.bin", content);
        // The content is passed separately because the signature is detached. The verified content
        // goes to /dev/null, which leaves the program's messages as the output shown when an
        // expectation fails.
        return RunProgram(
            {"openssl", "cms", "-verify", "-cades", "-binary", "-inform", "DER", "-in", folder / "signature.der",
             "-content", folder / "content.bin", "-CAfile", TestPkiPath("root-ca.pem"), "-out", "/dev/null"},
            output);
    }

    JurnTest::ProxySandbox settings;
    JurnTest::TempFolder folder;
};

// ---- the signed data ----------------------------------------------------------------------------

struct ChainCase {
    const char* name;
    bool cardSignature;
    std::vector<CByteArray> chain;
    // The first entry is a blank slot for the signer, which the test fills from the card's own
    // certificate before comparing.
    std::vector<std::string> embedded;  // subjects, in order
};

TEST_F(CmsSignedDataTest, SignatureVerifiesWithItsChainAndFailsForOtherContent) {
    const std::vector<std::string> fullChain = {"", "Torlanda Test Citizen CA 001", "Torlanda Test Root CA"};
    // Both chains go in as given: the card's as its certificate store walked it (padded card files
    // included), the external one as the caller made it.
    const std::vector<ChainCase> cases = {
        {"card: the signing card's chain up to its root",
         true,
         {CardCertificates()[2], CardCertificates()[3]},
         fullChain},
        {"card: a chain that ends below the root", true, {CardCertificates()[2]}, {"", fullChain[1]}},
        {"external: the chain as given", false, {ReadBytes(TestPkiPath("citizen-ca.der"))}, {"", fullChain[1]}},
    };
    // The signer's certificate is not in any of these chains, yet it is expected first: it comes
    // from the certificate argument of computeHash_pkcs7. A chain of citizen CA and root thus
    // gives three embedded certificates, and a chain of the CA alone gives two.
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Signed done = Sign(CONTENT, c.chain, c.cardSignature, false);
        ASSERT_EQ(done.result, 0);

        Pkcs7Ptr p7 = JurnTest::ParsePkcs7(done.der);
        ASSERT_TRUE(p7);
        ASSERT_TRUE(PKCS7_type_is_signed(p7.get()));
        EXPECT_TRUE(PKCS7_get_detached(p7.get()));
        // The stack belongs to p7 and is only read here, so it must not be freed.
        STACK_OF(X509)* certificates = p7->d.sign->cert;
        std::vector<std::string> subjects;
        for (int i = 0; i < sk_X509_num(certificates); ++i)
            subjects.push_back(Subject(sk_X509_value(certificates, i)));
        std::vector<std::string> expected = c.embedded;
        expected[0] = Subject(Certificate(SignCertificate()).get());
        EXPECT_EQ(subjects, expected);

        std::string output;
        // This also holds for the two chains without a root, since the root comes from -CAfile and
        // the embedded certificates only have to lead up to it.
        EXPECT_EQ(Verify(done.der, CONTENT, &output), 0) << output;
        // A single added space changes the digest of the content, so it no longer matches the
        // signed messageDigest attribute.
        EXPECT_NE(Verify(done.der, CONTENT + " ", &output), 0) << "other content verified";
    }
}

TEST_F(CmsSignedDataTest, ChainWalkStopsWhereNoIssuerIsFound) {
    const std::vector<CByteArray> card = CardCertificates();
    // In any order, among certificates of other chains.
    const std::vector<CByteArray> shuffled = {ReadBytes(TestPkiPath("sod-ca.der")), card[3], card[1], card[2], card[0]};
    std::vector<std::string> subjects;
    // The walk must put the issuers in order, nearest first, leaving out the signer itself as well
    // as the authentication certificate and the foreign CA that are among the candidates.
    for (const CByteArray& der : certificateChainOf(card[0], shuffled))
        subjects.push_back(Subject(Certificate(der).get()));
    EXPECT_EQ(subjects, (std::vector<std::string>{"Torlanda Test Citizen CA 001", "Torlanda Test Root CA"}));
    // A missing root does not void the walk: the part that was found is returned.
    EXPECT_EQ(certificateChainOf(card[0], {card[2]}).size(), 1u) << "no root among the candidates";
    EXPECT_TRUE(certificateChainOf(card[0], {card[3], ReadBytes(TestPkiPath("sod-ca.der"))}).empty())
        << "only the root, which did not issue the signer";
    // The root is its own issuer and is also among the candidates, so a walk that did not stop at
    // a self-issued certificate would add it again and again.
    EXPECT_TRUE(certificateChainOf(card[3], card).empty()) << "a root has no chain";
    EXPECT_TRUE(certificateChainOf(Bytes("no certificate"), card).empty());
}

TEST_F(CmsSignedDataTest, SignedAttributesAreTheThreeInDerOrderAndTheirSetIsWhatIsSigned) {
    const Signed done = Sign(CONTENT, CardCertificates(), true, false);
    ASSERT_EQ(done.result, 0);
    Pkcs7Ptr p7 = JurnTest::ParsePkcs7(done.der);
    ASSERT_TRUE(p7);
    PKCS7_SIGNER_INFO* signer = OnlySigner(p7.get());
    ASSERT_NE(signer, nullptr);

    std::vector<int> types;
    for (int i = 0; i < X509at_get_attr_count(signer->auth_attr); ++i)
        types.push_back(OBJ_obj2nid(X509_ATTRIBUTE_get0_object(X509at_get_attr(signer->auth_attr, i))));
    // DER sorts the members of a SET by their encoded bytes. The content type attribute starts 30
    // 18 (24 bytes of content) and the message digest 30 2F (47 bytes), while the certificate
    // attribute is longer still, so here the order follows the lengths.
    EXPECT_EQ(types,
              (std::vector<int>{NID_pkcs9_contentType, NID_pkcs9_messageDigest, NID_id_smime_aa_signingCertificateV2}));
    EXPECT_EQ(PKCS7_get_signed_attribute(signer, NID_pkcs9_signingTime), nullptr);
    EXPECT_EQ(PKCS7_get_attribute(signer, NID_id_smime_aa_timeStampToken), nullptr);

    unsigned char* set = nullptr;
    // Inside the signed data these attributes carry an implicit context tag, but CMS signs them
    // encoded as a plain SET. PKCS7_ATTR_SIGN produces that form, with tag 0x31, and the hash
    // given to the card must be the digest of exactly these bytes.
    const int setLength =
        ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(signer->auth_attr), &set, ASN1_ITEM_rptr(PKCS7_ATTR_SIGN));
    ASSERT_GT(setLength, 0);
    const std::string encoded(reinterpret_cast<char*>(set), static_cast<size_t>(setLength));
    OPENSSL_free(set);
    EXPECT_EQ(static_cast<unsigned char>(encoded[0]), 0x31);
    EXPECT_EQ(Text(done.hash), Sha256Of(encoded));

    // SigningCertificateV2 { certs: { ESSCertIDv2 { certHash, issuerSerial { { directoryName
    // issuer }, serial } } } }, with no hashAlgorithm: SHA-256 is the default.
    X509Ptr certificate = Certificate(SignCertificate());
    // Encoded again from the parsed certificate, so that padding at the end of the card file does
    // not enter the hash.
    const std::string certificateDer = DerOf<X509, i2d_X509>(certificate.get());
    // Read from the inside out: the issuer name sits in a directoryName (A4), that in the list of
    // general names (30), and the list and the serial number together in the issuerSerial sequence
    // (30).
    const std::string issuerSerial =
        Tlv(0x30, Tlv(0x30, Tlv(0xA4, DerOf<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(certificate.get())))) +
                      DerOf<ASN1_INTEGER, i2d_ASN1_INTEGER>(X509_get0_serialNumber(certificate.get())));
    const std::string expected = Tlv(0x30, Tlv(0x30, Tlv(0x30, Tlv(0x04, Sha256Of(certificateDer)) + issuerSerial)));
    ASN1_TYPE* attribute = PKCS7_get_signed_attribute(signer, NID_id_smime_aa_signingCertificateV2);
    ASSERT_NE(attribute, nullptr);
    ASSERT_EQ(attribute->type, V_ASN1_SEQUENCE);
    // For a sequence, ASN1_TYPE holds the whole encoding with its tag and length, so it can be
    // compared with the expected bytes including the outer 30.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(attribute->value.sequence)),
                          static_cast<size_t>(ASN1_STRING_length(attribute->value.sequence))),
              expected);
}

TEST_F(CmsSignedDataTest, RefusedArgumentsGiveNothing) {
    std::vector<CByteArray> chain;
    const unsigned char data[] = "data";
    Pkcs7Ptr p7(PKCS7_new());
    struct HashCase {
        const char* name;
        const unsigned char* data;
        unsigned long length;
        CByteArray certificate;
        PKCS7* p7;
    };
    // Each row spoils one argument and keeps the others usable. In the undecodable certificate, 82
    // announces two length bytes but only one follows.
    const HashCase hashCases[] = {
        {"null data", nullptr, 4, SignCertificate(), p7.get()},
        {"no bytes", data, 0, SignCertificate(), p7.get()},
        {"null p7", data, 4, SignCertificate(), nullptr},
        {"undecodable certificate", data, 4, Bytes("\x30\x82\x05"), p7.get()},
        {"no certificate", data, 4, CByteArray(), p7.get()},
    };
    for (const HashCase& c : hashCases) {
        SCOPED_TRACE(c.name);
        PKCS7_SIGNER_INFO* signerInfo = nullptr;
        EXPECT_EQ(computeHash_pkcs7(c.data, c.length, c.certificate, chain, c.p7, &signerInfo, false).Size(), 0u);
        EXPECT_EQ(signerInfo, nullptr);
    }

    // A properly prepared p7 and signer information, so that each row below can be refused only
    // for the one argument it spoils.
    Pkcs7Ptr prepared(PKCS7_new());
    PKCS7_SIGNER_INFO* signerInfo = nullptr;
    ASSERT_EQ(computeHash_pkcs7(data, 4, SignCertificate(), chain, prepared.get(), &signerInfo, false).Size(), 32u);
    // The value is no real signature, as the calls have to be refused before it matters.
    unsigned char signature[256] = {1};
    struct CloseCase {
        const char* name;
        unsigned char* signature;
        unsigned int length;
        PKCS7_SIGNER_INFO* signerInfo;
        PKCS7* p7;
    };
    const CloseCase closeCases[] = {
        {"null signature", nullptr, 256, signerInfo, prepared.get()},
        {"no signature bytes", signature, 0, signerInfo, prepared.get()},
        {"null signer information", signature, 256, nullptr, prepared.get()},
        {"null p7", signature, 256, signerInfo, nullptr},
    };
    for (const CloseCase& c : closeCases) {
        SCOPED_TRACE(c.name);
        char* hex = nullptr;
        // Refused arguments give 2, which keeps them apart from 0 (complete) and 1 (signed, but
        // without a time-stamp).
        EXPECT_EQ(getSignedData_pkcs7(c.signature, c.length, c.signerInfo, false, c.p7, &hex), 2);
        EXPECT_EQ(hex, nullptr);
    }
}

// ---- the time-stamp -----------------------------------------------------------------------------

enum class TsaAddress { Loopback, None, Refusing };

struct TimestampCase {
    const char* name;
    TsaAddress address;
    TsaBehaviour behaviour;
    // 0 when the token is embedded, 1 when the signature came out without one.
    int result;
    long timeoutMs;
};

class CmsTimestampTest : public CmsSignedDataTest {
protected:
    void SetTsaUrl(const std::string& url) {
        APL_Config(CConfig::VELNA_CONFIG_PARAM_XSIGN_TSAURL).setString(url.c_str(), false);
    }

    LoopbackTsa tsa;
};

TEST_F(CmsTimestampTest, GrantedTokenIsEmbeddedAndEveryFailureLeavesASignatureWithoutOne) {
    JurnTest::RefusingLoopbackPort refusing;
    const long normal = TimestampLimits().timeoutMs;
    const TimestampCase cases[] = {
        {"granted", TsaAddress::Loopback, TsaBehaviour::Grant, 0, normal},
        {"refused by the authority", TsaAddress::Loopback, TsaBehaviour::Refuse, 1, normal},
        {"answer for another imprint", TsaAddress::Loopback, TsaBehaviour::WrongImprint, 1, normal},
        {"answer with another nonce", TsaAddress::Loopback, TsaBehaviour::WrongNonce, 1, normal},
        {"garbage", TsaAddress::Loopback, TsaBehaviour::Garbage, 1, normal},
        {"HTTP 500 with an HTML page", TsaAddress::Loopback, TsaBehaviour::ServerError, 1, normal},
        {"answer later than the time-out", TsaAddress::Loopback, TsaBehaviour::Stall, 1, 300},
        {"oversize answer", TsaAddress::Loopback, TsaBehaviour::Oversize, 1, normal},
        {"oversize answer without length", TsaAddress::Loopback, TsaBehaviour::OversizeUnsized, 1, normal},
        {"no authority configured", TsaAddress::None, TsaBehaviour::Grant, 1, normal},
        {"connection refused", TsaAddress::Refusing, TsaBehaviour::Grant, 1, normal},
    };
    for (const TimestampCase& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.address) {
        case TsaAddress::Loopback:
            SetTsaUrl(tsa.Url());
            break;
        case TsaAddress::None:
            SetTsaUrl("");
            break;
        case TsaAddress::Refusing:
            SetTsaUrl("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/tsa");
            break;
        }
        tsa.Behave(c.behaviour);
        TimestampLimits limits;
        limits.timeoutMs = c.timeoutMs;
        // The authority's server lives through all rows and its request list keeps growing, so
        // each row counts from where the previous one ended.
        const size_t before = tsa.Server().Requests().size();

        const Signed done = Sign(CONTENT, CardCertificates(), true, true, limits);
        // The stalled answer is let go only after Sign has returned, so the result of 1 comes from
        // the 300 ms limit and not from a late answer.
        if (c.behaviour == TsaBehaviour::Stall)
            tsa.Release();
        EXPECT_EQ(done.result, c.result);
        // Each answer of the authority is a real one, refused only for what the row changes.
        EXPECT_EQ(tsa.Failure(), "");
        // Must hold in the failing rows too: a missing time-stamp never costs the user the
        // signature, and the next check shows that it still verifies.
        ASSERT_FALSE(done.der.empty());
        std::string output;
        EXPECT_EQ(Verify(done.der, CONTENT, &output), 0) << output;
        if (c.address == TsaAddress::Loopback) {
            EXPECT_EQ(tsa.Server().Requests().size(), before + 1) << "one request, never retried";
        }

        const std::string token = JurnTest::TimestampTokenOf(done.der);
        if (c.result != 0) {
            EXPECT_TRUE(token.empty());
            continue;
        }
        // The token stamps the signature value: `openssl ts -verify` over it, trusting the root.
        JurnTest::WriteFileText(folder / "token.der", token);
        JurnTest::WriteFileText(folder / "signature-value.bin", done.signatureValue);
        // -token_in says that the file holds the bare token taken from the signature, not a whole
        // time-stamp response.
        EXPECT_EQ(RunProgram({"openssl", "ts", "-verify", "-token_in", "-in", folder / "token.der", "-data",
                              folder / "signature-value.bin", "-CAfile", LoopbackTsa::RootPath()},
                             &output),
                  0)
            << output;
        JurnTest::WriteFileText(folder / "other-value.bin", done.signatureValue + "x");
        EXPECT_NE(RunProgram({"openssl", "ts", "-verify", "-token_in", "-in", folder / "token.der", "-data",
                              folder / "other-value.bin", "-CAfile", LoopbackTsa::RootPath()}),
                  0);
    }
}

TEST_F(CmsTimestampTest, RequestIsAnRfc3161QueryWithAFreshNonce) {
    SetTsaUrl(tsa.Url());
    const std::string digest = Sha256Of("a signature value");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(digest.data());
    // Both calls stamp the same digest, so the nonce is what has to differ between the two
    // requests.
    const TimestampExchange first = timestamp_data(bytes);
    const TimestampExchange second = timestamp_data(bytes);
    EXPECT_GT(first.response.Size(), 0u) << tsa.Failure();

    const std::vector<JurnTest::HttpRequest> requests = tsa.Server().WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    for (const char* header : {"Content-Type: application/timestamp-query", "Content-Transfer-Encoding: binary",
                               "User-Agent: Torlanda eID v1"})
        EXPECT_NE(requests[0].headers.find(header), std::string::npos) << header;
    EXPECT_EQ(requests[0].body, Text(first.request));

    std::vector<std::string> nonces;
    for (const TimestampExchange* exchange : {&first, &second}) {
        const unsigned char* data = exchange->request.GetBytes();
        TsReqPtr request(d2i_TS_REQ(nullptr, &data, static_cast<long>(exchange->request.Size())));
        ASSERT_TRUE(request);
        // d2i_TS_REQ leaves the pointer behind the last byte it read, so equality with the end
        // shows that there are no trailing bytes.
        EXPECT_EQ(data, exchange->request.GetBytes() + exchange->request.Size()) << "nothing after the request";
        EXPECT_EQ(TS_REQ_get_version(request.get()), 1);
        // Asks the authority to put its certificate in the token, which lets a verifier who holds
        // only the root check it.
        EXPECT_EQ(TS_REQ_get_cert_req(request.get()), 1);
        EXPECT_EQ(TS_REQ_get_policy_id(request.get()), nullptr);
        EXPECT_EQ(TS_REQ_get_exts(request.get()), nullptr);
        TS_MSG_IMPRINT* imprint = TS_REQ_get_msg_imprint(request.get());
        X509_ALGOR* algorithm = TS_MSG_IMPRINT_get_algo(imprint);
        EXPECT_EQ(OBJ_obj2nid(algorithm->algorithm), NID_sha256);
        ASN1_OCTET_STRING* message = TS_MSG_IMPRINT_get_msg(imprint);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(message)),
                              static_cast<size_t>(ASN1_STRING_length(message))),
                  digest);
        const ASN1_INTEGER* nonce = TS_REQ_get_nonce(request.get());
        ASSERT_NE(nonce, nullptr);
        nonces.push_back(DerOf<ASN1_INTEGER, i2d_ASN1_INTEGER>(nonce));
    }
    EXPECT_NE(nonces[0], nonces[1]);
}

// The request goes through the proxy of the settings' fields with the credentials typed for it,
// also when a PAC file names that proxy; a PAC file that names another proxy sends it there without
// them.
TEST_F(CmsTimestampTest, RequestGoesThroughTheConfiguredProxy) {
    JurnTest::LoopbackHttpServer proxy;
    JurnTest::LoopbackHttpServer pacServer;
    JurnTest::RefusingLoopbackPort otherProxy;
    const std::string namesTheProxy = "PROXY 127.0.0.1:" + std::to_string(proxy.Port());
    struct Row {
        const char* what;
        unsigned short settingsPort;
        const char* pacAnswer;  // null: no PAC file
        bool credentials;
    };
    // In the last row the settings name a port that refuses connections while the PAC file names
    // the listening proxy. The request can then arrive only by following the PAC file, and it must
    // come without the credentials typed for the other proxy.
    const Row rows[] = {
        {"the manual proxy", proxy.Port(), nullptr, true},
        {"a PAC file names the settings' proxy", proxy.Port(), namesTheProxy.c_str(), true},
        {"a PAC file names another proxy", otherProxy.Port(), namesTheProxy.c_str(), false},
    };
    SetTsaUrl("http://tsa.example/stamp");
    const std::string digest = Sha256Of("x");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        JurnTest::UseManualProxy(row.settingsPort, L"alice", L"s3cret");
        if (row.pacAnswer != nullptr)
            JurnTest::UsePacAnswer(pacServer, row.pacAnswer);
        const size_t before = proxy.Requests().size();
        // The answer is ignored, because this proxy is no time-stamp authority; what counts is the
        // request that reached it.
        timestamp_data(reinterpret_cast<const unsigned char*>(digest.data()));
        const std::vector<JurnTest::HttpRequest> requests = proxy.WaitForRequests(before + 1);
        ASSERT_EQ(requests.size(), before + 1);
        // A client sends the full URL as the target only when it talks to a proxy; sent straight
        // to the host it would be just the path.
        EXPECT_EQ(requests[before].target, "http://tsa.example/stamp");
        // alice:s3cret
        EXPECT_EQ(requests[before].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0") != std::string::npos,
                  row.credentials);
    }
    // The fixture's own authority must stay untouched, as the configured address is a different
    // one.
    EXPECT_TRUE(tsa.Server().Requests().empty());
}

}  // namespace
