#pragma once
// Registration of the card's certificates where the user's other programs find them: the user's
// shared NSS database (NssDatabase.h). The card's own certificates go in with the owner's name as
// nickname, its CA certificates and the certificates folder's "*.der" files without any trust
// (intermediates, never trust anchors), and the project's PKCS#11 module is registered in the
// database so that NSS programs reach the card's keys through it.
//
// What was registered for a reader, or found already registered, is recorded per reader name, so
// that a removal deletes exactly the card's own certificates; CA certificates stay.
#include <QString>

namespace Velna {
class QUARN_EIDCard;
class QUARN_Certificate;
}  // namespace Velna
struct CERTCertificateStr;
struct PK11SlotInfoStr;

// The forms taking a QString hand its Latin-1 bytes on, the inverse of the QString::fromLatin1
// that callers make reader names with.
class CERTIFICATES {
public:
    // True when at least one of the card's certificates was added to the database or found there.
    static bool ImportCertificates(const QString& readerName);
    static bool ImportCertificates(const char* readerName);

    // One end-entity certificate of the card into the database's slot, after the clean-up of an
    // earlier card's certificates of the same holder (same subject, another serial number).
    static bool StoreUserCerts(Velna::QUARN_EIDCard& card, CERTCertificateStr* cert, unsigned char keyUsage,
                               Velna::QUARN_Certificate& certificate, const char* readerName, PK11SlotInfoStr* slot);

    // Deletes the card's certificates recorded for the reader from the database and forgets them;
    // false for an empty name or a database that cannot be opened (the record is then kept).
    static bool RemoveCertificates(const QString& readerName);
    static bool RemoveCertificates(const char* readerName);

    // Forgets what was recorded for the reader, deleting nothing.
    static void ForgetCertificates(const QString& readerName);
    static void ForgetCertificates(const char* readerName);
};
