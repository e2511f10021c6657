// A software key and self-signed certificate made with OpenSSL for the tests, which sign the bytes
// handed out by a document as a detached CMS object.
#pragma once

#include <memory>
#include <string>

namespace Velna::pdftest {

class SoftwareSigner {
public:
    // One RSA key per test process: making keys is slow under the sanitizers.
    static const SoftwareSigner& instance();

    // DER of a detached CMS signature (SHA-256) over the bytes, as lower-case hexadecimal text.
    std::string signHex(const unsigned char* data, size_t length) const;
    // The key and certificate as PEM files, and as a PKCS#12 file without password for NSS.
    void writePem(const std::string& keyPath, const std::string& certPath) const;
    void writePkcs12(const std::string& path, const std::string& friendlyName) const;
    // A signer with a key and certificate read from PEM files (null when they cannot be read).
    static std::unique_ptr<SoftwareSigner> fromPem(const std::string& keyPath, const std::string& certPath);

    ~SoftwareSigner();
    SoftwareSigner(const SoftwareSigner&) = delete;
    SoftwareSigner& operator=(const SoftwareSigner&) = delete;

private:
    SoftwareSigner();
    struct Keys;
    explicit SoftwareSigner(Keys* keys) : m_keys(keys) {}
    Keys* m_keys;
};

}  // namespace Velna::pdftest
