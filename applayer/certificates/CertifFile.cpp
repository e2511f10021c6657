/*
 * Reduces the bytes of a certificate file to exactly one DER object and computes the unique id
 * from that trimmed form.
 */
#include "applayer/certificates/CertifFile.h"

#include "applayer/certificates/CryptoFwk.h"
#include "common/MWException.h"

#include <openssl/x509.h>

namespace Velna {

APL_CardFile_Certificate::APL_CardFile_Certificate(APL_Card* card, const char* csPath, const CByteArray* data)
    : APL_CardFile(card, csPath, data) {}

APL_CardFile_Certificate::~APL_CardFile_Certificate() = default;

void APL_CardFile_Certificate::readFromCard() {
    APL_CardFile::readFromCard();
    // Freshly read bytes carry their padding again, so they must be parsed and trimmed anew.
    m_mapped = false;
}

bool APL_CardFile_Certificate::parseFields() {
    if (m_mapped)
        return true;
    const unsigned char* start = m_data.GetBytes();
    const unsigned char* end = start;
    X509Ptr certificate(m_data.Size() > 0 ? d2i_X509(nullptr, &end, static_cast<long>(m_data.Size())) : nullptr);
    if (!certificate)
        return false;
    // d2i_X509 has moved end just past the object: with 1200 bytes parsed out of 2048, the last
    // 848 are cut.
    const unsigned long length = static_cast<unsigned long>(end - start);
    m_data.Chop(m_data.Size() - length);
    m_mapped = true;
    return true;
}

unsigned long APL_CardFile_Certificate::getUniqueId() {
    CMutexGuard guard(&m_fileMutex);
    if (getStatus(false) != CARDFILESTATUS_OK)
        return 0;
    // 0 marks an id that is not computed yet.
    if (m_uniqueId == 0)
        m_uniqueId = static_cast<uint32_t>(m_cryptoFwk->GetCertUniqueID(m_data));
    return m_uniqueId;
}

}  // namespace Velna
