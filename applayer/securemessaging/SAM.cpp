/*
 * Builds the plain command APDUs that come before the secure channel and takes the card's answers
 * apart. The steps share the authority's modulus and exponent: getCVCPublicKey stores them, and
 * getCHR later uses them to open the signature of the terminal's certificate. The holder reference
 * found there then goes into generateChallenge and verifySignedChallenge. Failures come back as
 * empty bytes or false, except in getDHParams, which throws.
 */
#include "applayer/securemessaging/SAM.h"

#include "applayer/card/Card.h"
#include "applayer/card/EIDCard.h"
#include "applayer/card/PublicKey.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/util/OpenSslPtr.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

namespace Velna {

using SecureMessaging::Bytes;

namespace {

const unsigned int SW_OK = 0x9000;
const size_t RSA_BLOCK_SIZE = 128;
const size_t CHR_SIZE = 8;
// The terminal's certificate: the command's length byte is fixed.
const size_t CVC_SIZE = 0xD1;

// Where the authority key's answers hold its modulus and exponent.
const size_t CVCA_MODULUS_OFFSET = 14;
// The exponent is taken as exactly three bytes, at positions 13 to 15 of its answer.
const size_t CVCA_EXPONENT_OFFSET = 13;
const size_t CVCA_EXPONENT_SIZE = 3;
// Where the recovered certificate signature holds the holder reference.
const size_t CHR_OFFSET = 14;

// Joins a fixed command header and its variable body in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The card authentication key as SubjectPublicKeyInfo, taken through the identity document, so that
// its hash was checked against the security object first: a key that does not match it raises
// VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY before any command of the channel. Empty when the card is
// no identity card or its identity file cannot be shown.
Bytes CardAuthPublicKey(APL_Card& card) {
    auto* identityCard = dynamic_cast<APL_EIDCard*>(&card);
    APL_DocEId* identity = identityCard != nullptr ? identityCard->getID() : nullptr;
    APLPublicKey* key = identity != nullptr ? identity->getCardAuthKeyObj() : nullptr;
    // A card of another kind, a missing document and a missing key all end here as one empty
    // result; the caller decides whether that is an error.
    if (key == nullptr)
        return {};
    const CByteArray& modulus = *key->getModulus();
    const CByteArray& exponent = *key->getExponent();
    return RsaSubjectPublicKeyInfo(Bytes(modulus.GetBytes(), modulus.GetBytes() + modulus.Size()),
                                   Bytes(exponent.GetBytes(), exponent.GetBytes() + exponent.Size()));
}

}  // namespace

// An answer ending in 90 00 gives 0x9000. The 0 for a short answer never equals SW_OK, so callers
// treat a lost answer as a refusal without a separate test.
unsigned int StatusWord(const Bytes& answer) {
    if (answer.size() < 2)
        return 0;
    return static_cast<unsigned int>(answer[answer.size() - 2]) << 8 | answer[answer.size() - 1];
}

Bytes RsaSubjectPublicKeyInfo(const Bytes& modulus, const Bytes& exponent) {
    EvpPkeyPtr key = SecureMessaging::KeyFromNumbers(
        "RSA", EVP_PKEY_PUBLIC_KEY, {{OSSL_PKEY_PARAM_RSA_N, &modulus}, {OSSL_PKEY_PARAM_RSA_E, &exponent}});
    if (!key)
        return {};
    // The first call only measures the encoding. The second writes it and moves its pointer
    // forward, which is why it gets a copy of der.data().
    const int size = i2d_PUBKEY(key.get(), nullptr);
    if (size <= 0)
        return {};
    Bytes der(static_cast<size_t>(size));
    unsigned char* out = der.data();
    if (i2d_PUBKEY(key.get(), &out) != size)
        return {};
    return der;
}

// Verify-recover without padding returns the bare result of the public operation, so checking the
// structure of the recovered block is left to the caller.
Bytes RsaPublicRaw(const Bytes& subjectPublicKeyInfo, const Bytes& block) {
    const unsigned char* in = subjectPublicKeyInfo.data();
    EvpPkeyPtr key(d2i_PUBKEY(nullptr, &in, static_cast<long>(subjectPublicKeyInfo.size())));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return {};
    EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t size = 0;
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), nullptr, &size, block.data(), block.size()) != 1)
        return {};
    // The first call gives the buffer size needed; the second sets size to the bytes really
    // written, and the result is cut to that.
    Bytes out(size);
    if (EVP_PKEY_verify_recover(ctx.get(), out.data(), &size, block.data(), block.size()) != 1)
        return {};
    out.resize(size);
    return out;
}

