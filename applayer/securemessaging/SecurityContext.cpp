/*
 * Sets up an encrypted and authenticated channel to the card and reads files through it. A caller
 * goes through verifyCVCCertificate, getExternalAuthenticateChallenge, verifySignedChallenge and
 * then readFile, with the challenge block signed elsewhere between the second and third. Each step
 * leaves values for the next: the shared secret m_k gives the session keys, while both
 * Diffie-Hellman values and both sides' random numbers enter the digests that prove who is
 * talking. Later commands go out through SendProtected, and their answers are checked against the
 * session before their data is used. A new agreement clears the session first.
 */
#include "applayer/securemessaging/SecurityContext.h"

#include "applayer/card/Card.h"
#include "applayer/util/OpenSslPtr.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/err.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Velna {

using SecureMessaging::Bytes;

namespace {

using BignumPtr = OpenSslPtr<BIGNUM, BN_clear_free>;

const unsigned int SW_OK = 0x9000;
const size_t DH_VALUE_SIZE = 128;  // the key agreement command carries 128 bytes
// Six bytes stand before the card's public value in its answer.
const size_t KICC_OFFSET = 6;
const size_t RSA_BLOCK_SIZE = 128;
// Fills the signed block exactly: 1 start byte + 106 random + 20 digest + 1 end byte = 128.
const size_t PRND_SIZE = 106;
const size_t SHA1_SIZE = 20;
const size_t RND_SIZE = 8;
// Bytes asked for by one READ BINARY, 230; it has to fit the command's single length byte.
const size_t CHUNK_SIZE = 0xE6;
const unsigned long MAX_OFFSET = 0x7FFF;  // READ BINARY's 15-bit offset
const unsigned char BLOCK_START = 0x6A;
const unsigned char BLOCK_END = 0xBC;

// Takes file and line from the caller so that the exception names the failing place. Being
// noreturn, it needs no return statement after it.
[[noreturn]] void Fail(unsigned long error, const char* file, int line) { throw CMWException(error, file, line); }

// The card's refusal of secure messaging itself (missing or wrong data objects, a bad MAC).
bool IsSecureMessagingError(unsigned int sw) { return sw == 0x6987 || sw == 0x6988; }

std::string Hex(const Bytes& bytes) {
    std::string text;
    // Two hex digits and the terminating zero.
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// DH domain parameters, or a public key over them, from big-endian numbers.
EvpPkeyPtr DhKey(const Bytes& p, const Bytes& g, const Bytes* publicValue) {
    // Without a public value the result only serves to generate a key pair; with one it is the
    // peer for the derivation.
    if (publicValue == nullptr)
        return SecureMessaging::KeyFromNumbers("DH", EVP_PKEY_KEY_PARAMETERS,
                                               {{OSSL_PKEY_PARAM_FFC_P, &p}, {OSSL_PKEY_PARAM_FFC_G, &g}});
    return SecureMessaging::KeyFromNumbers(
        "DH", EVP_PKEY_PUBLIC_KEY,
        {{OSSL_PKEY_PARAM_FFC_P, &p}, {OSSL_PKEY_PARAM_FFC_G, &g}, {OSSL_PKEY_PARAM_PUB_KEY, publicValue}});
}

}  // namespace

SecurityContext::SecurityContext(APL_Card* card) : m_card(card), m_sam(card) {}

// The shared secret outlives the agreement because verifySignedChallenge derives the session keys
// from it, so it has to be wiped here at the latest.
SecurityContext::~SecurityContext() {
    SecureMessaging::Wipe(m_k);
    m_session.Clear();
}

// Runs the whole Diffie-Hellman agreement: reads the card's parameters, makes a key pair over
// them, sends the public half, fetches the card's value and derives m_k. Failures throw, and the
// old session is already gone by then. The session keys are not made here but in
// verifySignedChallenge.
void SecurityContext::initMuthualAuthProcess() {
    // A new agreement ends the card's session: the old keys are of no more use.
    m_session.Clear();
    SecureMessaging::Wipe(m_k);
    DHParams params;
    m_sam.getDHParams(params);
    m_dhP = params.dh_p;
    m_do87 = params.do87;
    m_dhG = params.dh_g;
    m_cardAuthPublicKey = params.card_auth_public_key;
    // The key is needed only at the very end, in validateInternalAuth; testing it now stops a run
    // that could not be completed.
    if (m_cardAuthPublicKey.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext: the identity file gives no card authentication key");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    // The padding of m_kifd, the cut of m_kicc and the size test of the secret all count on a
    // 128-byte prime.
    if (m_dhP.size() != DH_VALUE_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext: a DH prime of %zu bytes, not %zu", m_dhP.size(),
              DH_VALUE_SIZE);
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }

    // The terminal's key pair; its private half stays in OpenSSL and goes with this scope.
    EvpPkeyPtr domain = DhKey(m_dhP, m_dhG, nullptr);
    // A null domain gives a null context, so the one test below covers both failures.
    EvpPkeyCtxPtr keygen(domain ? EVP_PKEY_CTX_new_from_pkey(nullptr, domain.get(), nullptr) : nullptr);
    EVP_PKEY* generated = nullptr;
    if (!keygen || EVP_PKEY_keygen_init(keygen.get()) != 1 || EVP_PKEY_generate(keygen.get(), &generated) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "DH_generate_key failed!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    EvpPkeyPtr own(generated);
    // Starting from null makes OpenSSL allocate the number; ownPublic then owns it and frees it.
    BIGNUM* publicValue = nullptr;
    if (EVP_PKEY_get_bn_param(own.get(), OSSL_PKEY_PARAM_PUB_KEY, &publicValue) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "DH_generate_key failed!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    BignumPtr ownPublic(publicValue);
    // The command carries exactly 128 bytes: a value with leading zero bytes goes out padded to
    // the prime's size, and is hashed in that form.
    m_kifd.assign(DH_VALUE_SIZE, 0);
    // Returns -1 when the value does not fit. A value of 127 bytes, for instance, comes out as one
    // zero byte followed by the 127.
    if (BN_bn2binpad(ownPublic.get(), m_kifd.data(), static_cast<int>(m_kifd.size())) < 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "DH_generate_key failed!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }

    // The card must have the terminal's value before its own is requested and the secret is
    // derived.
    if (!m_sam.SendKIFD(m_kifd)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SendKIFD() failed, possible error in DH code!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }

    // The explicit length of 10 is needed because the command holds zero bytes, which would
    // otherwise end the string at once.
    const CByteArray kiccAnswer =
        m_card->sendAPDU(CByteArray(std::string("\x00\xCB\x00\xFF\x04\xA6\x02\x91\x00\x00", 10), false));
    const Bytes answer(kiccAnswer.GetBytes(), kiccAnswer.GetBytes() + kiccAnswer.Size());
    // At least 6 + 128 + 2 = 136 bytes, so the copy below stays ahead of the status word.
    if (StatusWord(answer) != SW_OK || answer.size() < KICC_OFFSET + DH_VALUE_SIZE + 2) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Get KICC() failed!\n");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    m_kicc.assign(answer.begin() + KICC_OFFSET, answer.begin() + KICC_OFFSET + DH_VALUE_SIZE);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "[initMuthualAuthProcess] BN_hex2bn(kicc) returned: %d",
          static_cast<int>(2 * m_kicc.size()));

    // The card's value is wrapped with the same p and g as the terminal's key, since OpenSSL
    // refuses a peer whose parameters differ.
    EvpPkeyPtr peer = DhKey(m_dhP, m_dhG, &m_kicc);
    EvpPkeyCtxPtr derive(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
    size_t size = 0;
    // Padded: the secret always has the prime's size, leading zero bytes kept (as the card does).
    if (!peer || !derive || EVP_PKEY_derive_init(derive.get()) != 1 || EVP_PKEY_CTX_set_dh_pad(derive.get(), 1) != 1 ||
        EVP_PKEY_derive_set_peer(derive.get(), peer.get()) != 1 || EVP_PKEY_derive(derive.get(), nullptr, &size) != 1 ||
        size != DH_VALUE_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[initMuthualAuthProcess] DH_compute_key returned: %d", -1);
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    SecureMessaging::Wipe(m_k);
    m_k.assign(size, 0);
    // A failed derivation wipes m_k, so no partly written secret stays behind for the session
    // keys.
    if (EVP_PKEY_derive(derive.get(), m_k.data(), &size) != 1 || size != DH_VALUE_SIZE) {
        SecureMessaging::Wipe(m_k);
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[initMuthualAuthProcess] DH_compute_key returned: %d", -1);
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "[initMuthualAuthProcess] DH_compute_key returned: %d", static_cast<int>(size));
}

// Each call starts with a new agreement, so calling it again ends a channel in use. False means
// that the certificate had the wrong size or the card refused it; a failed agreement throws
// instead. The certificate is kept for getExternalAuthenticateChallenge.
bool SecurityContext::verifyCVCCertificate(const CByteArray& cvcCertificate) {
    initMuthualAuthProcess();
    m_cvcCertificate.assign(cvcCertificate.GetBytes(), cvcCertificate.GetBytes() + cvcCertificate.Size());
    return m_sam.VerifyCert_CV_IFD(m_cvcCertificate);
}

// Builds the 128-byte block that the terminal's private key has to sign. It needs
// verifyCVCCertificate first, which supplies the certificate and has the authority's key read. On
// failure it returns empty bytes; an empty holder reference is caught by generateChallenge, which
// then returns nothing.
CByteArray SecurityContext::getExternalAuthenticateChallenge() {
    const Bytes chr = m_sam.getCHR(m_cvcCertificate);
    const Bytes rndIcc = m_sam.generateChallenge(chr);
    if (rndIcc.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Couldn't get CRnd random bytes from the card, aborting!");
        return CByteArray();
    }
    // Both are kept for later steps: m_chr goes out again with the signature, and m_rndIcc
    // supplies half of the send sequence counter.
    m_rndIcc = rndIcc;
    m_chr = chr;

    Bytes prnd;
    try {
        // Not stored in the object: these bytes travel inside the block itself.
        prnd = SecureMessaging::SystemRandom(PRND_SIZE);
    } catch (const CMWException&) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error obtaining PRND2 bytes of random from OpenSSL");
        return CByteArray();
    }
    // The order is part of the protocol, as another order gives another digest. It mirrors the one
    // in validateInternalAuth: here the terminal's public value comes before the card's, there the
    // card's comes first.
    const Bytes digest = SecureMessaging::Sha1({&prnd, &m_kifd, &m_chr, &m_rndIcc, &m_kicc, &m_dhG, &m_dhP, &m_do87});
    if (digest.size() != SHA1_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Should be SHA-1 hash, Abort!");
        return CByteArray();
    }
    CByteArray block(RSA_BLOCK_SIZE);
    block.Append(BLOCK_START);
    block.Append(prnd.data(), static_cast<unsigned long>(prnd.size()));
    block.Append(digest.data(), static_cast<unsigned long>(digest.size()));
    block.Append(BLOCK_END);
    return block;
}

// Finishes the mutual authentication: the card judges the terminal's signature, then
// internalAuthenticate makes the card prove itself. The signature command still goes out
// unprotected through m_sam. When either half fails the session is cleared, so a
// half-authenticated channel is not left for readFile.
bool SecurityContext::verifySignedChallenge(const CByteArray& signedChallenge) {
    // Started before the signature is sent because internalAuthenticate already needs the keys for
    // its first command.
    if (!m_session.Start(m_k)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              "deriveSessionKeys(): KICC/KIFD is not initialized! can't compute session keys.");
        return false;
    }
    const Bytes signature(signedChallenge.GetBytes(), signedChallenge.GetBytes() + signedChallenge.Size());
    if (!m_sam.verifySignedChallenge(m_chr, signature)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext: the card refused the terminal's signature");
        m_session.Clear();
        return false;
    }
    if (!internalAuthenticate()) {
        m_session.Clear();
        return false;
    }
    return true;
}

// Protects only the outgoing command. The answer comes back as the card sent it, so each caller
// must test its MAC before relying on the contents.
Bytes SecurityContext::SendProtected(const Bytes& plain) {
    const Bytes command = m_session.Protect(plain);
    const CByteArray answer = m_card->sendAPDU(CByteArray(command.data(), static_cast<unsigned long>(command.size())));
    return Bytes(answer.GetBytes(), answer.GetBytes() + answer.Size());
}

// Has the card sign over a fresh random number and, once that signature holds, sets the counter
// for the commands that follow. Both commands here are already protected with the new session
// keys.
bool SecurityContext::internalAuthenticate() {
    Bytes answer = SendProtected({0x0C, 0x22, 0x41, 0xA4, 0x06, 0x84, 0x01, 0x77, 0x95, 0x01, 0x80});
    if (StatusWord(answer) != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "MSE_internal_auth failed!");
        return false;
    }
    if (!m_session.CheckAnswerMac(answer)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[internalAuthenticate MSE SET Internal] MAC mismatch in response APDU!\n");
        return false;
    }
    try {
        // Fresh for each run, so the card cannot answer with a signature made for an earlier one.
        m_rndIfd = SecureMessaging::SystemRandom(RND_SIZE);
    } catch (const CMWException&) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error obtaining PRND2 bytes of random from OpenSSL");
        return false;
    }
    // Five header bytes and the eight random ones, 13 in all.
    Bytes command(5 + m_rndIfd.size());
    const unsigned char header[] = {0x8C, 0x88, 0x00, 0x00, static_cast<unsigned char>(RND_SIZE)};
    std::copy(std::begin(header), std::end(header), command.begin());
    std::copy(m_rndIfd.begin(), m_rndIfd.end(), command.begin() + sizeof header);
    answer = SendProtected(command);
    if (StatusWord(answer) != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "internalAuthenticate() failed!");
        return false;
    }
    if (!validateInternalAuth(answer)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "validateInternalAuth failed!");
        return false;
    }
    // Guards the step back of four bytes from the end of m_rndIcc just below.
    if (m_rndIcc.size() != RND_SIZE)
        return false;
    // The counter is the last four bytes of the card's random number followed by the last four of
    // the terminal's. With endings 01 02 03 04 and 0A 0B 0C 0D it becomes 0x010203040A0B0C0D.
    Bytes sscBytes(m_rndIcc.end() - 4, m_rndIcc.end());
    sscBytes.insert(sscBytes.end(), m_rndIfd.end() - 4, m_rndIfd.end());
    uint64_t ssc = 0;
    for (unsigned char b : sscBytes)
        ssc = ssc << 8 | b;
    // Set only after the card's answer was validated, because that answer still belongs to the
    // earlier counter.
    m_session.SetSsc(ssc);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "computeInitialSSC: ssc_bytes= 0x%s", Hex(sscBytes).c_str());
    MWLOG(LEV_DEBUG, MOD_APPLAYER,
          "[internalAuthenticate] Finished INTERNAL AUTHENTICATE. Updated value of SSC to %llu\n",
          static_cast<unsigned long long>(ssc));
    return true;
}

