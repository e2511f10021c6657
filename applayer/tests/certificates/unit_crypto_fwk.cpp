/*
 * Checks the certificate and CRL functions of the crypto framework against test PKI files, card
 * files and certificates made on the spot. Several tests keep their cases in a local table that
 * one loop walks, and the text of a row names the case that failed. Tables that need parsed
 * certificates hold raw pointers, so the owning X509Ptr variables are declared before them. How
 * bad input is reported differs by function: some throw VELNA_ERR_CHECK, while VerifyRoot answers
 * false, GetX509CRL gives null and TimeToString an empty text.
 */
#include "applayer/certificates/CryptoFwk.h"

#include "common/MWException.h"
#include "common/tests/ExpectError.h"
#include "support/ProxySandbox.h"
#include "support/TestCertificates.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/x509v3.h>

#include <memory>

using namespace Velna;
using JurnTest::CardFilePath;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

X509Ptr Parse(const CByteArray& der) { return APL_CryptoFwk::ParseCertificate(der); }
// The name includes its extension, since CRLs are read through this function as well as
// certificates.
CByteArray Pki(const std::string& name) { return ReadBytes(TestPkiPath(name)); }
// The authentication certificate file of a card (padded with zero bytes to 2000).
CByteArray AuthFile(const std::string& card) { return ReadBytes(CardFilePath(card, "3F005F00EF09")); }

// Encodes a parsed certificate again. For a padded card file this gives the bare certificate,
// without the zero bytes. Given a null pointer, i2d_X509 allocates the buffer itself, and it has
// to go back through OPENSSL_free.
CByteArray DerOf(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    CByteArray bytes(der, static_cast<unsigned long>(length));
    OPENSSL_free(der);
    return bytes;
}

class CryptoFwkTest : public ::testing::Test {
protected:
    // Declared before fwk, so the sandbox is in place when the framework is constructed and is
    // taken down after it.
    JurnTest::ProxySandbox sandbox;
    APL_CryptoFwkQuarn fwk;
};

// The unique id as the status cache file has always keyed it: the first four bytes, least
// significant first, of the MD5 digest of the issuer's one-line name and the serial number.
unsigned long IssuerAndSerialHash(X509* certificate) {
    // Without a buffer of its own X509_NAME_oneline allocates the text, hence the OPENSSL_free
    // once it has been copied into the string.
    char* name = X509_NAME_oneline(X509_get_issuer_name(certificate), nullptr, 0);
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    std::string input = name;
    OPENSSL_free(name);
    // Appended with its length, because a serial number may contain zero bytes. These are the
    // content bytes only, without the DER tag and length.
    input.append(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                 static_cast<size_t>(ASN1_STRING_length(serial)));
    unsigned char md5[16];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), md5, &length, EVP_md5(), nullptr);
    // The test root's id 1796460962 is 0x6B13D1A2, so its digest starts with A2 D1 13 6B. The
    // casts come before the shifts because a byte of 0x80 or more shifted by 24 as an int would
    // run into the sign bit.
    return static_cast<unsigned long>(md5[0]) | static_cast<unsigned long>(md5[1]) << 8 |
           static_cast<unsigned long>(md5[2]) << 16 | static_cast<unsigned long>(md5[3]) << 24;
}

TEST_F(CryptoFwkTest, UniqueId) {
    // A fixed value: the status cache files written so far carry it.
    EXPECT_EQ(fwk.GetCertUniqueID(Pki("root-ca.der")), 1796460962u);
    for (const char* name : {"root-ca.der", "citizen-ca.der", "sod-ca.der", "ocsp-responder.der"}) {
        const CByteArray der = Pki(name);
        // Compares with the id computed independently above, so a change of formula shows even
        // where no fixed value is kept. The temporary from Parse lives until the end of the full
        // expression, which covers the call.
        EXPECT_EQ(fwk.GetCertUniqueID(der), IssuerAndSerialHash(Parse(der).get())) << name;
    }
    // The padded card file and the bare certificate are one certificate.
    const CByteArray padded = AuthFile("chip1-vob");
    EXPECT_EQ(fwk.GetCertUniqueID(padded), fwk.GetCertUniqueID(DerOf(Parse(padded).get())));
    EXPECT_NE(fwk.GetCertUniqueID(padded), fwk.GetCertUniqueID(AuthFile("chip0-vob")));

    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.GetCertUniqueID(CByteArray()); }, "empty bytes");
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.GetCertUniqueID(Pki("root-ca.der").GetBytes(0, 100)); }, "cut short");
    // A sequence header that announces zero bytes: complete as DER, but with nothing of a
    // certificate in it.
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.GetCertUniqueID(CByteArray(std::string("30820000"), true)); }, "junk");
}

