// The DER walker and the certificate fields, over certificates made here with OpenSSL and byte-level
// damage to them.
#include "pkcs11/CertFields.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace jurn_p11;

namespace {

typedef std::vector<unsigned char> tBytes;

// A self-signed certificate of a 2048-bit RSA key with exponent 65537 and one extension, so that
// its tbsCertificate has 8 elements.
struct tTestCert {
    tBytes der;
    tBytes modulus;  // without a leading zero
    tBytes subject;  // DER of the name
};

const tTestCert& TestCert() {
    static const tTestCert cert = [] {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
        if (!key || !x509)
            throw std::runtime_error("OpenSSL");
        X509_set_version(x509.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 0x1234);
        X509_gmtime_adj(X509_getm_notBefore(x509.get()), 0);
        X509_gmtime_adj(X509_getm_notAfter(x509.get()), 3600);
        X509_NAME* name = X509_get_subject_name(x509.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
        X509_set_issuer_name(x509.get(), name);
        X509_set_pubkey(x509.get(), key.get());
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, "CA:FALSE");
        X509_add_ext(x509.get(), ext, -1);
        X509_EXTENSION_free(ext);
        X509_sign(x509.get(), key.get(), EVP_sha256());
        tTestCert out;
        int len = i2d_X509(x509.get(), nullptr);
        out.der.resize(len);
        unsigned char* p = out.der.data();
        i2d_X509(x509.get(), &p);
        BIGNUM* n = nullptr;
        EVP_PKEY_get_bn_param(key.get(), "n", &n);
        out.modulus.resize(BN_num_bytes(n));
        BN_bn2bin(n, out.modulus.data());
        BN_free(n);
        len = i2d_X509_NAME(name, nullptr);
        out.subject.resize(len);
        p = out.subject.data();
        i2d_X509_NAME(name, &p);
        return out;
    }();
    return cert;
}

// Offset of the serial number's identifier: certificate and tbsCertificate headers (4 bytes each),
// then the version element A0 03 02 01 02.
const size_t SERIAL_TAG_OFFSET = 4 + 4 + 5;

TEST(CertFields, PaddedCertificateGivesItsOwnFields) {
    const tTestCert& cert = TestCert();
    tBytes padded = cert.der;
    padded.resize(cert.der.size() + 500, 0);
    cert_fields fields;
    ASSERT_EQ(DER_OK, cert_get_fields(padded.data(), padded.size(), &fields));
    EXPECT_EQ(cert.der.size(), fields.certLen);
    EXPECT_EQ(cert.modulus, fields.modulus);
    EXPECT_EQ(256u, fields.modulus.size());
    EXPECT_EQ((tBytes{0x01, 0x00, 0x01}), fields.exponent);
    EXPECT_EQ(cert.subject, fields.subject);
    EXPECT_EQ(cert.subject, fields.issuer);
    EXPECT_EQ((tBytes{0x02, 0x02, 0x12, 0x34}), fields.serial);
    ASSERT_FALSE(fields.publicKey.empty());
    EXPECT_EQ(0x30, fields.publicKey[0]);
}

TEST(CertFields, BitStringIsSkippedOnlyWhereItIs) {
    const tTestCert& cert = TestCert();
    der_item item;
    const unsigned char rsaKey[] = {1, 1, 7, 2, 1, 0};
    ASSERT_EQ(DER_OK, der_get_item(cert.der.data(), cert.der.size(), rsaKey, &item));
    EXPECT_EQ((16u << 3) | 4u, item.tag);  // a universal constructed SEQUENCE
    // The same position under the subject (no BIT STRING): its first byte is that of a SET.
    const unsigned char inName[] = {1, 1, 6, 1, 0};
    ASSERT_EQ(DER_OK, der_get_item(cert.der.data(), cert.der.size(), inName, &item));
    EXPECT_EQ(0x31, item.element[0]);
    const unsigned char serial[] = {1, 1, 2, 0};
    ASSERT_EQ(DER_OK, der_get_item(cert.der.data(), cert.der.size(), serial, &item));
    EXPECT_EQ(16u, item.tag);
}

TEST(CertFields, DamagedCertificates) {
    const tTestCert& cert = TestCert();
    struct tCase {
        const char* what;
        tBytes data;
        int expected;
    };
    tBytes otherSerialTag = cert.der;
    otherSerialTag[SERIAL_TAG_OFFSET] = 0x04;
    tBytes fiveLengthBytes = cert.der;
    fiveLengthBytes[1] = 0x85;
    tBytes shortBuffer(cert.der.begin(), cert.der.begin() + cert.der.size() / 2);
    const tCase cases[] = {
        {"serial number with another tag", otherSerialTag, DER_LENGTH_TOO_LONG},
        {"length field of 0x85", fiveLengthBytes, DER_LENGTH_TOO_LONG},
        {"certificate longer than the buffer", shortBuffer, DER_CERT_TOO_LONG},
        {"empty buffer", tBytes(), DER_TRUNCATED},
    };
    for (const tCase& c : cases) {
        cert_fields fields;
        EXPECT_EQ(c.expected, cert_get_fields(c.data.data(), c.data.size(), &fields)) << c.what;
        EXPECT_TRUE(fields.modulus.empty()) << c.what;
        EXPECT_TRUE(fields.exponent.empty()) << c.what;
        EXPECT_TRUE(fields.publicKey.empty()) << c.what;
    }
}

TEST(CertFields, WalkerStaysInsideItsBuffer) {
    const tTestCert& cert = TestCert();
    der_item item;
    const unsigned char ninth[] = {1, 1, 9, 0};
    EXPECT_EQ(DER_MISSING, der_get_item(cert.der.data(), cert.der.size(), ninth, &item));
    // Cut inside the subject: every cut length ends in an error, never in a read past the end.
    const unsigned char subject[] = {1, 1, 6, 1, 1, 2, 0};
    ASSERT_EQ(DER_OK, der_get_item(cert.der.data(), cert.der.size(), subject, &item));
    size_t inside = static_cast<size_t>(item.element - cert.der.data()) + 2;
    for (size_t cut = inside - 6; cut <= inside; cut++) {
        tBytes part(cert.der.begin(), cert.der.begin() + cut);
        int rv = der_get_item(part.data(), part.size(), subject, &item);
        EXPECT_TRUE(rv == DER_TRUNCATED || rv == DER_MISSING) << cut << ": " << rv;
    }
    // A long identifier: more than four further bytes.
    const tBytes longTag = {0x1F, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 0x00};
    const unsigned char first[] = {1, 0};
    EXPECT_EQ(DER_IDENTIFIER_TOO_LONG, der_get_item(longTag.data(), longTag.size(), first, &item));
}

}  // namespace
