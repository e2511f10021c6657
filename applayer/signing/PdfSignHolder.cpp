/*
 * Decodes a DER certificate with OpenSSL and copies two subject fields into the caller's strings.
 * A field that is absent or cannot be converted becomes empty and the result is still true; if
 * decoding fails, both strings keep their old values.
 */
#include "applayer/signing/PdfSignHolder.h"

#include "applayer/util/OpenSslPtr.h"
#include "common/Log.h"

#include <openssl/err.h>
#include <openssl/x509.h>

namespace Velna {

namespace {

const size_t MAX_HOLDER_TEXT = 255;

std::string EntryText(X509_NAME* name, int nid) {
    // Starting at -1 searches from the beginning, so the first matching entry is used.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return std::string();
    unsigned char* utf8 = nullptr;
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

bool certificateHolder(const CByteArray& der, std::string& name, std::string& number) {
    const unsigned char* data = der.GetBytes();
    // d2i_X509 advances the pointer it is given, hence the local data.
    X509Ptr certificate(der.Size() > 0 ? d2i_X509(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
    if (!certificate) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, L"parseCitizenDataFromCert() Error decoding certificate data!");
        return false;
    }
    // The subject belongs to the certificate and must not be freed separately.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    name = EntryText(subject, NID_commonName);
    number = EntryText(subject, NID_serialNumber);
    return true;
}

}  // namespace Velna
