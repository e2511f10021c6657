/*
 * Turns plain card commands into protected ones, then checks and opens the answers, with two
 * session keys and a send sequence counter shared by the calls. Start derives the keys and sets
 * the counter; for each exchange Protect builds the command, CheckAnswerMac verifies the answer
 * and AnswerData extracts its content. Protect and CheckAnswerMac both move the counter, so they
 * have to alternate in step with the card. AnswerData checks no MAC itself and belongs after a
 * successful CheckAnswerMac.
 */
#include "applayer/securemessaging/SecurityContextSession.h"

#include "common/MWException.h"

#include <openssl/crypto.h>

namespace Velna {

using SecureMessaging::Bytes;
using SecureMessaging::MAC_SIZE;

namespace {

const size_t HEADER_SIZE = 4;
const size_t STATUS_SIZE = 2;
const size_t MAC_OBJECT_SIZE = 2 + MAC_SIZE;  // 8E 08 MAC
// The cryptogram and its padding-content indicator must fit a one-byte length (below 0x80).
const size_t MAX_ONE_BYTE_LENGTH = 0x7F;

Bytes PaddedHeaderAnd(const Bytes& plain, const Bytes& dataObject) {
    // Header and data object are padded separately, so each begins on a block boundary. The 4-byte
    // header becomes 8 bytes and an object 97 01 Le another 8, which makes 16 bytes of MAC input.
    Bytes input = SecureMessaging::Pad(plain.data(), HEADER_SIZE);
    const Bytes padded = SecureMessaging::Pad(dataObject);
    input.insert(input.end(), padded.begin(), padded.end());
    return input;
}

}  // namespace

// The value must end before the two trailing status bytes. Lengths up to 7F take one byte, and 81
// introduces one up to 255; longer forms are refused.
bool ParseFirstDataObject(const Bytes& answer, SMDataObject& object) {
    if (answer.size() < STATUS_SIZE + 2)
        return false;
    const size_t end = answer.size() - STATUS_SIZE;
    object.tag = answer[0];
    if (answer[1] < 0x80) {
        object.headerSize = 2;
        object.valueSize = answer[1];
    } else if (answer[1] == 0x81 && end >= 3) {
        object.headerSize = 3;
        object.valueSize = answer[2];
    } else {
        return false;
    }
    // Both branches guarantee that headerSize is no larger than end, so this subtraction cannot
    // wrap around.
    return object.valueSize <= end - object.headerSize;
}

SMSession::~SMSession() { Clear(); }

bool SMSession::Start(const Bytes& sharedSecret) {
    if (sharedSecret.empty())
        return false;
    Bytes kenc = SecureMessaging::DeriveKey(sharedSecret, 1);
    Bytes kmac = SecureMessaging::DeriveKey(sharedSecret, 2);
    if (kenc.empty() || kmac.empty()) {
        SecureMessaging::Wipe(kenc);
        SecureMessaging::Wipe(kmac);
        return false;
    }
    // The old session is dropped once both new keys exist, so a failed derivation leaves it
    // untouched.
    Clear();
    m_kenc = std::move(kenc);
    m_kmac = std::move(kmac);
    // The counter rises before each use: the first command is MACed with 2 and its answer checked
    // with 3.
    m_ssc = 1;
    return true;
}

Bytes SMSession::Protect(const Bytes& plain) {
    if (plain.size() < HEADER_SIZE + 1)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    Bytes out(plain.begin(), plain.begin() + HEADER_SIZE);
    Bytes dataObject;
    // Five bytes are a header and an expected length. Anything longer must be a header, a length
    // byte and exactly that many data bytes, with no expected length behind them.
    if (plain.size() == HEADER_SIZE + 1) {
        dataObject = {0x97, 0x01, plain[HEADER_SIZE]};
    } else {
        const size_t lc = plain[HEADER_SIZE];
        if (lc == 0 || lc != plain.size() - HEADER_SIZE - 1)
            throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
        Bytes data = SecureMessaging::Pad(plain.data() + HEADER_SIZE + 1, lc);
        Bytes cryptogram = SecureMessaging::Encrypt3Des(m_kenc, data);
        SecureMessaging::Wipe(data);
        // Cryptograms come in multiples of 8, so 120 bytes is the most that fits beside the
        // indicator. That allows 119 data bytes; 120 would pad to 128 and be refused.
        if (cryptogram.empty() || cryptogram.size() + 1 > MAX_ONE_BYTE_LENGTH)
            throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
        dataObject = {0x87, static_cast<unsigned char>(cryptogram.size() + 1), 0x01};
        dataObject.insert(dataObject.end(), cryptogram.begin(), cryptogram.end());
    }
    // The counter moves after the checks on the plain command, so a command refused there uses up
    // no value.
    m_ssc++;
    const Bytes mac = SecureMessaging::RetailMac(m_kmac, m_ssc, PaddedHeaderAnd(plain, dataObject));
    if (mac.size() != MAC_SIZE)
        throw CMWException(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    // The new length covers both objects. Two data bytes give an 8-byte cryptogram, an 11-byte
    // object and, with the 10-byte MAC object, a length of 21.
    out.push_back(static_cast<unsigned char>(dataObject.size() + MAC_OBJECT_SIZE));
    out.insert(out.end(), dataObject.begin(), dataObject.end());
    out.push_back(0x8E);
    out.push_back(static_cast<unsigned char>(MAC_SIZE));
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

bool SMSession::CheckAnswerMac(const Bytes& answer) {
    // This comes before any check, so an empty or malformed answer uses up a counter value as
    // well.
    m_ssc++;
    if (answer.empty())
        return false;
    Bytes macInput;
    size_t macOffset = 0;
    if (answer[0] == 0x99) {
        // 99 02 SW1 SW2 8E 08 MAC SW1 SW2
        if (answer.size() < 4 + MAC_OBJECT_SIZE || answer[1] != 0x02)
            return false;
        macInput = SecureMessaging::Pad(answer.data(), 4);
        macOffset = 4 + 2;
    } else if (answer[0] == 0x87 || answer[0] == 0x81) {
        SMDataObject object;
        if (!ParseFirstDataObject(answer, object))
            return false;
        const size_t objectSize = object.headerSize + object.valueSize;
        const size_t remaining = answer.size() - STATUS_SIZE;
        if (remaining < objectSize + MAC_OBJECT_SIZE)
            return false;
        macInput = SecureMessaging::Pad(answer.data(), objectSize);
        // The MAC is the last 8 bytes before the status word. With an 11-byte object in a 23-byte
        // answer, remaining is 21 and the MAC starts at 13, behind 8E 08 at 11 and 12.
        macOffset = remaining - MAC_SIZE;
    } else {
        return false;
    }
    if (answer[macOffset - 2] != 0x8E || answer[macOffset - 1] != MAC_SIZE)
        return false;
    const Bytes mac = SecureMessaging::RetailMac(m_kmac, m_ssc, macInput);
    // RetailMac returns an empty buffer without a valid key, hence the size test before the
    // constant-time comparison.
    return mac.size() == MAC_SIZE && CRYPTO_memcmp(mac.data(), answer.data() + macOffset, MAC_SIZE) == 0;
}

bool SMSession::AnswerData(const Bytes& answer, Bytes& data) const {
    SMDataObject object;
    if (!ParseFirstDataObject(answer, object))
        return false;
    const auto value = answer.begin() + static_cast<std::ptrdiff_t>(object.headerSize);
    if (object.tag == 0x81) {
        data.assign(value, value + static_cast<std::ptrdiff_t>(object.valueSize));
        return true;
    }
    // 87 L 01 cryptogram: the indicator says the plaintext carries padding method 2.
    if (object.tag != 0x87 || object.valueSize < 1 + SecureMessaging::BLOCK_SIZE || *value != 0x01)
        return false;
    data = Decrypt(Bytes(value + 1, value + static_cast<std::ptrdiff_t>(object.valueSize)));
    // Decrypt returns nothing for a cryptogram that is not whole blocks. On failure the wipe
    // leaves data empty, so no plaintext with bad padding reaches the caller.
    if (data.empty() || !SecureMessaging::Unpad(data)) {
        SecureMessaging::Wipe(data);
        return false;
    }
    return true;
}

Bytes SMSession::Decrypt(const Bytes& cryptogram) const { return SecureMessaging::Decrypt3Des(m_kenc, cryptogram); }

void SMSession::Clear() noexcept {
    // With the keys emptied, Protect throws and CheckAnswerMac returns false until Start succeeds
    // again.
    SecureMessaging::Wipe(m_kenc);
    SecureMessaging::Wipe(m_kmac);
    m_ssc = 0;
}

}  // namespace Velna
