// The card's certificates: the chains of the authentication and the signature certificate up to
// their root, each certificate with its validity status, and the status of one certificate; the
// settings flags of the certificates' registration.
#include "gapi/GAPI.h"
#include "gapi/ProxyOfRequests.h"
#include "gapi/SdkText.h"
#include "settings/GUISettings.h"

#include "eidlib.h"

#include <QDebug>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <memory>

using namespace Velna;
using gapitext::Utf8;

namespace {

// One walk up a chain. Once a status query could not reach its service (connection problem) or
// failed, the certificates above get the same status without asking again.
class ChainWalk {
public:
    ChainWalk(QVariantMap& tree, bool& incomplete) : m_tree(tree), m_incomplete(incomplete) {}

    // Climbs from the start certificate through its issuers to a root, with one entry per step
    // under a key made from the distance to the start. With the root two steps up, a walk into an
    // empty tree writes level0, level1 and level2 and sets levelCount to 3. A second walk of that
    // length finds level0 and level1 taken, writes levelB0 and levelB1, and puts its root over
    // level2.
    void walk(QUARN_Certificate& start) {
        QUARN_Certificate* cert = &start;
        for (;;) {
            const QVariantMap entry = entryOf(*cert);
            const QString levelKey = "level" + QString::number(m_distance);
            if (cert->isRoot()) {
                m_tree[levelKey] = entry;
                m_tree["levelCount"] = m_distance + 1;
                QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Certificate chain completed! levelCount : %d",
                          m_distance + 1);
                return;
            }
            m_tree[m_tree.contains(levelKey) ? "levelB" + QString::number(m_distance) : levelKey] = entry;
            m_distance++;
            try {
                cert = &cert->getIssuer();
            } catch (const QUARN_ExCertNoIssuer&) {
                // Both walks set the same flag of the caller, so one chain that breaks off is
                // enough for fillCertificateList to drop the whole tree.
                m_incomplete = true;
                return;
            }
        }
    }

private:
    QVariantMap entryOf(QUARN_Certificate& cert) {
        if (m_status != QUARN_CERTIF_STATUS_CONNECT && m_status != QUARN_CERTIF_STATUS_ERROR)
            m_status = cert.getStatus();
        QVariantMap entry;
        entry["OwnerName"] = Utf8(cert.getOwnerName());
        entry["LabelName"] = Utf8(cert.getLabel());
        entry["IssuerName"] = Utf8(cert.getIssuerName());
        entry["ValidityBegin"] = Utf8(cert.getValidityBegin());
        entry["ValidityEnd"] = Utf8(cert.getValidityEnd());
        entry["KeyLength"] = QString::number(cert.getKeyLength());
        entry["Status"] = static_cast<int>(m_status);
        return entry;
    }

    QVariantMap& m_tree;
    bool& m_incomplete;
    int m_distance = 0;
    // Carries the latest status from one entryOf call to the next. If the start certificate gets
    // QUARN_CERTIF_STATUS_CONNECT, its issuers are entered with that value and their getStatus is
    // not called.
    int m_status = QUARN_CERTIF_STATUS_UNKNOWN;
};

