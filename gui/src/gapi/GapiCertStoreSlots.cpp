// The slots that forget the recorded certificate registrations.
#include "gapi/GAPI.h"
#include "gapi/GapiCertStore.h"

#include "eidlib.h"

using namespace Velna;

void GAPI::forgetAllCertificates() {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    for (unsigned long i = 0; i < readers.readerCount(true); i++)
        GapiCertStore::forgetCertificates(QString::fromLatin1(readers.getReaderByNum(i).getName()));
}

void GAPI::forgetCertificates(QString reader) { GapiCertStore::forgetCertificates(reader); }
