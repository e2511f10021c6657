// The slots that forget the recorded certificate registrations.
#include "gapi/GAPI.h"
#include "certstore/CERTIFICATES.h"

#include "eidlib.h"

using namespace Velna;

void GAPI::forgetAllCertificates() {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    for (unsigned long i = 0; i < readers.readerCount(true); i++)
        // The reader set's name, not the reader context's: that would wait for a card call in
        // progress on the reader.
        CERTIFICATES::ForgetCertificates(QString::fromLatin1(readers.getReaderName(i)));
}

void GAPI::forgetCertificates(QString reader) { CERTIFICATES::ForgetCertificates(reader); }
