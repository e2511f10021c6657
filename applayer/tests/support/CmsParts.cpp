/*
 * Signs hashes with a generated card's private key and takes CMS objects apart with OpenSSL. A DER
 * string goes through ParsePkcs7 and OnlySigner to the signer's time-stamp token. Failures come
 * back as null or an empty string, not as exceptions.
 */
#include "CmsParts.h"

#include "TestPki.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace JurnTest {

using namespace Velna;

std::string SignHashLikeTheCard(const std::string& card, const CByteArray& hash) {
    BioPtr file(BIO_new_file(CardKeyPath(card, "sign").c_str(), "r"));
    EvpPkeyPtr key(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
    OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    size_t length = 0;
    // Naming SHA-256 makes OpenSSL wrap the hash in its DigestInfo and refuse input that is not 32
    // bytes. The call without a buffer just asks for the largest signature size, 256 bytes for a
    // 2048-bit key.
    if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_sign(context.get(), nullptr, &length, hash.GetBytes(), hash.Size()) != 1)
        return std::string();
    std::string signature(length, '\0');
    if (EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &length, hash.GetBytes(),
                      hash.Size()) != 1)
        return std::string();
    signature.resize(length);
    return signature;
}

Pkcs7Ptr ParsePkcs7(const std::string& der) {
    // d2i_PKCS7 moves the pointer it is given past the object, hence a local one.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(der.data());
    return Pkcs7Ptr(d2i_PKCS7(nullptr, &data, static_cast<long>(der.size())));
}

PKCS7_SIGNER_INFO* OnlySigner(PKCS7* p7) {
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
    // The signer belongs to p7 and must not be used after p7 is freed.
    return sk_PKCS7_SIGNER_INFO_num(signers) == 1 ? sk_PKCS7_SIGNER_INFO_value(signers, 0) : nullptr;
}

std::string TimestampTokenOf(PKCS7_SIGNER_INFO* signer) {
    ASN1_TYPE* token = signer ? PKCS7_get_attribute(signer, NID_id_smime_aa_timeStampToken) : nullptr;
    if (token == nullptr || token->type != V_ASN1_SEQUENCE)
        return std::string();
    // OpenSSL holds a SEQUENCE value with its tag and length bytes, so the copy is complete DER.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(token->value.sequence)),
                       static_cast<size_t>(ASN1_STRING_length(token->value.sequence)));
}

std::string TimestampTokenOf(const std::string& der) {
    Pkcs7Ptr p7 = ParsePkcs7(der);
    return p7 ? TimestampTokenOf(OnlySigner(p7.get())) : std::string();
}

}  // namespace JurnTest
