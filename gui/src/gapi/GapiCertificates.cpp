// The certificates of the card. The chains and statuses are not built yet: they answer with the
// generic error of the error mapping (the SDK's "not supported" code). The registration switches
// work.
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

void GAPI::startfillCertificateList() {
    runTask([this] { fillCertificateList(); });
}

void GAPI::startGetCertStatus(int certType) {
    runTask([this, certType] { doGetCertStatus(certType); });
}

void GAPI::fillCertificateList() { reportNotAvailable("fillCertificateList"); }

void GAPI::doGetCertStatus(int) { reportNotAvailable("doGetCertStatus"); }

void GAPI::setRegCertValue(bool bRegCert) { m_settings->setRegCert(bRegCert); }

void GAPI::setRemoveCertValue(bool bRemoveCert) { m_settings->setRemoveCert(bRemoveCert); }

bool GAPI::getRegCertValue() { return m_settings->getAutoCardReading() && m_settings->getRegCert(); }

bool GAPI::getRemoveCertValue() { return m_settings->getAutoCardReading() && m_settings->getRemoveCert(); }
