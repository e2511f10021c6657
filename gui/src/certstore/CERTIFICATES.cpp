/*
 * Copies a card's certificates into the user's NSS database and takes the card's own ones out
 * again. An import opens one session, adds the folder's certificates and then the card's through
 * its slot, and registers the PKCS#11 module after that session has closed. Certificates newly
 * added from the card, and the card's own ones found already there, are written to RegistrationMap
 * under the reader name as DER bytes with a flag for own or CA. A removal works from that record
 * and needs no card. Certificates and lists sit in owning pointers that end before the session
 * does, because NSS cannot shut down while they are referenced.
 */
#include "certstore/CERTIFICATES.h"

#include "certstore/NssDatabase.h"
#include "certstore/NssObjects.h"
#include "certstore/RegistrationMap.h"
#include "settings/SettingStore.h"

#include "eidlib.h"

#include <QDebug>
#include <QDir>
#include <QFile>

using namespace Velna;
using namespace fasko;

namespace {

// The constructor taking a pointer and a length copies the bytes, so the result does not depend on
// the lifetime of data.
QByteArray BytesOf(const QUARN_ByteArray& data) {
    return QByteArray(reinterpret_cast<const char*>(data.GetBytes()), static_cast<int>(data.Size()));
}

// A certificate of another subject in the slot goes by the nickname. Certificates of a token other
// than NSS's internal one carry the token's name and a colon before theirs.
bool NicknameTaken(PK11SlotInfo* slot, const QByteArray& nickname, const SECItem& subject) {
    UniqueCertList inSlot(PK11_ListCertsInSlot(slot));
    // Without a list no clash can be shown, so the name counts as free.
    if (!inSlot)
        return false;
    const QByteArray tokenPrefix = QByteArray(PK11_GetTokenName(slot)) + ':';
    for (CERTCertListNode* node = CERT_LIST_HEAD(inSlot.get()); !CERT_LIST_END(node, inSlot.get());
         node = CERT_LIST_NEXT(node)) {
        QByteArray name = node->cert->nickname != nullptr ? QByteArray(node->cert->nickname) : QByteArray();
        // With a token named "Token", the nickname "Token:Owner" is compared as "Owner"; a
        // nickname without the prefix is compared unchanged.
        if (name.startsWith(tokenPrefix))
            name = name.mid(tokenPrefix.size());
        // The same nickname under the same subject is no clash, so a renewed certificate of one
        // subject can keep its name.
        if (name == nickname && SECITEM_ItemsAreEqual(&node->cert->derSubject, &subject) != PR_TRUE)
            return true;
    }
    return false;
}

// The owner's name; NSS keeps one subject per nickname, so the card's second certificate (another
// subject of the same owner) gets the name followed by " #2", as NSS names its own duplicates.
QByteArray FreeNickname(PK11SlotInfo* slot, const char* owner, CERTCertificate* cert) {
    // An empty result means no nickname; StoreUserCerts turns it into a null pointer for NSS.
    if (owner == nullptr || owner[0] == '\0')
        return QByteArray();
    QByteArray nickname = owner;
    // The suffix is put on the bare owner name each time, so a taken "Owner" leads to "Owner #2"
    // and then "Owner #3", not "Owner #2 #3".
    for (int n = 2; NicknameTaken(slot, nickname, cert->derSubject); n++)
        nickname = QByteArray(owner) + " #" + QByteArray::number(n);
    return nickname;
}

// The certificates folder's "*.der" files (DER or PEM), without any trust: never recorded, and
// they do not count toward the result. Self-signed roots are left out: a root is trusted by the
// user's own choice, never by this program.
void ImportCertificateFiles(PK11SlotInfo* slot) {
    const QString folder = ReadSettingText(QUARN_PARAM_GENERAL_CERTS_DIR);
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "ImportCertificates: Certificates dir: %s", folder.toUtf8().constData());
    // Symbolic links are left out, while files with a leading dot are included.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.der")},
                                                     QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Importing certificates Cert list = %s",
              names.join(',').toUtf8().constData());
    for (const QString& name : names) {
        QFile file(folder + '/' + name);
        UniqueCertificate cert;
        // A file that cannot be opened leaves cert null and takes the same path as an undecodable
        // one: it is logged and the loop goes on.
        if (file.open(QIODevice::ReadOnly))
            cert = DecodeCertificate(file.readAll(), true);
        if (!cert) {
            QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                      "ImportCertFromDisk: CERT_DecodeCertFromPackage returned error %08x (%s)",
                      static_cast<unsigned>(PORT_GetError()), name.toUtf8().constData());
            continue;
        }
        if (IsSelfSigned(cert.get()))
            continue;
        // CERT_MakeCANickname allocates the text, so it needs an owner that frees it with
        // PORT_Free.
        UniqueNssText nickname(CERT_MakeCANickname(cert.get()));
        if (AddWithoutTrust(slot, cert.get(), nickname.get()))
            qDebug() << "Added certificate to store." << name;
    }
}

