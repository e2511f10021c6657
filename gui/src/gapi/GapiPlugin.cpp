// The identity service plug-in. Not built yet: the plug-in counts as not loaded, certificate
// activation fails with PluginFailed and the attribute query ends without a result signal, as they
// do when the plug-in file is missing.
#include "gapi/GAPI.h"

#include <QDebug>

void GAPI::loadPlugin() {
    qDebug() << "GAPI::loadPlugin()";
    m_pluginLoaded = false;
    emit signalPluginNotLoadedError();
}

bool GAPI::isPluginLoaded() { return m_pluginLoaded; }

void GAPI::startActivateCertificate(int certType) {
    runTask([this, certType] { activateCertificate(certType); });
}

void GAPI::getHOXANAttributes() {
    runTask([this] { doGetHOXANAttributes(); });
}

void GAPI::activateCertificate(int certType) {
    emit signalCertActivationFail(certType == 0 || certType == 1 ? PluginFailed : SelectedWrongCert);
}

void GAPI::doGetHOXANAttributes() { qDebug() << "C++: GAPI::doGetHOXANAttributes: no plug-in"; }
