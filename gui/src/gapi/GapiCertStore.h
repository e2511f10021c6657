// GAPI's way to the registration of the card's certificates in the user's certificate store.
#ifndef FASKO_GUI_GAPI_GAPICERTSTORE_H
#define FASKO_GUI_GAPI_GAPICERTSTORE_H

#include <QString>

namespace GapiCertStore {
bool importCertificates(const QString& readerName);
bool removeCertificates(const QString& readerName);
void forgetCertificates(const QString& readerName);
}  // namespace GapiCertStore

#endif