// The card's certificates: its CA certificates as intermediates, its own certificates with the
// holder's name. True when at least one was added or found.
bool ImportCardCertificates(QUARN_ReaderContext& reader, const char* readerName, PK11SlotInfo* slot) {
    // Declared outside the try so that an exception part-way keeps what was reached: if the first
    // certificate was stored and reading the second throws, the result is still true.
    bool result = false;
    try {
        QUARN_EIDCard& card = reader.getEIDCard();
        QUARN_Certificates& certificates = card.getCertificates();
        const unsigned long count = certificates.countFromCard();
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Importing certificates Card.certificateCount = %ld",
                  static_cast<long>(count));
        for (unsigned long i = 0; i < count; i++) {
            QUARN_Certificate& certificate = certificates.getCertFromCard(i);
            const QByteArray der = BytesOf(certificate.getCertData());
            UniqueCertificate cert = DecodeCertificate(der, false);
            if (!cert || IsSelfSigned(cert.get()))
                continue;
            const unsigned char keyUsage = KeyUsageByte(cert.get());
            // The certificate signing bit separates CA certificates from the holder's own: 0x06 &
            // 0x04 is 0x04, a CA; 0x40 & 0x04 is 0, an own certificate. One without the extension
            // has 0 and is treated as an own certificate too.
            if ((keyUsage & 0x04) == 0) {
                // The call stands left of the || so that it runs for every own certificate; with
                // result first, a true value would skip storing the next one.
                result =
                    CERTIFICATES::StoreUserCerts(card, cert.get(), keyUsage, certificate, readerName, slot) || result;
                continue;
            }
            if (IsInSlot(slot, cert.get()))
                continue;
            UniqueNssText nickname(CERT_MakeCANickname(cert.get()));
            if (AddWithoutTrust(slot, cert.get(), nickname.get())) {
                // The false flag marks a CA certificate, which RemoveCertificates passes over.
                RegistrationMap::Instance().Record(readerName, {der, false});
                result = true;
            } else {
                QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not add the card's CA certificate (NSS error %d)",
                          PORT_GetError());
            }
        }
    } catch (const QUARN_Exception&) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Error importing certificates");
    }
    return result;
}

}  // namespace

bool CERTIFICATES::ImportCertificates(const QString& readerName) {
    // The temporary Latin-1 array lives until the end of the full expression, so the pointer stays
    // valid for the whole call.
    return ImportCertificates(readerName.toLatin1().constData());
}