TEST_F(CryptoFwkTest, IssuerChecks) {
    X509Ptr root = Parse(Pki("root-ca.der"));
    X509Ptr citizen = Parse(Pki("citizen-ca.der"));
    X509Ptr rogue = Parse(Pki("rogue-ca.der"));
    X509Ptr auth = Parse(AuthFile("chip1-vob"));
    struct Row {
        const char* what;
        X509* cert;
        X509* issuer;
        bool issued;
    };
    // Only the direct issuer counts: the root heads the chain of the citizen certificate, yet the
    // answer for that pair is false.
    const Row rows[] = {
        {"citizen certificate by its CA", auth.get(), citizen.get(), true},
        {"CA by the root", citizen.get(), root.get(), true},
        {"root by itself", root.get(), root.get(), true},
        {"citizen certificate by the root", auth.get(), root.get(), false},
        {"CA by another root", citizen.get(), rogue.get(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fwk.VerifyCertSignature(row.cert, row.issuer), row.issued) << row.what;
    // A missing issuer is an error, kept apart from the answer "not issued by this one".
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.VerifyCertSignature(auth.get(), nullptr); }, "no issuer");

    X509CrlPtr crl = APL_CryptoFwk::ParseCrl(Pki("crl/citizen-ca.crl"));
    EXPECT_TRUE(fwk.IsCrlIssuer(crl.get(), citizen.get()));
    EXPECT_FALSE(fwk.IsCrlIssuer(crl.get(), root.get()));
    // Same name, another key: a CA certificate that did not sign the CRL.
    X509Ptr impostor = JurnTest::MakeSelfSignedCertificate("Torlanda Test Citizen CA 001");
    // Takes over the citizen CA's whole name, so that a comparison of names finds no difference
    // and only the signature on the CRL can tell the two apart.
    X509_set_subject_name(impostor.get(), X509_get_subject_name(citizen.get()));
    EXPECT_FALSE(fwk.IsCrlIssuer(crl.get(), impostor.get()));
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.IsCrlIssuer(nullptr, citizen.get()); }, "no CRL");
}

TEST_F(CryptoFwkTest, Digests) {
    // The bytes are the text "abc", whose digests are published test vectors.
    const CByteArray abc(std::string("616263"), true);
    const CByteArray sha1(std::string("A9993E364706816ABA3E25717850C26C9CD0D89D"), true);
    const CByteArray sha256(std::string("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"), true);
    // Starts with two bytes in it, to show that GetHash replaces the output and does not append to
    // it.
    CByteArray out(std::string("0102"), true);
    EXPECT_TRUE(fwk.GetHash(abc, EVP_sha1(), &out));
    EXPECT_TRUE(out.Equals(sha1));
    EXPECT_TRUE(fwk.GetHash(abc, EVP_sha256(), &out));
    EXPECT_TRUE(out.Equals(sha256));
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.GetHash(abc, EVP_sha1(), nullptr); }, "no output");

    struct Row {
        const char* what;
        CByteArray expected;
        bool equal;
    };
    // 33 bytes of which the first 32 are the right digest.
    CByteArray longer = sha256;
    longer.Append(0);
    // The lengths have to agree before the bytes do. A comparison over the length of the expected
    // hash alone would accept the empty one and the 31 bytes, and one over the digest's length
    // alone would accept the 33 bytes.
    const Row rows[] = {
        {"same digest", sha256, true},
        {"empty expected hash", CByteArray(), false},
        {"digest of another algorithm", sha1, false},
        {"expected hash cut short", sha256.GetBytes(0, 31), false},
        {"expected hash with a byte more", longer, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fwk.VerifyHash(abc, row.expected, EVP_sha256()), row.equal) << row.what;
}

