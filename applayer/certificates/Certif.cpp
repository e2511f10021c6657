/*
 * Represents one certificate of a store, whether it was listed by the card, read from a card file
 * or supplied as DER bytes. The bytes come from the card file object, and the names, dates and key
 * length are parsed from them once, on first request. Issuer, root and child queries follow links
 * between certificates of the same store, while status queries go to the application layer's
 * status cache. The exports combine the label, status, bytes and PKCS#15 entry.
 */
#include "applayer/certificates/Certif.h"

#include "applayer/card/AppLayer.h"
#include "applayer/revocation/CertStatusCache.h"
#include "applayer/certificates/CertifExport.h"
#include "applayer/certificates/CertifFile.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/Crl.h"
#include "applayer/revocation/OcspResponse.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/card/SmartCard.h"
#include "common/Log.h"

#include <memory>

namespace Velna {

namespace {

// The PKCS#15 ids of the national card's certificates.
const unsigned long P15_ID_AUTHENTICATION = 0x45;
const unsigned long P15_ID_SIGNATURE = 0x46;
const unsigned long P15_ID_ROOT = 0x51;
const unsigned long P15_ID_CA = 0x52;

// Marks a child count that has not been asked for yet; zero cannot serve, as it is a real answer.
const uint32_t UNCOUNTED = 0xFFFFFFFF;

// Any code without a case of its own is reported as an error, never as valid.
APL_CertifStatus StatusOfCacheCode(int code) {
    switch (code) {
    case CSC_STATUS_VALID:
        return APL_CERTIF_STATUS_VALID;
    case CSC_STATUS_DATE:
        return APL_CERTIF_STATUS_EXPIRED;
    case CSC_STATUS_CONNECT:
        return APL_CERTIF_STATUS_CONNECT;
    case CSC_STATUS_REVOKED:
        return APL_CERTIF_STATUS_REVOKED;
    case CSC_STATUS_SUSPENDED:
        return APL_CERTIF_STATUS_SUSPENDED;
    default:
        return APL_CERTIF_STATUS_ERROR;
    }
}

APL_CertStatusCache* StatusCache() { return CAppLayer::instance().getCertStatusCache(); }

}  // namespace

// For a certificate that the card lists. The type stays unknown here and getType works it out
// later from the PKCS#15 id. The store is dereferenced for its card, so it must not be null.
APL_Certif::APL_Certif(APL_Certifs* store, const tCert& cert, unsigned long ulIndex)
    : m_index(ulIndex),
      m_p15(cert),
      m_hasP15(true),
      m_cardFile(new APL_CardFile_Certificate(store->getCard(), cert.csPath.c_str())),
      m_ownsCardFile(true),
      m_statusCache(StatusCache()),
      m_hidden(false),
      m_fromCard(true),
      m_store(store),
      m_type(APL_CERTIF_TYPE_UNKNOWN) {}

// For a certificate given as bytes: its file object gets no card and no path, only the DER data.
// The caller states the type, since there is no PKCS#15 entry to derive it from.
APL_Certif::APL_Certif(APL_Certifs* store, const CByteArray& der, APL_CertifType type, bool hidden)
    : m_index(APL_CERTIF_NOT_ON_CARD),
      m_p15(),
      m_hasP15(false),
      m_cardFile(new APL_CardFile_Certificate(nullptr, nullptr, &der)),
      m_ownsCardFile(true),
      m_statusCache(StatusCache()),
      m_hidden(hidden),
      m_fromCard(false),
      m_store(store),
      m_type(type) {}

// The file object is borrowed, not owned: the destructor leaves it alone, so it has to outlive
// this certificate.
APL_Certif::APL_Certif(APL_Certifs* store, APL_CardFile_Certificate* file, APL_CertifType type, unsigned long ulIndex)
    : m_index(ulIndex),
      m_p15(),
      m_hasP15(false),
      m_cardFile(file),
      m_ownsCardFile(false),
      m_statusCache(StatusCache()),
      m_hidden(false),
      m_fromCard(true),
      m_store(store),
      m_type(type) {}

APL_Certif::~APL_Certif() {
    if (m_ownsCardFile)
        delete m_cardFile;
    delete m_info.load();
}

APL_CertifType APL_Certif::getType() {
    const APL_CertifType known = m_type;
    if (known != APL_CERTIF_TYPE_UNKNOWN)
        return known;
    APL_CertifType found;
    // The root flag wins over the PKCS#15 id, so a flagged certificate is a root whatever its id.
    if (m_root == 1) {
        found = APL_CERTIF_TYPE_ROOT;
    } else {
        switch (m_p15.ulID) {
        case P15_ID_AUTHENTICATION:
            found = APL_CERTIF_TYPE_AUTHENTICATION;
            break;
        case P15_ID_SIGNATURE:
            found = APL_CERTIF_TYPE_SIGNATURE;
            break;
        case P15_ID_ROOT:
            found = APL_CERTIF_TYPE_ROOT;
            break;
        case P15_ID_CA:
            found = APL_CERTIF_TYPE_CA;
            break;
        default:
            // Returned without being stored, so the next call looks at the flag and the id again.
            return APL_CERTIF_TYPE_UNKNOWN;
        }
    }
    m_type = found;
    return found;
}

// Falling back to the owner name parses the certificate if that has not happened yet. Either
// pointer belongs to this object.
const char* APL_Certif::getLabel() { return m_p15.csLabel.empty() ? getOwnerName() : m_p15.csLabel.c_str(); }

unsigned long APL_Certif::getUniqueId() { return m_cardFile->getUniqueId(); }

const CByteArray& APL_Certif::getData() { return m_cardFile->getData(); }

// The card file keeps the DER object only, so nothing of the certificate is cut here (a signature
// may well end in a zero byte).
void APL_Certif::getFormattedData(CByteArray& out) { out = getData(); }

tCardFileStatus APL_Certif::getFileStatus() { return m_cardFile->getStatus(false); }

// A root is its own issuer, which is how getRoot recognises the end of a chain. Null means that no
// issuer has been linked.
APL_Certif* APL_Certif::getIssuer() { return m_root != 0 ? this : m_issuer.load(); }

// Never returns null: with no issuer linked it returns the certificate itself, and in a broken
// chain the last one reached, which need not be a root.
APL_Certif* APL_Certif::getRoot() {
    // Cross-certified CAs can make the links a loop: no walk is longer than the store.
    APL_Certif* cert = this;
    // If A and B name each other as issuer in a store of four, the walk from A goes B, A, B, A and
    // stops there.
    for (unsigned long steps = m_store->countAll(); steps > 0; steps--) {
        APL_Certif* issuer = cert->getIssuer();
        if (issuer == nullptr || issuer == cert)
            break;
        cert = issuer;
    }
    return cert;
}

// The count is kept after the first call, so certificates added to the store later show up only
// when bForce asks for a recount.
unsigned long APL_Certif::countChildren(bool bForce) {
    uint32_t count = m_childrenCount;
    if (bForce || count == UNCOUNTED) {
        count = static_cast<uint32_t>(m_store->countChildren(this));
        m_childrenCount = count;
    }
    return count;
}

APL_Certif* APL_Certif::getChildren(unsigned long ulIndex) { return m_store->getChildren(this, ulIndex); }

bool APL_Certif::isFromQuarnValidChain() {
    APL_Certif* issuer = getIssuer();
    APL_Certif* end = (isRoot() || issuer == nullptr) ? this : issuer->getRoot();
    // Only the m_test flag of the certificate that ends the chain decides. Dates and revocation
    // play no part in this answer.
    return end->m_test == 0;
}

const tCertifInfo& APL_Certif::info() {
    if (tCertifInfo* known = m_info)
        return *known;
    CMutexGuard guard(&m_docMutex);
    // Looked at again under the mutex, so that two threads arriving together parse the certificate
    // once.
    if (tCertifInfo* known = m_info)
        return *known;
    std::unique_ptr<tCertifInfo> read(new tCertifInfo);
    m_cryptoFwk->GetCertInfo(getData(), *read);
    // Set only after parsing has finished. If parsing throws, m_info stays null and the next call
    // tries again. Once set it is not replaced before the destructor, so the references and text
    // pointers handed out last as long as the certificate.
    m_info = read.release();
    return *m_info;
}

const char* APL_Certif::getSerialNumber() { return info().serialNumber.c_str(); }

const char* APL_Certif::getOwnerName() { return info().ownerName.c_str(); }

const char* APL_Certif::getIssuerName() { return info().issuerName.c_str(); }

const char* APL_Certif::getValidityBegin() { return info().validityBegin.c_str(); }

const char* APL_Certif::getValidityEnd() { return info().validityEnd.c_str(); }

unsigned long APL_Certif::getKeyLength() { return info().keyLength; }

APL_CertifStatus APL_Certif::getStatus() {
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "APL_Certif::getStatus for certificate. Certificate Label: %s", getLabel());
    return getStatus(APL_VALIDATION_LEVEL_NONE, APL_VALIDATION_LEVEL_MANDATORY);
}