Bytes SAM::Send(const Bytes& command) {
    const CByteArray answer = m_card->sendAPDU(CByteArray(command.data(), static_cast<unsigned long>(command.size())));
    return Bytes(answer.GetBytes(), answer.GetBytes() + answer.Size());
}

Bytes SAM::getDHParamObject(unsigned char tag, size_t offset) {
    const Bytes answer =
        Send({0x00, 0xCB, 0x00, 0xFF, 0x0A, 0xA6, 0x03, 0x83, 0x01, 0x32, 0x7F, 0x49, 0x02, tag, 0x00, 0x00});
    // The status word is tested first: SW_OK proves at least two bytes, so the subtraction cannot
    // wrap. With offset 12, an answer of 142 bytes gives 142 - 2 - 12 = 128 bytes of value.
    if (StatusWord(answer) != SW_OK || answer.size() - 2 <= offset)
        return {};
    return Bytes(answer.begin() + static_cast<std::ptrdiff_t>(offset), answer.end() - 2);
}

// Asks for modulus and exponent in two commands and stores them only when both answers are good,
// so a failed read never leaves a mixed pair. The stored numbers are what getCHR depends on.
Bytes SAM::getCVCPublicKey() {
    const Bytes modulusAnswer =
        Send({0x00, 0xCB, 0x00, 0xFF, 0x0A, 0xB6, 0x03, 0x83, 0x01, 0x44, 0x7F, 0x49, 0x02, 0x81, 0x00, 0x00});
    const Bytes exponentAnswer =
        Send({0x00, 0xCB, 0x00, 0xFF, 0x0A, 0xB6, 0x03, 0x83, 0x01, 0x44, 0x7F, 0x49, 0x02, 0x82, 0x00, 0x00});
    // The shortest accepted answers are 14 + 128 + 2 = 144 bytes for the modulus and 13 + 3 + 2 =
    // 18 for the exponent. The iterator arithmetic below relies on this.
    if (StatusWord(modulusAnswer) != SW_OK || StatusWord(exponentAnswer) != SW_OK ||
        modulusAnswer.size() < CVCA_MODULUS_OFFSET + RSA_BLOCK_SIZE + 2 ||
        exponentAnswer.size() < CVCA_EXPONENT_OFFSET + CVCA_EXPONENT_SIZE + 2) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SAM: the card's authority key could not be read");
        return {};
    }
    const auto modulus = modulusAnswer.begin() + CVCA_MODULUS_OFFSET;
    const auto exponent = exponentAnswer.begin() + CVCA_EXPONENT_OFFSET;
    m_cvcaModulus.assign(modulus, modulus + RSA_BLOCK_SIZE);
    m_cvcaExponent.assign(exponent, exponent + CVCA_EXPONENT_SIZE);
    return RsaSubjectPublicKeyInfo(m_cvcaModulus, m_cvcaExponent);
}

void SAM::getDHParams(DHParams& params) {
    params.dh_p = getDHParamObject(0x86, 12);
    params.do87 = getDHParamObject(0x87, 10);
    params.dh_g = getDHParamObject(0x88, 12);
    params.cvca_public_key = getCVCPublicKey();
    // Tested after all four reads, so a throw can leave params partly filled; the caller must not
    // use it then.
    if (params.dh_p.empty() || params.do87.empty() || params.dh_g.empty() || params.cvca_public_key.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SAM: the card's DH parameters could not be read");
        throw CMWException(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    // Left out of the test above because it may be empty without an exception;
    // initMuthualAuthProcess refuses that case itself.
    params.card_auth_public_key = CardAuthPublicKey(*m_card);
}

bool SAM::SendKIFD(const Bytes& kifd) {
    if (kifd.size() != RSA_BLOCK_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SendKIFD() failed!\n");
        return false;
    }
    // The length byte 0x89 is 137: three objects' leading bytes, 3 + 3 + 3, and the 128 bytes of
    // kifd. Another size of kifd would make this header wrong, hence the test above.
    const Bytes command =
        Concat({{0x00, 0x22, 0x41, 0xA6, 0x89, 0x83, 0x01, 0x32, 0x95, 0x01, 0x80, 0x91, 0x81, 0x80}, kifd});
    if (StatusWord(Send(command)) != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SendKIFD() failed!\n");
        return false;
    }
    return true;
}

// Two commands in a fixed order: the first selects the key and the verification that follows
// relies on it. The result is the card's own verdict; nothing in the certificate is examined here
// except its size.
bool SAM::VerifyCert_CV_IFD(const Bytes& certificate) {
    if (certificate.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Invalid cv_cert in SAM::VerifyCert_CV_IFD(2)!");
        return false;
    }
    if (certificate.size() != CVC_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "VerifyCert_CV_IFD(): the certificate has %zu bytes, not %zu",
              certificate.size(), CVC_SIZE);
        return false;
    }
    if (StatusWord(Send({0x00, 0x22, 0x41, 0xB6, 0x06, 0x83, 0x01, 0x44, 0x95, 0x01, 0x80})) != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "MSE SET for VerifyCert_CV_IFD() failed!");
        return false;
    }
    if (StatusWord(Send(Concat({{0x00, 0x2A, 0x00, 0xBE, static_cast<unsigned char>(CVC_SIZE)}, certificate}))) !=
        SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "VerifyCert_CV_IFD() failed!");
        return false;
    }
    return true;
}

