// The token's objects and their attributes, and object searches, through pcscd with the national
// card.
#include "P11Fixture.h"

#include <openssl/x509.h>

#include <cstring>
#include <memory>

using namespace p11_test;

namespace {

// Checks which objects the module shows for one card, how their attributes are read, and how
// searches select among them. The fixture inserts the card and opens one session before a test
// body runs, and the tests work through that session without calling C_Login. Expected handles,
// counts and lengths are fixed to this card's content, so another card image would need new
// numbers. Some values are filled only by a first read, so the order of reads and searches inside
// a test matters.
const char* const CARD = "chip1-vob";

class ObjectTest : public P11Test {
protected:
    void SetUp() override {
        P11Test::SetUp();
        // The base set-up has to come first, because Insert and Open work on what it prepares.
        // Insert uses its default, Reader A, which SearchTemplates relies on when it opens a
        // second session.
        m_session = Open(Insert(CARD));
    }
    CK_ULONG Class(CK_OBJECT_HANDLE object) {
        tBytes value = Attribute(m_session, object, CKA_CLASS);
        CK_ULONG c = 0;
        EXPECT_EQ(sizeof(c), value.size());
        // The copy is bounded by the shorter length, so a value of the wrong size fails the check
        // above without reading past its end. An empty value leaves c at 0, which is CKO_DATA and
        // matches none of the classes expected below.
        std::memcpy(&c, value.data(), std::min(sizeof(c), value.size()));
        return c;
    }
    CK_SESSION_HANDLE m_session = 0;
};

TEST_F(ObjectTest, AllObjectsInHandleOrder) {
    std::vector<CK_OBJECT_HANDLE> all = Find(m_session);
    // Stops the test on another count, since the loop indexes the eight expected classes by
    // position.
    ASSERT_EQ(8u, all.size());
    const CK_ULONG classes[] = {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY,  CKO_PRIVATE_KEY, CKO_PUBLIC_KEY,
                                CKO_CERTIFICATE, CKO_CERTIFICATE, CKO_CERTIFICATE, CKO_CERTIFICATE};
    for (size_t i = 0; i < all.size(); i++) {
        // Handles count from 1: all[0] is 1 and the first certificate, all[4], is 5. Handle 0
        // stays free to mean no object.
        EXPECT_EQ(i + 1, all[i]);
        EXPECT_EQ(classes[i], Class(all[i])) << i;
    }
    EXPECT_EQ(AUTH_ID, Attribute(m_session, 1, CKA_ID));
    EXPECT_EQ(AUTH_ID, Attribute(m_session, 2, CKA_ID));
    EXPECT_EQ(SIGN_ID, Attribute(m_session, 3, CKA_ID));
}

TEST_F(ObjectTest, KeyAttributesComeFromTheCertificate) {
    CK_OBJECT_HANDLE cert = Object(m_session, CKO_CERTIFICATE, AUTH_ID);
    CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, AUTH_ID);
    CK_OBJECT_HANDLE pub = Object(m_session, CKO_PUBLIC_KEY, AUTH_ID);
    tBytes der = Attribute(m_session, cert, CKA_VALUE);
    // The value is the certificate itself, without the file's padding.
    const unsigned char* p = der.data();
    // d2i_X509 moves p past the bytes it parsed, so p is a copy of the start pointer. Ending
    // exactly at the end of der shows that no byte follows the certificate.
    std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    ASSERT_TRUE(x509);
    EXPECT_EQ(der.data() + der.size(), p);
    tBytes modulus = Attribute(m_session, pub, CKA_MODULUS);
    // 256 bytes are 2048 bits, the size CKA_MODULUS_BITS gives below, so the modulus carries no
    // leading zero byte.
    EXPECT_EQ(256u, modulus.size());
    EXPECT_EQ(modulus, Attribute(m_session, priv, CKA_MODULUS));
    // Big-endian bytes without padding: 01 00 01 is 65537.
    EXPECT_EQ((tBytes{1, 0, 1}), Attribute(m_session, pub, CKA_PUBLIC_EXPONENT));
    tBytes subject = Attribute(m_session, cert, CKA_SUBJECT);
    ASSERT_FALSE(subject.empty());
    // 0x30 is the DER tag of a SEQUENCE: the subject is the whole encoded name. Likewise the
    // serial number starts with 0x02, the INTEGER tag, and is not the bare number.
    EXPECT_EQ(0x30, subject[0]);
    EXPECT_EQ(subject, Attribute(m_session, priv, CKA_SUBJECT));
    tBytes serial = Attribute(m_session, cert, CKA_SERIAL_NUMBER);
    ASSERT_FALSE(serial.empty());
    EXPECT_EQ(0x02, serial[0]);
    CK_ULONG bits = 0;
    tBytes bitsValue = Attribute(m_session, priv, CKA_MODULUS_BITS);
    ASSERT_EQ(sizeof(bits), bitsValue.size());
    std::memcpy(&bits, bitsValue.data(), sizeof(bits));
    EXPECT_EQ(2048u, bits);
    // Private key material is simply empty; no attribute is refused as sensitive.
    EXPECT_TRUE(Attribute(m_session, priv, CKA_PRIVATE_EXPONENT).empty());
    EXPECT_EQ((tBytes{CK_TRUE}), Attribute(m_session, priv, CKA_ALWAYS_AUTHENTICATE));
    EXPECT_EQ((tBytes{CK_TRUE}), Attribute(m_session, priv, CKA_PRIVATE));
    EXPECT_EQ((tBytes{CK_FALSE}), Attribute(m_session, pub, CKA_PRIVATE));
}