// The address that the status of the card's certificate is asked at: its OCSP responder, else the
// first address of its CRL; empty when it names neither.
std::string StatusAddress(QUARN_Certificate& cert) {
    const QUARN_ByteArray& der = cert.getCertData();
    const unsigned char* bytes = der.GetBytes();
    // d2i_X509 moves the pointer it is given past the parsed data, so it gets the address of the
    // local copy.
    const std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &bytes, static_cast<long>(der.Size())),
                                                           X509_free);
    std::string address;
    if (!x509) {
        // A failed parse leaves entries in this thread's OpenSSL error queue, where a later check
        // could take them for its own call's errors.
        ERR_clear_error();
        return address;
    }
    const std::unique_ptr<STACK_OF(OPENSSL_STRING), decltype(&X509_email_free)> responders(X509_get1_ocsp(x509.get()),
                                                                                           X509_email_free);
    // Without a responder the stack is null, its count is -1 and address stays empty. A found
    // string is copied, since X509_email_free releases the strings along with the stack.
    if (sk_OPENSSL_STRING_num(responders.get()) > 0)
        address = sk_OPENSSL_STRING_value(responders.get(), 0);
    const std::unique_ptr<CRL_DIST_POINTS, decltype(&CRL_DIST_POINTS_free)> points(
        static_cast<CRL_DIST_POINTS*>(X509_get_ext_d2i(x509.get(), NID_crl_distribution_points, nullptr, nullptr)),
        CRL_DIST_POINTS_free);
    // The test on address skips the CRL search when a responder was found and ends both loops at
    // the first URI that is not empty. A null list counts as -1, so the loop body does not run.
    for (int i = 0; address.empty() && i < sk_DIST_POINT_num(points.get()); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points.get(), i);
        // The name is a union: type 0 means that fullname is set, otherwise it holds a relative
        // name and fullname must not be read.
        if (point->distpoint == nullptr || point->distpoint->type != 0)
            continue;
        for (int j = 0; address.empty() && j < sk_GENERAL_NAME_num(point->distpoint->name.fullname); ++j) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(point->distpoint->name.fullname, j);
            // The length is passed along because an ASN.1 string need not end in a zero byte.
            if (name->type == GEN_URI)
                address.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.uniformResourceIdentifier)),
                               static_cast<size_t>(ASN1_STRING_length(name->d.uniformResourceIdentifier)));
        }
    }
    ERR_clear_error();
    return address;
}

bool AnyUnreached(const QVariantMap& tree) {
    for (const QVariant& entry : tree) {
        // The type check passes over levelCount, which sits in the same map as a plain number.
        if (entry.type() == QVariant::Map && entry.toMap()["Status"].toInt() == QUARN_CERTIF_STATUS_CONNECT)
            return true;
    }
    return false;
}

}  // namespace

void GAPI::startfillCertificateList() {
    runTask([this] { fillCertificateList(); });
}

void GAPI::startGetCertStatus(int certType) {
    runTask([this, certType] { doGetCertStatus(certType); });
}

void GAPI::fillCertificateList() {
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance fillCertificateList");
    withCardErrors([this] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        QVariantMap tree;
        bool incomplete = false;
        QUARN_Certificates& certificates = card->getCertificates();
        // Each chain walks from distance 0 with nothing carried.
        ChainWalk(tree, incomplete).walk(certificates.getCert(QUARN_Certificate::CITIZEN_AUTH));
        ChainWalk(tree, incomplete).walk(certificates.getCert(QUARN_Certificate::CITIZEN_SIGN));
        if (incomplete) {
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Certificate chain couldn't be completed!");
            qDebug() << "Certificate chain couldn't be completed!";
            emit signalCertificatesFail();
            return;
        }
        // The proxy that the status requests took, named for the page when a service was not reached.
        if (AnyUnreached(tree))
            tree.insert(
                gapi_proxy::ProxyOfRequestsTo(StatusAddress(certificates.getCert(QUARN_Certificate::CITIZEN_AUTH))));
        emit signalCertificatesChanged(tree);
    });
}

// The certType is handed back with the status, so that a receiver can match the answer to its
// question.
void GAPI::doGetCertStatus(int certType) {
    qDebug() << "C++: Gettting Cert Status certType: " << certType;
    withCardErrors([this, certType] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        const int status = card->getCertificates().getCert(static_cast<unsigned long>(certType)).getStatus();
        qDebug() << "CertStatus: " << status;
        emit signalCertStatusChanged(status, certType);
    });
}

void GAPI::setRegCertValue(bool bRegCert) { m_settings->setRegCert(bRegCert); }

void GAPI::setRemoveCertValue(bool bRemoveCert) { m_settings->setRemoveCert(bRemoveCert); }

// True needs automatic card reading as well as the stored flag: with the flag set and automatic
// reading off, the answer is false although setRegCertValue stored true.
bool GAPI::getRegCertValue() { return m_settings->getAutoCardReading() && m_settings->getRegCert(); }

bool GAPI::getRemoveCertValue() { return m_settings->getAutoCardReading() && m_settings->getRemoveCert(); }