// Finds the 128-byte signature in the certificate, applies the authority's public key to it and
// cuts the holder reference out of the recovered block. It needs an earlier successful
// getCVCPublicKey on the same object.
Bytes SAM::getCHR(const Bytes& certificate) {
    if (m_cvcaModulus.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              "This should be called after getCVCPublicKey() so that the CA public key is retrieved!");
        return {};
    }
    // The signature data object; searched over the whole certificate, zero bytes included.
    static const unsigned char SIGNATURE_TAG[] = {0x5F, 0x37, 0x81, 0x80};
    const void* found = memmem(certificate.data(), certificate.size(), SIGNATURE_TAG, sizeof SIGNATURE_TAG);
    if (found == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Signature tag not found, broken CVC!");
        return {};
    }
    const size_t signatureOffset =
        static_cast<size_t>(static_cast<const unsigned char*>(found) - certificate.data()) + sizeof SIGNATURE_TAG;
    // The tag was found whole, so signatureOffset is at most the certificate's size and the
    // subtraction cannot wrap.
    if (certificate.size() - signatureOffset < RSA_BLOCK_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Signature tag not found, broken CVC!");
        return {};
    }
    const auto signature = certificate.begin() + static_cast<std::ptrdiff_t>(signatureOffset);
    const Bytes recovered = RsaPublicRaw(RsaSubjectPublicKeyInfo(m_cvcaModulus, m_cvcaExponent),
                                         Bytes(signature, signature + RSA_BLOCK_SIZE));
    // An empty result from a failed RSA operation also lands here. At least 14 + 8 = 22 bytes are
    // needed, and bytes 14 to 21 are the reference.
    if (recovered.size() < CHR_OFFSET + CHR_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error decrypting CVC signature: %ld\n", static_cast<long>(ERR_get_error()));
        return {};
    }
    return Bytes(recovered.begin() + CHR_OFFSET, recovered.begin() + CHR_OFFSET + CHR_SIZE);
}

Bytes SAM::generateChallenge(const Bytes& chr) {
    if (chr.size() != CHR_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SAM::generateChallenge(): Invalid or empty CHR param");
        return {};
    }
    // The length byte 0x0D is 13: five bytes of object headers and values, and the eight of chr.
    Send(Concat({{0x00, 0x22, 0x41, 0xA4, 0x0D, 0x95, 0x01, 0x80, 0x83, 0x08}, chr}));
    const Bytes answer = Send({0x80, 0x84, 0x00, 0x00, 0x08});
    // Eight challenge bytes and the two of the status word.
    if (StatusWord(answer) != SW_OK || answer.size() < 8 + 2)
        return {};
    return Bytes(answer.begin(), answer.begin() + 8);
}

bool SAM::verifySignedChallenge(const Bytes& chr, const Bytes& signature) {
    if (chr.size() != CHR_SIZE || signature.size() != RSA_BLOCK_SIZE)
        return false;
    // The length byte 0x88 is 136, the 8 bytes of chr and the 128 of the signature, so both sizes
    // are tested first. The status word is the whole result.
    return StatusWord(Send(Concat({{0x80, 0x82, 0x00, 0x00, 0x88}, chr, signature}))) == SW_OK;
}

}  // namespace Velna
