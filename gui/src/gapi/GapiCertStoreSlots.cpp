// The slots that forget the recorded certificate registrations.
#include "gapi/GAPI.h"
#include "gapi/GapiCertStore.h"

#include "eidlib.h"

using namespace Velna;

void GAPI::forgetAllCertificates() {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    for (unsigned long i = 0; i < readers.readerCount(true); i++)
        // The reader set's name, not the reader context's: that would wait for a card call in
        // progress on the reader.
        GapiCertStore::forgetCertificates(QString::fromLatin1(readers.getReaderName(i)));
}

void GAPI::forgetCertificates(QString reader) { GapiCertStore::forgetCertificates(reader); }