bool CERTIFICATES::ImportCertificates(const char* readerName) {
    qDebug() << "ImportCertificates for reader" << readerName;
    if (readerName == nullptr || readerName[0] == '\0')
        return false;
    QUARN_ReaderContext& reader = QUARN_ReaderSet::instance().getReaderByName(readerName);
    if (!reader.isCardPresent())
        return false;

    bool result = false;
    {
        // The inner block ends the session before RegisterModule runs. That function takes the
        // same non-recursive lock and refuses to work while NSS is initialised, so calling it
        // inside the block would block on the lock.
        NssSession session;
        if (!session.Open())
            return false;
        ImportCertificateFiles(session.Slot());
        result = ImportCardCertificates(reader, readerName, session.Slot());
    }
    // NSS programs reach the keys of the certificates above on the card through the module.
    if (result)
        NssSession::RegisterModule(Pkcs11ModulePath());
    return result;
}

bool CERTIFICATES::StoreUserCerts(QUARN_EIDCard& /*card*/, CERTCertificate* cert, unsigned char /*keyUsage*/,
                                  QUARN_Certificate& certificate, const char* readerName, PK11SlotInfo* slot) {
    // An earlier card of the same holder: same subject, another certificate.
    UniqueCertList inSlot(PK11_ListCertsInSlot(slot));
    if (inSlot) {
        // The list holds its own references to the certificates, so deleting a token object does
        // not disturb the walk.
        for (CERTCertListNode* node = CERT_LIST_HEAD(inSlot.get()); !CERT_LIST_END(node, inSlot.get());
             node = CERT_LIST_NEXT(node)) {
            // Other subjects and this very certificate stay. With one subject and issuer, an entry
            // with serial 1 is deleted when the card brings serial 2, but an entry with serial 2
            // is kept.
            if (SECITEM_ItemsAreEqual(&node->cert->derSubject, &cert->derSubject) != PR_TRUE ||
                SameCertificate(node->cert, cert))
                continue;
            if (!DeleteFromSlot(slot, node->cert))
                QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                          "StoreUserCerts: Deleting former certificate: Error deleting former certificate");
        }
    }

    const QByteArray der = DerOf(cert);
    // A certificate already present is still recorded, so that a later removal for this reader
    // covers it.
    if (IsInSlot(slot, cert)) {
        RegistrationMap::Instance().Record(readerName, {der, true});
        return true;
    }
    const QByteArray nickname = FreeNickname(slot, certificate.getOwnerName(), cert);
    if (AddWithoutTrust(slot, cert, nickname.isEmpty() ? nullptr : nickname.constData()))
        RegistrationMap::Instance().Record(readerName, {der, true});
    else
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "StoreUserCerts: Could not add the certificate (NSS error %d)",
                  PORT_GetError());
    return true;
}

bool CERTIFICATES::RemoveCertificates(const QString& readerName) {
    return RemoveCertificates(readerName.toLatin1().constData());
}

bool CERTIFICATES::RemoveCertificates(const char* readerName) {
    if (readerName == nullptr || readerName[0] == '\0')
        return false;
    const QList<RegisteredCert> recorded = RegistrationMap::Instance().Recorded(readerName);
    // With nothing recorded there is nothing to delete, so the call succeeds without opening the
    // database.
    if (recorded.isEmpty())
        return true;
    {
        NssSession session;
        if (!session.Open())
            return false;
        for (const RegisteredCert& record : recorded) {
            if (!record.cardOwn)
                continue;  // CA certificates stay for the user's other programs
            // Decoding goes through NSS's default certificate database, so it has to happen while
            // the session is open.
            UniqueCertificate cert = DecodeCertificate(record.der, false);
            if (cert && !DeleteFromSlot(session.Slot(), cert.get()))
                QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                          "RemoveCertificates: Error deleting certificate (NSS error %d)", PORT_GetError());
        }
    }
    // The count covers the CA entries too, although the loop skipped them.
    RegistrationMap::Instance().Forget(readerName, recorded.size());
    return true;
}

void CERTIFICATES::ForgetCertificates(const QString& readerName) {
    ForgetCertificates(readerName.toLatin1().constData());
}

void CERTIFICATES::ForgetCertificates(const char* readerName) {
    // Only null is stopped here; unlike in a removal, an empty name is handed on.
    if (readerName != nullptr)
        RegistrationMap::Instance().ForgetAll(readerName);
}
