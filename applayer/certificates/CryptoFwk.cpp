/*
 * Parses certificates and CRLs, verifies signatures and digests, extracts certificate fields and
 * revocation addresses, and matches a root against a built-in table. Functions that take
 * certificate DER go through ParseCertificate, which throws on unreadable bytes; VerifyRoot turns
 * that exception into false. Parsed objects are held in owning pointers, whereas keys, names and
 * times obtained from a certificate are borrowed and live no longer than it does. The CRL cache is
 * the member state used here: the constructor creates it before GetX509CRL can be called, and the
 * other operations work without it.
 */
#include "applayer/certificates/CryptoFwk.h"

#include "applayer/certificates/BuiltinRoot.h"
#include "applayer/revocation/CrlMemoryCache.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <openssl/x509v3.h>

#include <cctype>
#include <cstring>

namespace Velna {

namespace {

// __LINE__ is expanded where the call stands, so the exception names the failed check rather than
// this helper.
[[noreturn]] void ThrowCheck(long line) { throw CMWException(VELNA_ERR_CHECK, __FILE__, line); }

std::string HexOf(const unsigned char* data, int length) {
    std::unique_ptr<char[]> text(bin2AsciiHex(data, length > 0 ? static_cast<unsigned long>(length) : 0));
    return text.get();
}

std::string CommonName(const X509_NAME* name) {
    // The search starts before the first entry (-1), so with several common names the first one is
    // used.
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0)
        return std::string();
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return std::string();
    std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

bool AllDigits(const unsigned char* text, int length, int count) {
    if (length < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!std::isdigit(text[i]))
            return false;
    return true;
}

// Both characters must already be known to be digits: '4' and '7' give 47.
int TwoDigits(const unsigned char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// A URI out of a general name, or no value for other kinds of names.
std::optional<std::string> UriOf(const GENERAL_NAME* name) {
    if (name == nullptr || name->type != GEN_URI)
        return std::nullopt;
    const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
    // Copied by length, so the text outlives the decoded extension that the name belongs to.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                       static_cast<size_t>(ASN1_STRING_length(uri)));
}

struct AuthorityInfoAccessFree {
    void operator()(AUTHORITY_INFO_ACCESS* access) const { AUTHORITY_INFO_ACCESS_free(access); }
};
struct CrlDistPointsFree {
    void operator()(CRL_DIST_POINTS* points) const { CRL_DIST_POINTS_free(points); }
};

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CrlMemoryCache, and unique_ptr needs the complete type to delete it.
APL_CryptoFwk::APL_CryptoFwk() {
    MWLOG(LEV_INFO, MOD_OPENSSL, L"Create CrlMemoryCache");
    m_crlCache = std::make_unique<CrlMemoryCache>();
}

APL_CryptoFwk::~APL_CryptoFwk() {
    MWLOG(LEV_INFO, MOD_OPENSSL, L"Delete CrlMemoryCache");
    m_crlCache.reset();
    MWLOG(LEV_INFO, MOD_OPENSSL, L" ---> CrlMemoryCache deleted");
}

X509Ptr APL_CryptoFwk::ParseCertificate(const CByteArray& der) {
    // d2i_X509 advances the pointer it is given, hence the local copy; it stops after one object,
    // which is why trailing padding does not matter. Empty input skips the call and fails the
    // check below.
    const unsigned char* data = der.GetBytes();
    X509Ptr certificate(der.Size() > 0 ? d2i_X509(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
    if (!certificate)
        ThrowCheck(__LINE__);
    return certificate;
}

X509CrlPtr APL_CryptoFwk::ParseCrl(const CByteArray& der) {
    const unsigned char* data = der.GetBytes();
    X509CrlPtr crl(der.Size() > 0 ? d2i_X509_CRL(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
    if (!crl)
        ThrowCheck(__LINE__);
    return crl;
}

unsigned long APL_CryptoFwk::GetCertUniqueID(const CByteArray& der) {
    return X509_issuer_and_serial_hash(ParseCertificate(der).get());
}

bool APL_CryptoFwk::VerifyCertSignature(X509* cert, X509* issuer) {
    if (cert == nullptr || issuer == nullptr)
        ThrowCheck(__LINE__);
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    if (key == nullptr)
        ThrowCheck(__LINE__);
    // Errors can come back as negative values, so only a result of exactly 1 counts as verified.
    // Names and dates play no part here.
    return X509_verify(cert, key) == 1;
}

bool APL_CryptoFwk::IsCrlIssuer(X509_CRL* crl, X509* cert) {
    if (crl == nullptr || cert == nullptr)
        ThrowCheck(__LINE__);
    // The name comparison comes first, so a CRL of another issuer gives false even if the
    // certificate's key is unreadable.
    if (X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_subject_name(cert)) != 0)
        return false;
    EVP_PKEY* key = X509_get0_pubkey(cert);
    if (key == nullptr)
        ThrowCheck(__LINE__);
    return X509_CRL_verify(crl, key) == 1;
}

bool APL_CryptoFwk::GetHash(const CByteArray& data, const EVP_MD* algorithm, CByteArray* out) {
    if (out == nullptr || algorithm == nullptr)
        ThrowCheck(__LINE__);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.GetBytes(), data.Size(), digest, &length, algorithm, nullptr) != 1)
        return false;
    // out is touched only after the digest succeeded, so a failure leaves its old contents, and it
    // may be the same object as data.
    out->ClearContents();
    out->Append(digest, length);
    return true;
}

bool APL_CryptoFwk::VerifyHash(const CByteArray& data, const CByteArray& expected, const EVP_MD* algorithm) {
    CByteArray calculated;
    // A null algorithm is caught before GetHash, which would throw; here it yields false.
    if (algorithm == nullptr || !GetHash(data, algorithm, &calculated)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "VerifyHash error baCalculatedHash: %s", calculated.ToString().c_str());
        return false;
    }
    const bool equal = calculated.Equals(expected);
    MWLOG(LEV_DEBUG, MOD_APPLAYER,
          equal ? "The calculated hash is equal to the given hash: %s %s"
                : "The calculated hash is different to the given hash: %s %s",
          calculated.ToString().c_str(), expected.ToString().c_str());
    return equal;
}

bool APL_CryptoFwk::GetCertInfo(const CByteArray& der, tCertifInfo& info) {
    X509Ptr certificate = ParseCertificate(der);
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate.get());
    // ASN1_INTEGER holds the magnitude without the sign or DER's leading zero byte: content bytes
    // 00 8F show as 8F.
    info.serialNumber = HexOf(ASN1_STRING_get0_data(serial), ASN1_STRING_length(serial));
    info.ownerName = CommonName(X509_get_subject_name(certificate.get()));
    info.issuerName = CommonName(X509_get_issuer_name(certificate.get()));
    TimeToString(X509_get0_notBefore(certificate.get()), info.validityBegin);
    TimeToString(X509_get0_notAfter(certificate.get()), info.validityEnd);
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    info.keyLength = key ? static_cast<unsigned long>(EVP_PKEY_get_bits(key)) : 0;
    return true;
}

void APL_CryptoFwk::TimeToString(const ASN1_TIME* time, std::string& out) {
    out.clear();
    if (time == nullptr)
        return;
    const unsigned char* text = ASN1_STRING_get0_data(time);
    const int length = ASN1_STRING_length(time);
    char date[16];
    // UTCTime has two year digits, and 50 is the pivot: "4901311200Z" becomes 31/01/2049 and
    // "5001311200Z" becomes 31/01/1950. The ten digits checked cover year to minute, though only
    // the date is used.
    if (ASN1_STRING_type(time) == V_ASN1_UTCTIME && AllDigits(text, length, 10)) {
        const int year = TwoDigits(text);
        const int month = TwoDigits(text + 2);
        const int day = TwoDigits(text + 4);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return;
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year >= 50 ? 1900 + year : 2000 + year);
        out = date;
    } else if (ASN1_STRING_type(time) == V_ASN1_GENERALIZEDTIME && AllDigits(text, length, 12)) {
        // The year takes four digits, so month and day sit at offsets 4 and 6: "205001311200Z"
        // becomes 31/01/2050.
        out.assign(reinterpret_cast<const char*>(text) + 6, 2);
        out += '/';
        out.append(reinterpret_cast<const char*>(text) + 4, 2);
        out += '/';
        out.append(reinterpret_cast<const char*>(text), 4);
    }
}

std::optional<std::string> APL_CryptoFwk::GetOCSPUrl(X509* cert) {
    if (cert == nullptr)
        ThrowCheck(__LINE__);
    if (X509_get_ext_by_NID(cert, NID_info_access, -1) < 0)
        return std::string();
    // Decoding yields null for a malformed or repeated extension; the loop is then skipped and the
    // result is no value, not the empty text of an absent extension.
    std::unique_ptr<AUTHORITY_INFO_ACCESS, AuthorityInfoAccessFree> access(
        static_cast<AUTHORITY_INFO_ACCESS*>(X509_get_ext_d2i(cert, NID_info_access, nullptr, nullptr)));
    for (int i = 0; access && i < sk_ACCESS_DESCRIPTION_num(access.get()); ++i) {
        const ACCESS_DESCRIPTION* description = sk_ACCESS_DESCRIPTION_value(access.get(), i);
        if (OBJ_obj2nid(description->method) != NID_ad_OCSP)
            continue;
        if (std::optional<std::string> uri = UriOf(description->location))
            return uri;
    }
    return std::nullopt;
}

std::optional<std::string> APL_CryptoFwk::GetCDPUrl(X509* cert) {
    if (cert == nullptr)
        ThrowCheck(__LINE__);
    if (X509_get_ext_by_NID(cert, NID_crl_distribution_points, -1) < 0)
        return std::string();
    std::unique_ptr<CRL_DIST_POINTS, CrlDistPointsFree> points(
        static_cast<CRL_DIST_POINTS*>(X509_get_ext_d2i(cert, NID_crl_distribution_points, nullptr, nullptr)));
    for (int i = 0; points && i < sk_DIST_POINT_num(points.get()); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points.get(), i);
        // Names relative to the CRL issuer hold no URI, so such points are passed over, like those
        // without a name.
        if (point->distpoint == nullptr || point->distpoint->type != 0)  // 0: a full name
            continue;
        const GENERAL_NAMES* names = point->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j)
            if (std::optional<std::string> uri = UriOf(sk_GENERAL_NAME_value(names, j)))
                return uri;
    }
    return std::nullopt;
}

