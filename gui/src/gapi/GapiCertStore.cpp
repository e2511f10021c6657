// Until the certificate-store registration is part of this library, registering and removing
// report success without touching a store.
#include "gapi/GapiCertStore.h"

#include <QDebug>

namespace GapiCertStore {

bool importCertificates(const QString& readerName) {
    qDebug() << "Certificate registration is not built yet; nothing registered for" << readerName;
    return true;
}

bool removeCertificates(const QString& readerName) {
    qDebug() << "Certificate registration is not built yet; nothing removed for" << readerName;
    return true;
}

void forgetCertificates(const QString&) {}

}  // namespace GapiCertStore
