// Mechanisms, digests and signatures made by the national card, each signature verified with
// OpenSSL against the card's certificate of the key.
#include "P11Fixture.h"

#include <atomic>
#include <thread>

using namespace p11_test;

namespace {

const char* const CARD = "chip1-vob";
// 25 bytes, a length the split in SizeProtocolAndParts relies on: a first part of 10 leaves 15 for
// the second.
const tBytes MESSAGE = Bytes("Torlanda: the signed text");
// These 19 bytes go before a 32-byte SHA-256 digest, which gives the 51-byte DigestInfo that
// CKM_RSA_PKCS is handed in the tests below.
const tBytes SHA256_PREFIX = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                              0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

// The first argument is taken by value, so appending to it leaves a shared constant such as
// SHA256_PREFIX unchanged.
tBytes Concat(tBytes a, const tBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every test starts with the card inserted and one session open on its slot. No test here calls
// C_Login: a signature gets its PIN from an answer queued beforehand with AnswerPin, or from the
// simulated keypad, so each signature that is to succeed needs its own queued PIN.
class SignTest : public P11Test {
protected:
    // The base class is set up first, because Insert and Open are its helpers and depend on the
    // state it prepares.
    void SetUp() override {
        P11Test::SetUp();
        m_slot = Insert(CARD);
        m_session = Open(m_slot);
    }
    CK_SLOT_ID m_slot = 0;
    CK_SESSION_HANDLE m_session = 0;
};

TEST_F(SignTest, MechanismListAndInformation) {
    CK_ULONG count = 0;
    ASSERT_EQ(CKR_OK, f->C_GetMechanismList(m_slot, nullptr, &count));
    EXPECT_EQ(11u, count);
    CK_MECHANISM_TYPE list[20];
    // Room for 5 of the 11 entries: the call must report the full count and write nothing, not
    // even a partial list. The marker in list[0] shows that the buffer was left alone.
    count = 5;
    list[0] = 0xDEAD;
    EXPECT_EQ(CKR_BUFFER_TOO_SMALL, f->C_GetMechanismList(m_slot, list, &count));
    EXPECT_EQ(11u, count);
    EXPECT_EQ(0xDEADu, list[0]);
    count = 20;
    ASSERT_EQ(CKR_OK, f->C_GetMechanismList(m_slot, list, &count));
    ASSERT_EQ(11u, count);
    // The comparison goes index by index, so the order of the module's list is fixed here too: six
    // digests, then five RSA mechanisms. The MD5 and RIPEMD160 signature mechanisms are not
    // listed, though EveryKeyAndMechanismVerifies signs with both.
    const CK_MECHANISM_TYPE expected[] = {
        CKM_MD5,      CKM_SHA_1,         CKM_SHA256,          CKM_SHA384,          CKM_SHA512,         CKM_RIPEMD160,
        CKM_RSA_PKCS, CKM_SHA1_RSA_PKCS, CKM_SHA256_RSA_PKCS, CKM_SHA384_RSA_PKCS, CKM_SHA512_RSA_PKCS};
    for (size_t i = 0; i < 11; i++)
        EXPECT_EQ(expected[i], list[i]) << i;
    // This test puts no card into PinPad B, so its slot is valid but has no token; 99 is no slot
    // at all. The two cases get different answers.
    EXPECT_EQ(CKR_TOKEN_NOT_PRESENT, f->C_GetMechanismList(SlotOf("PinPad B"), nullptr, &count));
    EXPECT_EQ(CKR_SLOT_ID_INVALID, f->C_GetMechanismList(99, nullptr, &count));

    CK_MECHANISM_INFO info;
    // Unlike the list, this answer depends on the mechanism alone: slot 99 is accepted here, while
    // C_GetMechanismList refuses it.
    ASSERT_EQ(CKR_OK, f->C_GetMechanismInfo(99, CKM_SHA256_RSA_PKCS, &info));
    EXPECT_EQ(2048u, info.ulMinKeySize);
    EXPECT_EQ(3072u, info.ulMaxKeySize);
    EXPECT_EQ(CKF_HW | CKF_SIGN, info.flags);
    EXPECT_EQ(CKR_MECHANISM_INVALID, f->C_GetMechanismInfo(m_slot, CKM_RSA_X_509, &info));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_GetMechanismInfo(m_slot, CKM_SHA256, nullptr));
}

TEST_F(SignTest, Digests) {
    tBytes abc = Bytes("abc");
    CK_MECHANISM sha256 = {CKM_SHA256, nullptr, 0};
    ASSERT_EQ(CKR_OK, f->C_DigestInit(m_session, &sha256));
    // A refused second init leaves the first operation running, and the C_Digest calls below go on
    // with it.
    EXPECT_EQ(CKR_OPERATION_ACTIVE, f->C_DigestInit(m_session, &sha256));
    tBytes digest(32);
    CK_ULONG length = 0;
    // A null output only asks for the size, and a buffer of 31 bytes is one too short. Both report
    // 32 and keep the operation alive, so the same data can be passed again. The call that
    // delivers the digest ends the operation, which is why the fourth one finds none.
    ASSERT_EQ(CKR_OK, f->C_Digest(m_session, abc.data(), abc.size(), nullptr, &length));
    EXPECT_EQ(32u, length);
    length = 31;
    EXPECT_EQ(CKR_BUFFER_TOO_SMALL, f->C_Digest(m_session, abc.data(), abc.size(), digest.data(), &length));
    EXPECT_EQ(32u, length);
    ASSERT_EQ(CKR_OK, f->C_Digest(m_session, abc.data(), abc.size(), digest.data(), &length));
    EXPECT_EQ(Digest("SHA256", abc), digest);
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_Digest(m_session, abc.data(), abc.size(), digest.data(), &length));