// Checks the card's proof: opens its signature with the card authentication key and recomputes the
// digest over this run's values. The key came from the identity document and the values from this
// agreement, so a signature by another key or for another run does not match.
bool SecurityContext::validateInternalAuth(const Bytes& answer) {
    if (!m_session.CheckAnswerMac(answer)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[validateInternalAuth] MAC mismatch in response APDU!");
        return false;
    }
    Bytes plain;
    // The decrypted data must hold the card's 8 random bytes and its 128-byte signature, 136 in
    // all.
    if (!m_session.AnswerData(answer, plain) || plain.size() < RND_SIZE + RSA_BLOCK_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[validateInternalAuth] malformed answer");
        return false;
    }
    const Bytes cardRandom(plain.begin(), plain.begin() + RND_SIZE);
    const Bytes signature(plain.begin() + RND_SIZE, plain.begin() + RND_SIZE + RSA_BLOCK_SIZE);
    if (m_cardAuthPublicKey.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[validateInternalAuth] failed to decode card public key");
        return false;
    }
    const Bytes result = RsaPublicRaw(m_cardAuthPublicKey, signature);
    if (result.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error validating Internal Auth signature: %s",
              ERR_error_string(ERR_get_error(), nullptr));
        return false;
    }
    // The size is tested first, which makes the first and last byte and the slices below valid.
    // Byte 0 is the start mark, 1 to 106 the random part, 107 to 126 the digest and 127 the end
    // mark.
    if (result.size() != RSA_BLOCK_SIZE || result.front() != BLOCK_START || result.back() != BLOCK_END) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[validateInternalAuth] Start or End padding byte incorrect");
        return false;
    }
    const Bytes prnd(result.begin() + 1, result.begin() + 1 + PRND_SIZE);
    const Bytes digest =
        SecureMessaging::Sha1({&prnd, &m_kicc, &cardRandom, &m_rndIfd, &m_kifd, &m_dhG, &m_dhP, &m_do87});
    if (digest.size() != SHA1_SIZE) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Should be SHA-1 hash, Abort!");
        return false;
    }
    // The digest is known to have 20 bytes, so the comparison covers bytes 107 to 126 and stops
    // before the end mark.
    return std::equal(digest.begin(), digest.end(), result.begin() + 1 + PRND_SIZE);
}