TEST_F(CryptoFwkTest, CertificateFields) {
    tCertifInfo info;
    ASSERT_TRUE(fwk.GetCertInfo(AuthFile("chip1-vob"), info));
    // Shows the 15 bytes of the number itself, without the zero byte that DER puts before a
    // positive number starting with 80 or higher.
    EXPECT_EQ(info.serialNumber, "E2F5C0DFA792E746052461D630CD65");
    EXPECT_EQ(info.ownerName, "Ana Luísa Conceição Vaz Brandão");
    EXPECT_EQ(info.issuerName, "Torlanda Test Citizen CA 001");
    EXPECT_EQ(info.validityBegin, "01/01/2024");
    EXPECT_EQ(info.validityEnd, "31/12/2044");
    EXPECT_EQ(info.keyLength, 2048u);

    // A serial number of 20 bytes is written out whole.
    X509Ptr longSerial = JurnTest::MakeSelfSignedCertificate("No CN issue");
    // BN_hex2bn allocates the number because the pointer is null. The value goes into the
    // certificate's own serial field, after which the BIGNUM can be freed.
    BIGNUM* serial = nullptr;
    BN_hex2bn(&serial, "7FEEDDCCBBAA99887766554433221100FFEEDDCC");
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(longSerial.get()));
    BN_free(serial);
    ASSERT_TRUE(fwk.GetCertInfo(DerOf(longSerial.get()), info));
    EXPECT_EQ(info.serialNumber, "7FEEDDCCBBAA99887766554433221100FFEEDDCC");
    ExpectError(
        VELNA_ERR_CHECK, [&] { fwk.GetCertInfo(CByteArray(), info); }, "empty bytes");
}

TEST_F(CryptoFwkTest, TimeToString) {
    struct Row {
        int type;
        const char* text;
        const char* date;
    };
    // A UTCTime has a two-digit year: 49 is read as 2049 and 50 as 1950. Its seconds may be left
    // out, but a GeneralizedTime without minutes is refused. Month 13, a text that is too short, a
    // letter among the digits and a string type that is no time all give an empty date.
    const Row rows[] = {
        {V_ASN1_UTCTIME, "491231235959Z", "31/12/2049"},
        {V_ASN1_UTCTIME, "500101000000Z", "01/01/1950"},
        {V_ASN1_GENERALIZEDTIME, "20300615120000Z", "15/06/2030"},
        {V_ASN1_UTCTIME, "4912312359Z", "31/12/2049"},
        {V_ASN1_UTCTIME, "491312235959Z", ""},
        {V_ASN1_UTCTIME, "49123", ""},
        {V_ASN1_UTCTIME, "4X1231235959Z", ""},
        {V_ASN1_GENERALIZEDTIME, "2030061512Z", ""},
        {V_ASN1_OCTET_STRING, "491231235959Z", ""},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ASN1_STRING, decltype(&ASN1_STRING_free)> time(ASN1_STRING_type_new(row.type),
                                                                       ASN1_STRING_free);
        // ASN1_STRING_set takes the text as it is, without checking it as a time, which is how the
        // malformed rows get through to TimeToString.
        ASN1_STRING_set(time.get(), row.text, -1);
        // Filled beforehand, so a refused time has to clear the output; leaving an old date in
        // place would fail.
        std::string out = "stale";
        fwk.TimeToString(time.get(), out);
        EXPECT_EQ(out, row.date) << row.text;
    }
}

TEST_F(CryptoFwkTest, RevocationAddresses) {
    X509Ptr auth = Parse(AuthFile("chip1-vob"));
    EXPECT_EQ(fwk.GetOCSPUrl(auth.get()), std::optional<std::string>("http://127.0.0.1:18481/ocsp"));
    EXPECT_EQ(fwk.GetCDPUrl(auth.get()), std::optional<std::string>("http://127.0.0.1:18480/crl/citizen-ca.crl"));

    struct Row {
        const char* what;
        std::vector<std::pair<int, std::string>> extensions;
        std::optional<std::string> ocsp;
        std::optional<std::string> cdp;
    };
    // Two ways of having no address are told apart: an empty string when the certificate lacks the
    // extension, and nullopt when the extension is there but holds no usable address. In the
    // second row the caIssuers entry comes first and must be skipped.
    const Row rows[] = {
        {"no extensions", {}, "", ""},
        {"the first OCSP address and the first URI",
         {{NID_info_access,
           "caIssuers;URI:http://ca.example/ca.der,OCSP;URI:http://ocsp1.example,"
           "OCSP;URI:http://ocsp2.example"},
          {NID_crl_distribution_points, "URI:http://crl1.example/a.crl,URI:http://crl2.example/b.crl"}},
         "http://ocsp1.example",
         "http://crl1.example/a.crl"},
        {"extensions without such an address",
         {{NID_info_access, "caIssuers;URI:http://ca.example/ca.der,OCSP;email:ocsp@example.org"},
          {NID_crl_distribution_points, "email:crl@example.org"}},
         std::nullopt,
         std::nullopt},
    };
    for (const Row& row : rows) {
        X509Ptr certificate = JurnTest::MakeSelfSignedCertificate("Addresses", row.extensions);
        EXPECT_EQ(fwk.GetOCSPUrl(certificate.get()), row.ocsp) << row.what;
        EXPECT_EQ(fwk.GetCDPUrl(certificate.get()), row.cdp) << row.what;
    }
}