    // In parts, with each digest mechanism (a signature mechanism digests with its hash too).
    const struct {
        CK_MECHANISM_TYPE type;
        const char* name;
    } digests[] = {{CKM_MD5, "MD5"},       {CKM_SHA_1, "SHA1"},          {CKM_SHA384, "SHA384"},
                   {CKM_SHA512, "SHA512"}, {CKM_RIPEMD160, "RIPEMD160"}, {CKM_SHA256_RSA_PKCS, "SHA256"}};
    // The next round's C_DigestInit would answer CKR_OPERATION_ACTIVE if C_DigestFinal had not
    // ended the operation of the round before.
    for (const auto& d : digests) {
        CK_MECHANISM mechanism = {d.type, nullptr, 0};
        ASSERT_EQ(CKR_OK, f->C_DigestInit(m_session, &mechanism)) << d.name;
        ASSERT_EQ(CKR_OK, f->C_DigestUpdate(m_session, abc.data(), 2));
        ASSERT_EQ(CKR_OK, f->C_DigestUpdate(m_session, abc.data() + 2, 1));
        // Once a part has been added, the one-shot call is refused, but it neither ends the
        // operation nor adds to the hash: C_DigestFinal still gives the digest of "abc".
        EXPECT_EQ(CKR_FUNCTION_FAILED, f->C_Digest(m_session, abc.data(), 3, digest.data(), &length));
        // 64 bytes hold the longest digest of the table, SHA-512; the returned length cuts the
        // buffer to the actual size before comparing.
        unsigned char out[64];
        length = sizeof(out);
        ASSERT_EQ(CKR_OK, f->C_DigestFinal(m_session, out, &length));
        EXPECT_EQ(Digest(d.name, abc), tBytes(out, out + length)) << d.name;
    }
    // CKM_RSA_PKCS names no hash, so there is nothing to digest with. The failed init leaves no
    // operation behind, as C_DigestFinal then shows.
    CK_MECHANISM rsa = {CKM_RSA_PKCS, nullptr, 0};
    EXPECT_EQ(CKR_FUNCTION_FAILED, f->C_DigestInit(m_session, &rsa));
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_DigestFinal(m_session, digest.data(), &length));
}

