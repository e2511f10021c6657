/*
 * Collects the DER certificates of a signing card and takes the holder's name and number out of a
 * certificate. Each card file is read and then passed through certificateDerPrefix, which lets
 * OpenSSL find where the certificate ends. The signature certificate is required, while the others
 * are left out when they do not read or decode. A failed decode clears OpenSSL's error queue, so
 * that its entries do not show up in a later, unrelated check.
 */
#include "applayer/PdfSignCertificates.h"

#include "applayer/Card.h"
#include "applayer/OpenSslPtr.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>
#include <openssl/x509.h>

namespace Velna {

namespace {

// The national card's certificate files: signature, authentication, citizen CA, root CA. The root
// is read too, although the card's PKCS#15 certificate list leaves it out of its count, because
// the embedded chain ends with it.
const char* const SIGNATURE_CERTIFICATE_FILE = "3F005F00EF08";
const char* const OTHER_CERTIFICATE_FILES[] = {"3F005F00EF09", "3F005F00EF10", "3F005F00EF11"};

// Counted in bytes of UTF-8, not in characters.
const size_t MAX_HOLDER_TEXT = 255;

std::string EntryText(X509_NAME* name, int nid) {
    // Starting from -1 searches from the first entry, so the first match is taken when the subject
    // has several of that kind.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return std::string();
    unsigned char* utf8 = nullptr;
    // On success OpenSSL allocates the buffer, which has to be released with OPENSSL_free once the
    // text is copied; a negative length means there is none to release.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        ERR_clear_error();
        return std::string();
    }
    std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    if (text.size() > MAX_HOLDER_TEXT)
        text.resize(MAX_HOLDER_TEXT);
    return text;
}

}  // namespace

CByteArray certificateDerPrefix(const CByteArray& bytes) {
    const unsigned char* start = bytes.GetBytes();
    // d2i_X509 moves this pointer past what it parsed while start stays put, so their difference
    // is the certificate's length: 1500 bytes of DER in a 2048-byte file give a prefix of 1500.
    const unsigned char* next = start;
    X509Ptr certificate(bytes.Size() > 0 ? d2i_X509(nullptr, &next, static_cast<long>(bytes.Size())) : nullptr);
    if (!certificate) {
        ERR_clear_error();
        return CByteArray();
    }
    return CByteArray(start, static_cast<unsigned long>(next - start));
}

bool certificateHolder(const CByteArray& der, std::string& name, std::string& number) {
    const unsigned char* data = der.GetBytes();
    X509Ptr certificate(der.Size() > 0 ? d2i_X509(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
    // On this path name and number keep whatever the caller had in them.
    if (!certificate) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, L"parseCitizenDataFromCert() Error decoding certificate data!");
        return false;
    }
    // The subject belongs to the certificate: it is not freed here and is valid only while the
    // certificate lives.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    name = EntryText(subject, NID_commonName);
    number = EntryText(subject, NID_serialNumber);
    return true;
}

SigningCardCertificates readSigningCardCertificates(APL_Card& card) {
    SigningCardCertificates result;
    CByteArray file;
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "DEBUG: getCitizenCertificate() This should only be called for Card Signature!");
    if (card.readFile(SIGNATURE_CERTIFICATE_FILE, file) > 0)
        result.signer = certificateDerPrefix(file);
    // Covers both failures at once: a file that gave no bytes and one whose bytes do not decode
    // leave signer empty alike.
    if (result.signer.Size() == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: the card's signature certificate could not be read");
        throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
    }
    // Candidates keep the order of the path list, without gaps for skipped files; the signature
    // certificate itself is not among them.
    for (const char* path : OTHER_CERTIFICATE_FILES) {
        CByteArray other;
        if (card.readFile(path, other) > 0) {
            CByteArray der = certificateDerPrefix(other);
            if (der.Size() > 0)
                result.candidates.push_back(der);
        }
    }
    return result;
}

}  // namespace Velna
