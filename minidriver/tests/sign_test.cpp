// The key containers and signing: public keys against the card's certificates, signatures with
// each key and hash checked by OpenSSL, and the paddings and inputs that are refused.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>

#include "md_fixture.h"

namespace mdrvtest {
namespace {

constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kInvalid = 0x80100004;
constexpr std::uint32_t kUnexpected = 0x8010001F;
constexpr std::uint32_t kUnsupported = 0x80100022;
constexpr std::uint32_t kNoContainer = 0x80100030;
constexpr std::uint32_t kBuffer = 122;
constexpr std::uint32_t kRevision = 1306;

// Where OpenSSL checks the DigestInfo itself, it is given these bytes rather than their digest, so
// a signature made with the wrong hash algorithm fails to verify.
const Bytes kMessage = {'m', 'i', 'n', 'i', 'd', 'r', 'i', 'v', 'e', 'r'};

// The buffer starts at the largest digest size and is cut to the length that EVP_Digest reports:
// 20 bytes for SHA1, 32 for SHA256.
Bytes digest(const char* name, const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_get_digestbyname(name), nullptr);
    out.resize(length);
    return out;
}

// The RSA public-key blob the provider expects for a PEM certificate's key, marked for signing.
std::string expectedBlob(const std::string& certPem) {
    Bytes pem = cardsim::test::readFile(certPem);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    // With a null pointer passed in, OpenSSL allocates the number, so n and e are freed below. The
    // key from X509_get0_pubkey still belongs to the certificate and must not be freed on its own.
    EVP_PKEY_get_bn_param(X509_get0_pubkey(cert), OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(X509_get0_pubkey(cert), OSSL_PKEY_PARAM_RSA_E, &e);
    const int bytes = BN_num_bytes(n);
    Bytes blob = {0x06, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 'R', 'S', 'A', '1'};
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes * 8),
                        exponent = static_cast<std::uint32_t>(BN_get_word(e));
    // Both numbers go in least significant byte first: 2048 bits is 0x800 and becomes 00 08 00 00.
    for (std::uint32_t v : {bits, exponent})
        for (int i = 0; i < 4; ++i)
            blob.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    Bytes modulus(static_cast<std::size_t>(bytes));
    // The modulus is little-endian too and padded to its full byte length; the blob is compared as
    // one hex string, so another order or length would not match.
    BN_bn2lebinpad(n, modulus.data(), bytes);
    blob.insert(blob.end(), modulus.begin(), modulus.end());
    BN_free(n);
    BN_free(e);
    X509_free(cert);
    return hexOf(blob);
}

class MinidriverSign : public MinidriverTest {
protected:
    std::string certOf(const std::string& image, int container) const {
        return cardsim::test::imagesDir() + "/cards/" + image + (container == 0 ? "/auth.crt.pem" : "/sign.crt.pem");
    }
    // The signature as the card made it: the minidriver hands it out least significant byte first.
    static Bytes cardOrder(const std::string& hex) {
        Bytes signature = cardsim::fromHex(hex);
        std::reverse(signature.begin(), signature.end());
        return signature;
    }
};

// Reads the same key in two ways, through containerinfo and through the container's property, and
// compares both with the blob built from the certificate. The requests after the loop probe the
// parameters.
TEST_P(MinidriverSign, ContainersAndTheirKeys) {
    auto harness = openCard("chip1-kal");
    for (int container : {0, 1}) {
        SCOPED_TRACE(container);
        const std::string blob = expectedBlob(certOf("chip1-kal", container));
        Reply info = harness->call("containerinfo " + std::to_string(container) + " version=0");
        ASSERT_TRUE(info.ok()) << info.line;
        EXPECT_EQ(info["version"], "1");
        EXPECT_EQ(info["sig"], blob);
        EXPECT_EQ(info["keyex"], "0null");
        Reply property = harness->call("containerprop " + std::to_string(container) + " Container+Info");
        ASSERT_TRUE(property.ok()) << property.line;
        EXPECT_EQ(property["sig"], blob);
        // The length depends on the build under test, 40 bytes with 64 bits and 24 with 32, so the
        // request with size=20 further down is too small in both.
        EXPECT_EQ(property["len"], bits() == 64 ? "40" : "24");
        // The identifier is a four-byte number, least significant byte first: 1 for container 0
        // and 3 for container 1. The signing test passes the same numbers to authex.
        EXPECT_EQ(harness->call("containerprop " + std::to_string(container) + " PIN+Identifier size=4")["data"],
                  container == 0 ? "01000000" : "03000000");
    }
    struct Expect {
        std::string request;
        std::uint32_t rc;
    };
    // Limits are tested at their edge: container 2 is the first after 0 and 1, and size=3 is one
    // byte short of the identifier's four.
    for (const Expect& e : std::vector<Expect>{
             {"containerinfo 2", kNoContainer},
             {"containerinfo 0 flags=1", kInvalid},
             {"containerinfo 0 version=2", kRevision},
             {"containerprop 2 PIN+Identifier size=4", kNoContainer},
             {"containerprop 0 PIN+Identifier size=3", kBuffer},
             {"containerprop 0 Container+Info size=20", kBuffer},
             {"containerprop 0 Key+Sizes size=40", kInvalid},
             {"containerprop 0 PIN+Identifier size=4 flags=1", kInvalid},
             {"keysizes 2 version=0", kOk},
             {"keysizes 5", kUnsupported},
             {"keysizes 9", kInvalid},
             {"keysizes 0", kInvalid},
             {"keysizes 2 version=2", kRevision},
         }) {
        SCOPED_TRACE(e.request);
        EXPECT_EQ(harness->call(e.request).rc(), e.rc);
    }
    Reply sizes = harness->call("keysizes 2");
    EXPECT_EQ(sizes["sizes"], "1024,1024,2048,0");
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

// Signs with both containers of two card images and has OpenSSL verify the result with the
// matching certificate. A signature from the other container's key therefore fails, even when its
// length is right.
TEST_P(MinidriverSign, EachKeyAndHashVerifiesWithTheCertificate) {
    struct Hash {
        const char* name;  // OpenSSL's digest name
        std::string alg;   // aiHashAlg, or 0 with the PKCS #1 padding information's name
        const char* algId;
        const char* digestInfo;  // null: OpenSSL checks the DigestInfo of the digest
    };
    // The first five rows name the hash by its number; the last three pass 0 and name it in the
    // padding information. For MD5 the 18 prefix bytes and the 16-byte hash make a 34-byte
    // DigestInfo, which the test builds itself.
    const std::vector<Hash> hashes = {
        {"SHA1", "0x8004", nullptr, nullptr},
        {"SHA256", "0x800C", nullptr, nullptr},
        {"SHA384", "0x800D", nullptr, nullptr},
        {"SHA512", "0x800E", nullptr, nullptr},
        {"MD5", "0x8003", nullptr, "3020300C06082A864886F70D020505000410"},
        {"SHA256", "0", "SHA256", nullptr},
        {"SHA512", "0", "SHA512", nullptr},
        {"MD5", "0", "MD5", "3020300C06082A864886F70D020505000410"},
    };
    for (const char* image : {"chip0-vob", "chip1-vob"}) {
        ejectCard();
        auto harness = openCard(image);
        // Both PINs are presented up front, because container 0 is tied to identifier 1 and
        // container 1 to identifier 3.
        ASSERT_TRUE(harness->call("authex 1 0 1234").ok());
        ASSERT_TRUE(harness->call("authex 3 0 123456").ok());
        // The signature length needs no container map read first.
        EXPECT_EQ(harness->call("sign 0 0x800C 00 flags=0x20000000")["len"], "256");
        for (int container : {0, 1}) {
            for (const Hash& h : hashes) {
                SCOPED_TRACE(std::string(image) + " container " + std::to_string(container) + " " + h.name + " " +
                             h.alg);
                const Bytes hash = digest(h.name, kMessage);
                std::string request = "sign " + std::to_string(container) + " " + h.alg + " " + hexOf(hash);
                if (h.algId)
                    request += std::string(" padding=pkcs1 algid=") + h.algId;
                Reply r = harness->call(request);
                ASSERT_TRUE(r.ok()) << r.line;
                EXPECT_EQ(r["len"], "256");
                Bytes message = kMessage;
                // With a ready DigestInfo OpenSSL must not hash again: the prefix and the hash
                // become the message, and the null digest name below asks for a comparison of
                // those bytes as they are.
                if (h.digestInfo) {
                    message = cardsim::fromHex(h.digestInfo);
                    message.insert(message.end(), hash.begin(), hash.end());
                }
                EXPECT_TRUE(cardsim::test::verifiesWith(certOf(image, container), cardOrder(r["sig"]), message,
                                                        h.digestInfo ? nullptr : h.name));
            }
            // A DigestInfo the caller built is signed as given, whatever its length.
            Bytes info = cardsim::fromHex("3031300D060960864801650304020105000420");
            const Bytes hash = digest("SHA256", kMessage);
            // The 19 prefix bytes and the 32 hash bytes make 51, and the resize drops the last
            // three. OpenSSL is given the same shortened bytes, so the check fails if the driver
            // completes or hashes its input.
            info.insert(info.end(), hash.begin(), hash.end());
            info.resize(48, 0x00);  // 48 bytes: a length the card would take for a SHA-384 hash
            Reply raw = harness->call("sign " + std::to_string(container) + " 0 " + hexOf(info) + " padding=pkcs1");
            ASSERT_TRUE(raw.ok()) << raw.line;
            EXPECT_TRUE(cardsim::test::verifiesWith(certOf(image, container), cardOrder(raw["sig"]), info, nullptr));
        }
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0);
    }
}

TEST_P(MinidriverSign, RefusedPaddingsAndInputs) {
    auto harness = openCard("chip1-kal");
    const std::string sha256 = hexOf(digest("SHA256", kMessage));
    struct Expect {
        std::string request;
        std::uint32_t rc;
    };
    const std::vector<Expect> withoutPin = {
        {"sign 0 0x800C " + sha256, kUnexpected},  // the card wants the PIN first
    };
    // This has to run before authex: once the PIN is verified, the same request is a valid one.
    for (const Expect& e : withoutPin)
        EXPECT_EQ(harness->call(e.request).rc(), e.rc) << e.request;
    ASSERT_TRUE(harness->call("authex 1 0 1234").ok());
    // The returned list is not needed. The check at the end is about the refused requests alone,
    // so commands sent up to here must not be counted.
    cardCommands();
    // The code for a wrong length depends on the input: 32 bytes are invalid for 0x8004 and
    // 0x8003, but 65 bytes (32 + 32 + 1) exceed even a SHA-512 hash of 64 and are expected to be
    // unsupported.
    const std::vector<Expect> refused = {
        {"sign 0 0x800C " + sha256 + " padding=pss algid=SHA256", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=pss algid=SHA256", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=none", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=oaep", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=other", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=pkcs1 algid=SHA224", kUnsupported},
        {"sign 0 0 " + sha256 + " padding=nul", kInvalid},
        {"sign 0 0 " + sha256, kInvalid},
        {"sign 0 0 " + sha256 + " padding=pkcs1 algid=SHA256 version=1", kInvalid},
        {"sign 0 0x8005 " + sha256, kUnsupported},
        {"sign 0 0xA003 " + sha256, kUnsupported},
        {"sign 0 0xFFFFFFFF " + sha256, kInvalid},
        {"sign 0 0x8004 " + sha256, kInvalid},  // a SHA-1 hash has 20 bytes
        {"sign 0 0x8003 " + sha256, kInvalid},
        {"sign 0 0x800E " + sha256 + sha256 + "00", kUnsupported},  // 65 bytes
        {"sign 0 0x800C " + sha256 + " keyspec=1", kInvalid},
        {"sign 2 0x800C " + sha256, kNoContainer},
        {"sign 0 0x800C " + sha256 + " version=3", kRevision},
        {"sign 0 0x800C " + sha256 + " flags=0xFFFFFFFF", kInvalid},
        {"sign 0 0x800C " + sha256 + " data=null", kInvalid},
    };
    for (const Expect& e : refused) {
        SCOPED_TRACE(e.request);
        Reply r = harness->call(e.request);
        EXPECT_EQ(r.rc(), e.rc) << r.line;
        EXPECT_EQ(r["sig"], "-");
    }
    // Searching backwards from position 0 can match just at the start, so this tests the prefix,
    // and a command with 002A further in does not fail.
    for (const std::string& command : cardCommands())
        EXPECT_NE(command.rfind("002A", 0), 0u) << "no refused input reaches the card: " << command;
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

// The suite runs once for 64 and once for 32, named bits64 and bits32 in the report.
INSTANTIATE_TEST_SUITE_P(Builds, MinidriverSign, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