// Both keys with every signature mechanism of the card; the card layer asks for each key's PIN.
TEST_F(SignTest, EveryKeyAndMechanismVerifies) {
    // The second field is the hash OpenSSL verifies with, which for CKM_RSA_PKCS is the one inside
    // the DigestInfo that the test builds itself.
    const struct {
        CK_MECHANISM_TYPE type;
        const char* digest;
    } mechanisms[] = {
        {CKM_SHA1_RSA_PKCS, "SHA1"},          {CKM_SHA256_RSA_PKCS, "SHA256"}, {CKM_SHA384_RSA_PKCS, "SHA384"},
        {CKM_SHA512_RSA_PKCS, "SHA512"},      {CKM_RSA_PKCS, "SHA256"},        {CKM_MD5_RSA_PKCS, "MD5"},
        {CKM_RIPEMD160_RSA_PKCS, "RIPEMD160"}};
    const struct {
        const tBytes& id;
        const char* pin;
    } keys[] = {{AUTH_ID, quarn_test::AUTH_PIN}, {SIGN_ID, quarn_test::SIGN_PIN}};
    for (const auto& key : keys) {
        CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, key.id);
        tBytes cert = Attribute(m_session, Object(m_session, CKO_CERTIFICATE, key.id), CKA_VALUE);
        for (const auto& m : mechanisms) {
            SCOPED_TRACE(m.digest);
            // The raw mechanism does no hashing, so it gets prefix and digest ready made; the
            // others get the plain message. In both cases the signature must verify against
            // MESSAGE.
            tBytes input = m.type == CKM_RSA_PKCS ? Concat(SHA256_PREFIX, Digest("SHA256", MESSAGE)) : MESSAGE;
            // One answer for each signature, 14 in all for two keys and seven mechanisms: a PIN
            // given for one signature does not serve the next.
            AnswerPin(key.pin);
            tBytes signature;
            ASSERT_EQ(CKR_OK, Sign(m_session, m.type, priv, input, &signature));
            EXPECT_EQ(256u, signature.size());
            EXPECT_TRUE(Verifies(cert, m.digest, MESSAGE, signature));
        }
    }
}

TEST_F(SignTest, RawSignatureOfADigestInfo) {
    CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, AUTH_ID);
    tBytes viaHash, viaDigestInfo;
    AnswerPin(quarn_test::AUTH_PIN);
    ASSERT_EQ(CKR_OK, Sign(m_session, CKM_SHA256_RSA_PKCS, priv, MESSAGE, &viaHash));
    AnswerPin(quarn_test::AUTH_PIN);
    tBytes digestInfo = Concat(SHA256_PREFIX, Digest("SHA256", MESSAGE));
    ASSERT_EQ(CKR_OK, Sign(m_session, CKM_RSA_PKCS, priv, digestInfo, &viaDigestInfo));
    // PKCS #1 v1.5 signature padding has no random part, so the same key and digest must give
    // identical bytes whichever way the digest reached the card.
    EXPECT_EQ(viaHash, viaDigestInfo);

    // 51 bytes that are not a SHA-256 DigestInfo are refused, never signed as one.
    tBytes forged = digestInfo;
    // Index 6 lies within the 19-byte prefix, so the length stays 51 and only the content tells
    // this input from a real DigestInfo.
    forged[6] ^= 0x01;
    tBytes signature;
    EXPECT_EQ(CKR_DATA_INVALID, Sign(m_session, CKM_RSA_PKCS, priv, forged, &signature));
    // Still the two dialogs of the good signatures: the forged input is refused before a PIN is
    // asked for, which is why no answer was queued for it.
    EXPECT_EQ(2u, m_dialogs->Calls().size());
    // The operation ended: a new one can start.
    AnswerPin(quarn_test::AUTH_PIN);
    EXPECT_EQ(CKR_OK, Sign(m_session, CKM_RSA_PKCS, priv, digestInfo, &signature));
}

