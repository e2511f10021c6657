/*
 * Wraps OpenSSL's EVP block calls for strings that may hold any bytes, NULs included. Malformed
 * Base64 gives an empty optional, while an oversized input to encode or a failed digest throws
 * std::bad_alloc.
 */
#include "Codec.h"

#include <openssl/evp.h>

#include <climits>
#include <new>

namespace jurn_plugin {

std::string Base64Encode(const unsigned char* bytes, size_t size) {
    if (size == 0)
        return std::string();
    // EVP_EncodeBlock takes and returns int, and the text is a third longer than the bytes.
    if (size > INT_MAX / 4 * 3)
        throw std::bad_alloc();
    // The extra byte takes the NUL that EVP_EncodeBlock appends: 5 bytes need 8 characters plus 1,
    // and the resize drops it.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(written));
    return text;
}

std::optional<std::string> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0 || text.size() > INT_MAX)
        return std::nullopt;
    if (text.empty())
        return std::string();
    // EVP_DecodeBlock skips blanks at both ends; those are not Base64 here.
    for (char c : text) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                              c == '/' || c == '=';
        if (!alphabet)
            return std::nullopt;
    }
    size_t padding = 0;
    // The text has at least four characters here, so the index cannot wrap.
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        padding++;
    // Refuses '=' before the final padding: "A===" counts 2, but its first '=' is at 1, below 4 -
    // 2.
    if (text.find('=') < text.size() - padding)
        return std::nullopt;
    // "QUI=" decodes to 3 bytes, and taking off 1 for the padding leaves "AB".
    std::string bytes(text.size() / 4 * 3, '\0');
    const int decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // The padding decodes to zero bytes, which are not part of the data.
    bytes.resize(static_cast<size_t>(decoded) - padding);
    return bytes;
}

std::string Sha256(const std::string& bytes) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), hash, &size, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(hash), size);
}

}  // namespace jurn_plugin