// Lengths, short buffers and missing attributes: each entry gets its own answer, the others are
// filled, and nothing is written past a buffer.
TEST_F(ObjectTest, TemplateSizeProtocol) {
    CK_OBJECT_HANDLE cert = Object(m_session, CKO_CERTIFICATE, AUTH_ID);
    // A null pointer asks only for the length, which the call writes to ulValueLen.
    CK_ATTRIBUTE lengths[] = {{CKA_ID, nullptr, 0}, {CKA_LABEL, nullptr, 0}, {CKA_VALUE, nullptr, 0}};
    ASSERT_EQ(CKR_OK, f->C_GetAttributeValue(m_session, cert, lengths, 3));
    EXPECT_EQ(sizeof(CK_ULONG), lengths[0].ulValueLen);
    std::string label = "CITIZEN AUTHENTICATION CERTIFICATE";
    EXPECT_EQ(label.size(), lengths[1].ulValueLen);

    // The label has 34 characters and the entry offers 33. The buffer really holds 41 bytes of
    // 0xEE, so a write of the full label would show up instead of damaging memory.
    std::vector<unsigned char> id(sizeof(CK_ULONG)), shortLabel(label.size() - 1 + 8, 0xEE);
    CK_ULONG modulusLen = 77;
    CK_ATTRIBUTE entries[] = {
        {CKA_ID, id.data(), id.size()},
        {CKA_LABEL, shortLabel.data(), label.size() - 1},
        {CKA_MODULUS, &modulusLen, sizeof(modulusLen)},
    };
    // Two entries fail for different reasons but the call has one result: here the missing
    // attribute's code. The short label alone gives CKR_BUFFER_TOO_SMALL below.
    EXPECT_EQ(CKR_ATTRIBUTE_TYPE_INVALID, f->C_GetAttributeValue(m_session, cert, entries, 3));
    EXPECT_EQ(AUTH_ID, id);
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, entries[1].ulValueLen);
    EXPECT_EQ(std::vector<unsigned char>(shortLabel.size(), 0xEE), shortLabel);
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, entries[2].ulValueLen);

    CK_ATTRIBUTE tooShort = {CKA_LABEL, shortLabel.data(), label.size() - 1};
    EXPECT_EQ(CKR_BUFFER_TOO_SMALL, f->C_GetAttributeValue(m_session, cert, &tooShort, 1));
    EXPECT_EQ(CKR_OBJECT_HANDLE_INVALID, f->C_GetAttributeValue(m_session, 0, lengths, 1));
    EXPECT_EQ(CKR_OBJECT_HANDLE_INVALID, f->C_GetAttributeValue(m_session, 999, lengths, 1));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_GetAttributeValue(m_session, cert, nullptr, 1));
}