TEST_F(SignTest, SizeProtocolAndParts) {
    CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, AUTH_ID);
    tBytes cert = Attribute(m_session, Object(m_session, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE);
    CK_MECHANISM sha256 = {CKM_SHA256_RSA_PKCS, nullptr, 0};
    ASSERT_EQ(CKR_OK, f->C_SignInit(m_session, &sha256, priv));
    EXPECT_EQ(CKR_OPERATION_ACTIVE, f->C_SignInit(m_session, &sha256, priv));
    // A copy, since the Cryptoki calls take pointers to non-const data. The signature buffer is
    // larger than needed and filled with 0xEE, so that any byte written where none should be shows
    // up.
    tBytes message(MESSAGE), signature(300, 0xEE);
    CK_ULONG length = 0;
    // Neither the size query nor the short buffer asks for a PIN or ends the operation; the PIN is
    // queued only before the call that really signs.
    ASSERT_EQ(CKR_OK, f->C_Sign(m_session, message.data(), message.size(), nullptr, &length));
    EXPECT_EQ(256u, length);
    length = 255;
    EXPECT_EQ(CKR_BUFFER_TOO_SMALL, f->C_Sign(m_session, message.data(), message.size(), signature.data(), &length));
    EXPECT_EQ(256u, length);
    EXPECT_EQ(0xEE, signature[0]);
    AnswerPin(quarn_test::AUTH_PIN);
    length = signature.size();
    ASSERT_EQ(CKR_OK, f->C_Sign(m_session, message.data(), message.size(), signature.data(), &length));
    ASSERT_EQ(256u, length);
    // Index 256 is the first byte after the signature: the module must not write past the length
    // it reports, even when the buffer has room.
    EXPECT_EQ(0xEE, signature[256]);
    signature.resize(length);
    EXPECT_TRUE(Verifies(cert, "SHA256", MESSAGE, signature));
    // Even a size query needs a running operation, and the delivered signature has ended it.
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_Sign(m_session, message.data(), message.size(), nullptr, &length));

    // In parts: the hash over every part; C_Sign cannot end it.
    ASSERT_EQ(CKR_OK, f->C_SignInit(m_session, &sha256, priv));
    ASSERT_EQ(CKR_OK, f->C_SignUpdate(m_session, message.data(), 10));
    ASSERT_EQ(CKR_OK, f->C_SignUpdate(m_session, message.data() + 10, message.size() - 10));
    // The refusal leaves the operation and its hash as they were, so C_SignFinal below still signs
    // the whole message.
    EXPECT_EQ(CKR_FUNCTION_FAILED, f->C_Sign(m_session, message.data(), 1, nullptr, &length));
    AnswerPin(quarn_test::AUTH_PIN);
    signature.assign(256, 0);
    length = 256;
    ASSERT_EQ(CKR_OK, f->C_SignFinal(m_session, signature.data(), &length));
    EXPECT_TRUE(Verifies(cert, "SHA256", MESSAGE, signature));

    // Raw parts may not exceed the modulus.
    CK_MECHANISM raw = {CKM_RSA_PKCS, nullptr, 0};
    ASSERT_EQ(CKR_OK, f->C_SignInit(m_session, &raw, priv));
    tBytes part(200, 0x11);
    ASSERT_EQ(CKR_OK, f->C_SignUpdate(m_session, part.data(), part.size()));
    // 200 bytes are already collected and 57 more make 257, one over the 256 bytes of the modulus.
    // The limit applies to the sum of the parts, not to each part.
    EXPECT_EQ(CKR_DATA_LEN_RANGE, f->C_SignUpdate(m_session, part.data(), 57));
    tBytes digestInfo = Concat(SHA256_PREFIX, Digest("SHA256", MESSAGE));
    // Operations belong to a session, so the raw one started on m_session does not stop another
    // here. The key handle found through m_session is valid in this session of the same slot as
    // well.
    CK_SESSION_HANDLE other = Open(m_slot);
    ASSERT_EQ(CKR_OK, f->C_SignInit(other, &raw, priv));
    // The cut after 20 bytes falls one byte into the digest, so neither part is a DigestInfo by
    // itself; the parts must be joined before the content is judged.
    ASSERT_EQ(CKR_OK, f->C_SignUpdate(other, digestInfo.data(), 20));
    ASSERT_EQ(CKR_OK, f->C_SignUpdate(other, digestInfo.data() + 20, digestInfo.size() - 20));
    AnswerPin(quarn_test::AUTH_PIN);
    length = 256;
    ASSERT_EQ(CKR_OK, f->C_SignFinal(other, signature.data(), &length));
    EXPECT_TRUE(Verifies(cert, "SHA256", MESSAGE, signature));
}

