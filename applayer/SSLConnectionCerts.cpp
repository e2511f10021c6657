#include "applayer/SSLConnectionCerts.h"

#include "applayer/SmartCard.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>

namespace Velna {

namespace {

std::string SubjectOf(X509* x509) {
    char text[256] = {0};
    X509_NAME_oneline(X509_get_subject_name(x509), text, sizeof text);
    return text;
}

bool Issued(X509* issuer, X509* subject) { return X509_check_issued(issuer, subject) == X509_V_OK; }

}  // namespace

// The card object's PKCS#15 certificate records and files; the card's certificate store will take
// this over once it exists.
CardTlsCertificates cardTlsCertificates(APL_SmartCard& card) {
    CardTlsCertificates result;
    std::vector<CardTlsCertificate> authorities;
    const unsigned long count = card.certificateCount();
    for (unsigned long i = 0; i < count; i++) {
        const tCert record = card.getP15Cert(i);
        CByteArray der;
        if (card.readFile(record.csPath.c_str(), der) == 0)
            continue;
        // Certificate files are padded after the DER; d2i stops at its end.
        const unsigned char* data = der.GetBytes();
        X509Ptr x509(d2i_X509(nullptr, &data, static_cast<long>(der.Size())));
        if (!x509) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::loadCertChain: Error parsing certificate #%lu. Details: %s",
                  i, ERR_error_string(ERR_get_error(), nullptr));
            ERR_clear_error();
            continue;
        }
        std::string label = record.csLabel.empty() ? SubjectOf(x509.get()) : record.csLabel;
        CardTlsCertificate certificate{std::move(x509), std::move(label)};
        if (record.ulID == APL_AUTH_KEY_ID && !result.authentication.x509)
            result.authentication = std::move(certificate);
        else
            authorities.push_back(std::move(certificate));
    }
    if (!result.authentication.x509)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);

    // Up the chain as far as the card's certificates reach, each at most once.
    X509* current = result.authentication.x509.get();
    while (!Issued(current, current)) {
        auto issuer = authorities.begin();
        while (issuer != authorities.end() && !Issued(issuer->x509.get(), current))
            ++issuer;
        if (issuer == authorities.end())
            break;
        result.issuers.push_back(std::move(*issuer));
        authorities.erase(issuer);
        current = result.issuers.back().x509.get();
    }
    return result;
}

}  // namespace Velna
