// A software key and self-signed certificate made with OpenSSL for the tests, which sign the bytes
// handed out by a document as a detached CMS object.
#pragma once

#include <string>

namespace Velna::pdftest {

class SoftwareSigner {
public:
    // One RSA key per test process: making keys is slow under the sanitizers.
    static const SoftwareSigner &instance();

    // DER of a detached CMS signature (SHA-256) over the bytes, as lower-case hexadecimal text.
    std::string signHex(const unsigned char *data, size_t length) const;
    // The key and certificate as PEM files, for tools that sign with the same key.
    void writePem(const std::string &keyPath, const std::string &certPath) const;

    ~SoftwareSigner();
    SoftwareSigner(const SoftwareSigner &) = delete;
    SoftwareSigner &operator=(const SoftwareSigner &) = delete;

private:
    SoftwareSigner();
    struct Keys;
    Keys *m_keys;
};

} // namespace Velna::pdftest