TEST_F(SignTest, KeysAndMechanismsRefused) {
    CK_MECHANISM sha256 = {CKM_SHA256_RSA_PKCS, nullptr, 0};
    CK_MECHANISM digestOnly = {CKM_SHA256, nullptr, 0};
    CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, AUTH_ID);
    EXPECT_EQ(CKR_MECHANISM_INVALID, f->C_SignInit(m_session, &digestOnly, priv));
    // The object's class decides the answer: a public key is a key that may not sign, a
    // certificate is no key at all, and 0 and 99 name no object.
    EXPECT_EQ(CKR_KEY_FUNCTION_NOT_PERMITTED,
              f->C_SignInit(m_session, &sha256, Object(m_session, CKO_PUBLIC_KEY, AUTH_ID)));
    EXPECT_EQ(CKR_KEY_TYPE_INCONSISTENT,
              f->C_SignInit(m_session, &sha256, Object(m_session, CKO_CERTIFICATE, AUTH_ID)));
    EXPECT_EQ(CKR_KEY_HANDLE_INVALID, f->C_SignInit(m_session, &sha256, 0));
    EXPECT_EQ(CKR_KEY_HANDLE_INVALID, f->C_SignInit(m_session, &sha256, 99));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_SignInit(m_session, nullptr, priv));
    tBytes data(MESSAGE);
    CK_ULONG length = 256;
    // None of the refused inits may leave an operation half started.
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_Sign(m_session, data.data(), data.size(), nullptr, &length));
}

TEST_F(SignTest, WrongOrCancelledPin) {
    CK_OBJECT_HANDLE priv = Object(m_session, CKO_PRIVATE_KEY, SIGN_ID);
    tBytes signature;
    CancelPin();
    EXPECT_EQ(CKR_FUNCTION_CANCELED, Sign(m_session, CKM_SHA256_RSA_PKCS, priv, MESSAGE, &signature));
    tBytes data(MESSAGE);
    CK_ULONG length = 256;
    // Cancelling ends the operation as well, so a caller has to begin again with C_SignInit.
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_Sign(m_session, data.data(), data.size(), nullptr, &length));
    // A wrong PIN is reported in the card layer's notice; closing it cancels the signature.
    AnswerPin("000000");
    EXPECT_EQ(CKR_FUNCTION_CANCELED, Sign(m_session, CKM_SHA256_RSA_PKCS, priv, MESSAGE, &signature));
    // No choice was queued for the notice, so it counts as closed, and it must be the last dialog
    // shown: the PIN is not asked for again.
    EXPECT_EQ("BadPin", m_dialogs->Calls().back().function);
    // A retry offered there takes the next PIN.
    AnswerPin("000000");
    // The answers are used in the order they were queued: the wrong PIN, then Retry in the notice,
    // then the right PIN, all within one signature.
    m_dialogs->badPinChoices.push_back(Velna::DLG_RETRY);
    AnswerPin(quarn_test::SIGN_PIN);
    EXPECT_EQ(CKR_OK, Sign(m_session, CKM_SHA256_RSA_PKCS, priv, MESSAGE, &signature));
}