TEST_F(ObjectTest, SearchTemplates) {
    CK_OBJECT_CLASS data = CKO_DATA, secret = CKO_SECRET_KEY, cert = CKO_CERTIFICATE;
    CK_BBOOL no = CK_FALSE;
    CK_ATTRIBUTE byData = {CKA_CLASS, &data, sizeof(data)};
    // A search for data objects is refused outright, while one for secret keys is valid and finds
    // nothing. The refusal must leave no search active, or the next one could not start.
    EXPECT_EQ(CKR_ATTRIBUTE_VALUE_INVALID, f->C_FindObjectsInit(m_session, &byData, 1));
    EXPECT_TRUE(Find(m_session, {{CKA_CLASS, &secret, sizeof(secret)}}).empty());
    EXPECT_TRUE(Find(m_session, {{CKA_TOKEN, &no, 1}}).empty());
    EXPECT_EQ(4u, Find(m_session, {{CKA_CLASS, &cert, sizeof(cert)}}).size());

    // One per call, then none; a second search waits for the end of the first.
    ASSERT_EQ(CKR_OK, f->C_FindObjectsInit(m_session, nullptr, 0));
    EXPECT_EQ(CKR_OPERATION_ACTIVE, f->C_FindObjectsInit(m_session, nullptr, 0));
    CK_OBJECT_HANDLE handle = 0;
    CK_ULONG count = 0;
    for (CK_OBJECT_HANDLE expected = 1; expected <= 8; expected++) {
        ASSERT_EQ(CKR_OK, f->C_FindObjects(m_session, &handle, 1, &count));
        ASSERT_EQ(1u, count);
        EXPECT_EQ(expected, handle);
    }
    // The ninth call still succeeds: the end of a search is a count of 0, not an error.
    ASSERT_EQ(CKR_OK, f->C_FindObjects(m_session, &handle, 1, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_FindObjects(m_session, &handle, 1, nullptr));
    ASSERT_EQ(CKR_OK, f->C_FindObjectsFinal(m_session));
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_FindObjects(m_session, &handle, 1, &count));
    // Ending a search that is no longer active is accepted, unlike fetching from one.
    EXPECT_EQ(CKR_OK, f->C_FindObjectsFinal(m_session));

    // A closed session's search goes with it.
    ASSERT_EQ(CKR_OK, f->C_FindObjectsInit(m_session, nullptr, 0));
    ASSERT_EQ(CKR_OK, f->C_CloseSession(m_session));
    m_session = Open(SlotOf("Reader A"));
    // CKR_OPERATION_ACTIVE here would mean that the closed session's search had survived.
    EXPECT_EQ(CKR_OK, f->C_FindObjectsInit(m_session, nullptr, 0));
}

// Values that only the first read fills are found once an object of that ID was read: reading the
// certificate loads both keys of the ID as well.
TEST_F(ObjectTest, SearchByValueFindsLoadedObjects) {
    CK_OBJECT_HANDLE cert = Object(m_session, CKO_CERTIFICATE, SIGN_ID);
    CK_OBJECT_HANDLE pub = Object(m_session, CKO_PUBLIC_KEY, SIGN_ID);
    // This read must come before the search by value, which compares with what is already loaded.
    tBytes value = Attribute(m_session, cert, CKA_VALUE);
    ASSERT_FALSE(value.empty());
    std::vector<CK_OBJECT_HANDLE> found = Find(m_session, {{CKA_VALUE, value.data(), value.size()}});
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(cert, found[0]);
    // In a search template a null pointer with length 0 is an empty value to match, not a question
    // for the length.
    CK_ATTRIBUTE modulus = {CKA_MODULUS, nullptr, 0};
    CK_OBJECT_CLASS publicKey = CKO_PUBLIC_KEY;
    CK_ATTRIBUTE classOf = {CKA_CLASS, &publicKey, sizeof(publicKey)};
    // The authentication key pair is not loaded yet: its empty modulus still matches an empty one.
    found = Find(m_session, {classOf, modulus});
    // The signature key's modulus was loaded with its certificate and is no longer empty, so only
    // the other public key matches. Reading anything of AUTH_ID earlier in this test would break
    // that.
    ASSERT_EQ(1u, found.size());
    EXPECT_NE(pub, found[0]);
}

TEST_F(ObjectTest, TemplateLimits) {
    std::vector<CK_ATTRIBUTE> many(32001, CK_ATTRIBUTE{CKA_LABEL, nullptr, 0});
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_FindObjectsInit(m_session, many.data(), many.size()));
    std::vector<unsigned char> big(64001);
    CK_ATTRIBUTE large = {CKA_LABEL, big.data(), big.size()};
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_FindObjectsInit(m_session, &large, 1));
    // Null with a length of 4 is refused, whereas null with length 0 is a valid empty value.
    CK_ATTRIBUTE nullValue = {CKA_LABEL, nullptr, 4};
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_FindObjectsInit(m_session, &nullValue, 1));
    // Succeeds only if none of the three refused calls left a search active.
    EXPECT_EQ(CKR_OK, f->C_FindObjectsInit(m_session, nullptr, 0));
}

}  // namespace
