/*
 * Splits PEM bundles, turns single certificates from X509 objects into PEM and from PEM into DER,
 * and writes Base64. The functions keep no shared state; the two that produce C strings write into
 * an OpenSSL memory BIO and let CopyOfBio copy its contents out. Bad input surfaces as an
 * exception from toPEM, but as null, -1 or an empty text from the others.
 */
#include "applayer/certificates/Conversions.h"

#include "applayer/util/OpenSslPtr.h"
#include "common/MWException.h"

#include <openssl/pem.h>

#include <cstdlib>
#include <cstring>

namespace Velna {

namespace {

const char kBeginMarker[] = "-----BEGIN CERTIFICATE-----";
const char kEndMarker[] = "-----END CERTIFICATE-----";
const size_t kBeginLength = sizeof kBeginMarker - 1;
const size_t kEndLength = sizeof kEndMarker - 1;

// A zero-terminated copy of what a memory BIO holds, which the caller frees with free().
char* CopyOfBio(BIO* bio, size_t dropAtEnd) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    // Clamped at zero, since the unsigned subtraction would wrap around if the BIO held fewer
    // bytes than are to be dropped.
    size = size >= dropAtEnd ? size - dropAtEnd : 0;
    char* copy = static_cast<char*>(std::calloc(size + 1, 1));
    if (copy && size > 0)
        std::memcpy(copy, data, size);
    return copy;
}

}  // namespace

std::vector<std::string> toPEM(char* text, int length) {
    if (text == nullptr || length <= 0)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    std::string pem(text, static_cast<size_t>(length));
    std::vector<std::string> certificates;
    size_t position = 0;
    for (;;) {
        const size_t begin = pem.find(kBeginMarker, position);
        if (begin == std::string::npos)
            break;
        const size_t afterBegin = begin + kBeginLength;
        if (afterBegin >= pem.size() || pem[afterBegin] != '\n')
            pem.insert(afterBegin, "\n");
        const size_t end = pem.find(kEndMarker, begin);
        if (end == std::string::npos)
            throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
        // The line feed ensured after BEGIN puts end at least 28 characters past begin, so end - 1
        // is always a valid index.
        if (pem[end - 1] != '\n')
            pem.insert(end, "\n");
        // Up to the END line and the character after it, or the END line alone when a line feed
        // was inserted before it.
        certificates.push_back(pem.substr(begin, end + kEndLength + 1 - begin));
        position = end;
    }
    return certificates;
}

char* X509_to_PEM(X509* certificate) {
    if (certificate == nullptr)
        return nullptr;
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        return nullptr;
    return CopyOfBio(bio.get(), 0);
}

int PEM_to_DER(const char* pem, unsigned char** der) {
    if (pem == nullptr || der == nullptr)
        return -1;
    BioPtr bio(BIO_new_mem_buf(pem, -1));
    if (!bio)
        return -1;
    X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return -1;
    // Starting from null makes i2d_X509 allocate the buffer; *der is set only on success.
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(certificate.get(), &bytes);
    if (length <= 0)
        return -1;
    *der = bytes;
    return length;
}

char* base64Encode(const unsigned char* data, int length) {
    if (data == nullptr || length <= 0)
        return static_cast<char*>(std::calloc(1, 1));
    BIO* base64 = BIO_new(BIO_f_base64());
    BIO* memory = BIO_new(BIO_s_mem());
    if (base64 == nullptr || memory == nullptr) {
        BIO_free(base64);
        BIO_free(memory);
        return nullptr;
    }
    BioPtr chain(BIO_push(base64, memory));
    // The flush writes the last incomplete group with its padding; without it the text could be
    // cut short.
    if (BIO_write(chain.get(), data, length) != length || BIO_flush(chain.get()) != 1)
        return nullptr;
    // The three bytes "abc" arrive as "YWJj" plus a line feed, 5 characters, of which 4 are
    // copied.
    return CopyOfBio(memory, 1);  // the line feed that ends the last line
}

}  // namespace Velna