// Selects one file or directory by its two-byte identifier and returns the length announced in the
// answer.
unsigned long SecurityContext::SelectFile(const unsigned char* fileId) {
    const Bytes answer = SendProtected({0x0C, 0xA4, 0x00, 0x00, 0x02, fileId[0], fileId[1]});
    const unsigned int sw = StatusWord(answer);
    if (sw != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SelectFile under Secure Context failed!");
        // Only the two secure messaging errors count as a channel failure; any other refusal is
        // reported as a path that was not found.
        Fail(IsSecureMessagingError(sw) ? VELNA_ERR_CVC_GENERIC_ERROR : VELNA_ERR_CVC_PATH_NOT_FOUND, __FILE__,
             __LINE__);
    }
    if (!m_session.CheckAnswerMac(answer)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[SelectFile] MAC mismatch in response APDU!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    Bytes plain;
    if (!m_session.AnswerData(answer, plain) || plain.size() < 3) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SelectFile under Secure Context: malformed answer");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    // High byte first: 0x03 and 0x20 give 800. Two bytes limit the length to 65535.
    return static_cast<unsigned long>(plain[1]) << 8 | plain[2];
}

Bytes SecurityContext::ReadBinary(unsigned long offset, unsigned long length, unsigned long iteration) {
    // The offset is split over two bytes, so 460, which is 0x01CC, goes out as 01 CC. The length
    // is at most CHUNK_SIZE and so survives the cast to one byte.
    const Bytes answer = SendProtected({0x0C, 0xB0, static_cast<unsigned char>(offset >> 8),
                                        static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(length)});
    const unsigned int sw = StatusWord(answer);
    if (sw != SW_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[SecurityContext::readBinary iteration %lu] card returned error: %04x",
              iteration, sw);
        // 0x6982 gets its own error so that a caller can tell missing access rights from a broken
        // channel.
        Fail(sw == 0x6982 ? VELNA_ERR_CVC_PERMISSION_DENIED : VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    if (!m_session.CheckAnswerMac(answer)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::readBinary MAC mismatch in response APDU!");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    Bytes data;
    // A chunk of another size than asked would shift every later byte of the file.
    if (!m_session.AnswerData(answer, data) || data.size() != length) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "[SecurityContext::readBinary iteration %lu] malformed answer", iteration);
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    return data;
}

// Takes the path as a row of two-byte identifiers, selects them one after another and reads the
// last one in chunks. An odd path length or a null path with a length is refused before anything
// is sent. An empty path selects nothing and gives empty content.
CByteArray SecurityContext::readFile(const unsigned char* path, unsigned long pathLength, unsigned long maxLength) {
    if (pathLength % 2 != 0 || (path == nullptr && pathLength > 0)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::readFile: a path of %lu bytes", pathLength);
        Fail(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    }
    if (!m_session.Started()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::readFile: no secure channel");
        Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
    }
    unsigned long fileLength = 0;
    // Each pass overwrites the length, so only that of the last identifier counts.
    for (unsigned long i = 0; i < pathLength; i += 2)
        fileLength = SelectFile(path + i);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "SecurityContext::readFile: parsed file length=%d", static_cast<int>(fileLength));

    // maxLength is an upper limit, not a demand. A 500-byte file with a limit of 1000 is read as
    // 230, 230 and 40 bytes.
    const unsigned long total = std::min(maxLength, fileLength);
    CByteArray content(total);
    for (unsigned long offset = 0, iteration = 0; offset < total; offset += CHUNK_SIZE, iteration++) {
        // Offsets grow by 230, so the last one allowed is 32660 and the next, 32890, is refused.
        // Reading more than 32890 bytes therefore ends in an error, not in a shortened result.
        if (offset > MAX_OFFSET) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::readFile: offset %lu beyond READ BINARY", offset);
            Fail(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
        }
        Bytes chunk = ReadBinary(offset, std::min<unsigned long>(CHUNK_SIZE, total - offset), iteration);
        content.Append(chunk.data(), static_cast<unsigned long>(chunk.size()));
        // The chunk is decrypted file content; its copy is wiped as soon as it has been appended.
        SecureMessaging::Wipe(chunk);
    }
    return content;
}

// Sends nothing to the card. A null identifier or one shorter than two characters returns false,
// while a usable one throws VELNA_ERR_NOT_SUPPORTED, so callers have to expect both.
bool SecurityContext::writeFile(const char* fileID, const CByteArray&, unsigned long) {
    if (fileID == nullptr || fileID[0] == '\0' || fileID[1] == '\0') {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::writeFile: invalid fileID!");
        return false;
    }
    MWLOG(LEV_ERROR, MOD_APPLAYER, "SecurityContext::writeFile: writing through the secure channel is not supported");
    throw CMWException(VELNA_ERR_NOT_SUPPORTED, __FILE__, __LINE__);
}

}  // namespace Velna
