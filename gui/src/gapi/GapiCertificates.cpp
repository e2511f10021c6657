// The card's certificates: the chains of the authentication and the signature certificate up to
// their root, each certificate with its validity status, and the status of one certificate; the
// settings flags of the certificates' registration.
#include "gapi/GAPI.h"
#include "gapi/SdkText.h"
#include "settings/GUISettings.h"

#include "common/ProxyServer.h"

#include "eidlib.h"

#include <QDebug>

using namespace Velna;
using gapitext::Utf8;

namespace {

// One walk up a chain. Once a status query could not reach its service (connection problem) or
// failed, the certificates above get the same status without asking again.
class ChainWalk {
public:
    ChainWalk(QVariantMap& tree, bool& incomplete) : m_tree(tree), m_incomplete(incomplete) {}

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
    int m_status = QUARN_CERTIF_STATUS_UNKNOWN;
};

// The manual or system proxy that the status requests took (the settings as the middleware reads
// them, a PAC file's proxy aside: it depends on each address), named for the page when a status
// service could not be reached: "host:port", or the host alone with withoutPort set when its port
// is missing, as the middleware then sends no request at all. Nothing when no such proxy is set.
void NameTheProxy(QVariantMap& tree) {
    const std::string host = QUARN_Config(QUARN_PARAM_PROXY_HOST).getString();
    if (host.empty())
        return;
    const long port = QUARN_Config(QUARN_PARAM_PROXY_PORT).getLong();
    tree["proxy"] = Utf8(ProxyName(host, port).c_str());
    tree["proxyWithoutPort"] = !IsProxyPort(port);
}

bool AnyUnreached(const QVariantMap& tree) {
    for (const QVariant& entry : tree) {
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
        if (AnyUnreached(tree))
            NameTheProxy(tree);
        emit signalCertificatesChanged(tree);
    });
}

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

bool GAPI::getRegCertValue() { return m_settings->getAutoCardReading() && m_settings->getRegCert(); }

bool GAPI::getRemoveCertValue() { return m_settings->getAutoCardReading() && m_settings->getRemoveCert(); }
