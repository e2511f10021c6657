#pragma once
// NSS objects held by std::unique_ptr with their free functions, and the few questions the
// registration asks of a certificate.
#include <QByteArray>

#include "certstore/NssHeaders.h"

#include <memory>

namespace fasko {

struct CertificateFree {
    void operator()(CERTCertificate* cert) const { CERT_DestroyCertificate(cert); }
};
struct CertListFree {
    void operator()(CERTCertList* list) const { CERT_DestroyCertList(list); }
};
struct PortFree {
    void operator()(char* text) const { PORT_Free(text); }
};
using UniqueCertificate = std::unique_ptr<CERTCertificate, CertificateFree>;
using UniqueCertList = std::unique_ptr<CERTCertList, CertListFree>;
using UniqueNssText = std::unique_ptr<char, PortFree>;

// A certificate from DER bytes (also PEM or a PKCS #7 package when anyFormat); null when they hold
// none.
UniqueCertificate DecodeCertificate(const QByteArray& bytes, bool anyFormat);
QByteArray DerOf(const CERTCertificate* cert);

bool IsSelfSigned(const CERTCertificate* cert);
// The first byte of the key usage extension (0 without one): 0x40 non-repudiation, 0x04
// certificate signing.
unsigned char KeyUsageByte(const CERTCertificate* cert);
// Same issuer and serial number.
bool SameCertificate(const CERTCertificate* a, const CERTCertificate* b);

// The certificate is in the database's slot.
bool IsInSlot(PK11SlotInfo* slot, CERTCertificate* cert);
// Adds the certificate to the slot under the nickname, with no trust of any kind.
bool AddWithoutTrust(PK11SlotInfo* slot, CERTCertificate* cert, const char* nickname);
// Deletes the certificate's object from the slot (no key, no other token); true when it is not
// there afterwards.
bool DeleteFromSlot(PK11SlotInfo* slot, CERTCertificate* cert);

}  // namespace fasko