// This card is a second one, beside the card of m_session. The PIN comes from the reader's keypad,
// so no dialog answer is queued, and the handles are looked up through the session on this slot.
TEST_F(SignTest, PinPadSignature) {
    CK_SLOT_ID slot = Insert(CARD, "PinPad B");
    CK_SESSION_HANDLE session = Open(slot);
    CK_OBJECT_HANDLE priv = Object(session, CKO_PRIVATE_KEY, SIGN_ID);
    tBytes cert = Attribute(session, Object(session, CKO_CERTIFICATE, SIGN_ID), CKA_VALUE);
    Bench().Control("PinPad B").request(std::string("keypad ") + quarn_test::SIGN_PIN);
    tBytes signature;
    ASSERT_EQ(CKR_OK, Sign(session, CKM_SHA256_RSA_PKCS, priv, MESSAGE, &signature));
    EXPECT_TRUE(Verifies(cert, "SHA256", MESSAGE, signature));
}

// Threads on two readers, and two threads on one session: every call is serialised by the module
// lock, and each signature is that of its own data.
TEST_F(SignTest, SignaturesFromSeveralThreads) {
    const int ROUNDS = 3;
    CK_SLOT_ID second = Insert("chip0-vob", "PinPad B");
    CK_SESSION_HANDLE other = Open(second);
    // One keypad entry for each round, so this string must change together with ROUNDS.
    Bench().Control("PinPad B").request("keypad 1234 1234 1234");
    tBytes certA = Attribute(m_session, Object(m_session, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE);
    tBytes certB = Attribute(other, Object(other, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE);
    // The certificates have to differ, or a signature made by the wrong card would verify
    // unnoticed.
    ASSERT_NE(certA, certB);
    CK_OBJECT_HANDLE keyA = Object(m_session, CKO_PRIVATE_KEY, AUTH_ID);
    CK_OBJECT_HANDLE keyB = Object(other, CKO_PRIVATE_KEY, AUTH_ID);
    // The answers are queued before any thread starts, one for each signature on Reader A.
    for (int i = 0; i < ROUNDS; i++)
        AnswerPin(quarn_test::AUTH_PIN);

    std::atomic<int> verified{0};
    // Each round signs its own text, such as "first 0" or "second 2", so a signature handed to the
    // wrong thread fails to verify and the final count falls short.
    auto worker = [&](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, const tBytes& cert, const std::string& name) {
        // The header has no increment: a collision with the other thread repeats the same round,
        // while any other result, good or bad, moves on, so a real failure cannot loop forever.
        for (int i = 0; i < ROUNDS;) {
            tBytes data = Bytes(name + std::to_string(i)), signature;
            CK_RV rv = Sign(session, CKM_SHA256_RSA_PKCS, key, data, &signature);
            // On a shared session the other thread's operation may be running or may take this one.
            if (rv == CKR_OPERATION_ACTIVE || rv == CKR_OPERATION_NOT_INITIALIZED)
                continue;
            EXPECT_EQ(CKR_OK, rv) << name;
            if (rv == CKR_OK && Verifies(cert, "SHA256", data, signature))
                verified++;
            i++;
        }
    };
    // The threads get copies of the certificates but share the counter by reference, so both must
    // be joined before it is read or reset.
    std::thread a(worker, m_session, keyA, certA, "reader A "), b(worker, other, keyB, certB, "pinpad B ");
    a.join();
    b.join();
    EXPECT_EQ(2 * ROUNDS, verified.load());

    verified = 0;
    // Both threads now sign on the same session and reader, so all six PINs come from the dialog
    // queue.
    for (int i = 0; i < 2 * ROUNDS; i++)
        AnswerPin(quarn_test::AUTH_PIN);
    std::thread c(worker, m_session, keyA, certA, "first "), d(worker, m_session, keyA, certA, "second ");
    c.join();
    d.join();
    EXPECT_EQ(2 * ROUNDS, verified.load());
}

}  // namespace