std::shared_ptr<X509_CRL> APL_CryptoFwk::GetX509CRL(const CByteArray& crlBytes) {
    CByteArray digest;
    if (!GetHash(crlBytes, EVP_sha1(), &digest))
        return nullptr;
    return m_crlCache->lookup(crlBytes, digest);
}

APL_CryptoFwkQuarn::APL_CryptoFwkQuarn() {}

APL_CryptoFwkQuarn::~APL_CryptoFwkQuarn() {}

bool APL_CryptoFwkQuarn::VerifyRoot(const CByteArray& der) {
    X509Ptr certificate;
    try {
        certificate = ParseCertificate(der);
    } catch (const CMWException&) {
        return false;
    }
    // Encoding the parsed certificate again drops any padding: a 1200-byte file holding a 900-byte
    // certificate is compared by its 900 bytes.
    unsigned char* encoded = nullptr;
    const int length = i2d_X509(certificate.get(), &encoded);
    if (length <= 0)
        return false;
    bool found = false;
    // The table ends at an entry with null data. Lengths are compared first, which keeps memcmp
    // within both buffers.
    for (const tBuiltinCertificate* root = builtinRootCertificates; root->data && !found; ++root)
        found =
            root->length == static_cast<unsigned long>(length) && std::memcmp(root->data, encoded, root->length) == 0;
    OPENSSL_free(encoded);
    return found;
}

}  // namespace Velna