TEST_F(CryptoFwkTest, VerifyRoot) {
    const CByteArray root = Pki("root-ca.der");
    struct Row {
        const char* what;
        CByteArray der;
        bool builtIn;
    };
    // Padding after the root is accepted, while a shortened root is not, down to a single matching
    // byte. Bytes that hold no certificate give false here and no exception.
    const Row rows[] = {
        {"the built-in root", root, true},
        {"the root as the card's file holds it, padded", ReadBytes(CardFilePath("chip1-vob", "3F005F00EF11")), true},
        {"its CA", Pki("citizen-ca.der"), false},
        {"another self-signed root", Pki("rogue-ca.der"), false},
        {"empty bytes", CByteArray(), false},
        {"the root cut short", root.GetBytes(0, 100), false},
        {"the root's first byte", root.GetBytes(0, 1), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fwk.VerifyRoot(row.der), row.builtIn) << row.what;
}

TEST_F(CryptoFwkTest, CrlMemoryCacheKeepsTheTenLastUsed) {
    // Eleven distinct byte strings of one parseable CRL: padding changes the digest, not the CRL.
    const CByteArray crl = Pki("crl/citizen-ca.crl");
    std::vector<CByteArray> variants;
    for (int i = 0; i < 11; ++i) {
        CByteArray bytes = crl;
        // Variant i ends in i extra zero bytes, so variant 0 is the CRL itself and each of the
        // eleven has its own digest.
        for (int pad = 0; pad < i; ++pad)
            bytes.Append(0);
        variants.push_back(bytes);
    }
    // Holding these pointers keeps the parsed CRLs alive. Otherwise a CRL parsed again could land
    // at the address of a freed one, and the pointer comparisons below would mean nothing.
    std::vector<std::shared_ptr<X509_CRL>> first;
    for (int i = 0; i < 10; ++i) {
        first.push_back(fwk.GetX509CRL(variants[i]));
        ASSERT_TRUE(first.back()) << i;
    }
    // This round also fixes the order of use, 0 to 9, which leaves variant 0 as the oldest until
    // it is fetched once more.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fwk.GetX509CRL(variants[i]).get(), first[i].get()) << "parsed once: " << i;
    // Slot 0 used again; the eleventh CRL then replaces slot 1, the least recently used.
    EXPECT_EQ(fwk.GetX509CRL(variants[0]).get(), first[0].get());
    std::shared_ptr<X509_CRL> eleventh = fwk.GetX509CRL(variants[10]);
    ASSERT_TRUE(eleventh);
    EXPECT_EQ(fwk.GetX509CRL(variants[0]).get(), first[0].get());
    EXPECT_EQ(fwk.GetX509CRL(variants[2]).get(), first[2].get());
    // Has to come after the checks of 0 and 2. Fetching variant 1 parses it again and takes the
    // slot of the least recently used CRL, which would be variant 2 if that had not just been
    // fetched.
    EXPECT_NE(fwk.GetX509CRL(variants[1]).get(), first[1].get());
    // A CRL handed out stays usable after its slot went to another.
    EXPECT_EQ(X509_NAME_cmp(X509_CRL_get_issuer(first[1].get()), X509_CRL_get_issuer(eleventh.get())), 0);

    const CByteArray junk(std::string("3003020101"), true);
    // Bytes that are no CRL give null instead of an exception. The second call shows that the
    // failed first one left no entry to be handed out.
    EXPECT_FALSE(fwk.GetX509CRL(junk));
    EXPECT_FALSE(fwk.GetX509CRL(junk));
}

}  // namespace