// The levels are unnamed and do not affect the result: the cache answers from the unique id and
// the store. The getStatus without arguments, verifyCRL and verifyOCSP all end here and differ
// only in the levels they pass.
APL_CertifStatus APL_Certif::getStatus(APL_ValidationLevel, APL_ValidationLevel) {
    return StatusOfCacheCode(m_statusCache->getCertStatus(getUniqueId(), m_store));
}

APL_CertifStatus APL_Certif::verifyCRL(bool) {
    return getStatus(APL_VALIDATION_LEVEL_MANDATORY, APL_VALIDATION_LEVEL_NONE);
}

APL_CertifStatus APL_Certif::verifyOCSP() {
    return getStatus(APL_VALIDATION_LEVEL_NONE, APL_VALIDATION_LEVEL_MANDATORY);
}

CByteArray APL_Certif::getXML(bool bNoHeader) {
    // The status is asked for at each rendering and not kept here, so two exports of one
    // certificate can differ in it.
    const tCertifExport cert{getLabel(), getStatus(), getData(), m_p15};
    return CByteArray((bNoHeader ? "" : XML_DECLARATION) + certifXML(cert), false);
}

CByteArray APL_Certif::getCSV() {
    const tCertifExport cert{getLabel(), getStatus(), getData(), m_p15};
    return CByteArray(certifCSV(cert), false);
}

// Takes only the bytes and the PKCS#15 entry, so unlike the XML and CSV forms it makes no status
// query.
CByteArray APL_Certif::getTLV() { return certifTLV(getData(), m_p15); }

}  // namespace Velna
