/*
 * Small helpers over NSS calls that decode certificates, compare them, and find, add or delete
 * them in a slot. NSS must be initialised before certificates are decoded or slots used, and the
 * slot stays the caller's.
 */
#include "certstore/NssObjects.h"

namespace fasko {

UniqueCertificate DecodeCertificate(const QByteArray& bytes, bool anyFormat) {
    if (bytes.isEmpty())
        return nullptr;
    if (anyFormat) {
        QByteArray copy = bytes;  // NSS takes a writable buffer
        return UniqueCertificate(CERT_DecodeCertFromPackage(copy.data(), copy.size()));
    }
    SECItem item{siBuffer, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
                 static_cast<unsigned int>(bytes.size())};
    // The last argument makes NSS copy the DER bytes, so the certificate outlives the caller's
    // array.
    return UniqueCertificate(CERT_NewTempCertificate(CERT_GetDefaultCertDB(), &item, nullptr, PR_FALSE, PR_TRUE));
}

QByteArray DerOf(const CERTCertificate* cert) {
    return QByteArray(reinterpret_cast<const char*>(cert->derCert.data), static_cast<int>(cert->derCert.len));
}

bool IsSelfSigned(const CERTCertificate* cert) {
    // Only the two names are compared; no signature is verified.
    return SECITEM_ItemsAreEqual(&cert->derIssuer, &cert->derSubject) == PR_TRUE;
}

unsigned char KeyUsageByte(const CERTCertificate* cert) {
    // Only the low byte is kept: 0x0106 gives 0x06.
    return cert->keyUsagePresent ? static_cast<unsigned char>(cert->keyUsage & 0xFF) : 0;
}

bool SameCertificate(const CERTCertificate* a, const CERTCertificate* b) {
    // A serial number is unique only within its issuer, so both are compared.
    return SECITEM_ItemsAreEqual(&a->derIssuer, &b->derIssuer) == PR_TRUE &&
           SECITEM_ItemsAreEqual(&a->serialNumber, &b->serialNumber) == PR_TRUE;
}

bool IsInSlot(PK11SlotInfo* slot, CERTCertificate* cert) {
    return PK11_FindCertInSlot(slot, cert, nullptr) != CK_INVALID_HANDLE;
}

bool AddWithoutTrust(PK11SlotInfo* slot, CERTCertificate* cert, const char* nickname) {
    return PK11_ImportCert(slot, cert, CK_INVALID_HANDLE, nickname, PR_FALSE) == SECSuccess;
}

bool DeleteFromSlot(PK11SlotInfo* slot, CERTCertificate* cert) {
    const CK_OBJECT_HANDLE object = PK11_FindCertInSlot(slot, cert, nullptr);
    // A missing object counts as deleted, so repeating a deletion succeeds.
    if (object == CK_INVALID_HANDLE)
        return true;
    return PK11_DestroyTokenObject(slot, object) == SECSuccess;
}

}  // namespace fasko
