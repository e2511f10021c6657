// APL_Certif: one certificate of a certificate store (Certifs.h). It holds its DER bytes through a
// certificate card file, its PKCS#15 description when the card listed it, its place in the chain
// (issuer link, root and test flags, set by the store's linking), the fields read from it, its XML,
// CSV and TLV forms and its validation status, which the certificate status cache gives.
//
// The root and test flags are unknown (all bits set) until the store first links the certificate;
// a certificate of the security object's caller-given CA list is never linked, so it is not a root,
// counts as test, and is its own issuer and root.
#ifndef JURN_APPLAYER_CERTIF_H
#define JURN_APPLAYER_CERTIF_H

#include "applayer/card/CardFile.h"
#include "applayer/certificates/CertifTypes.h"
#include "applayer/card/XMLDoc.h"
#include "cardlayer/P15Objects.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Velna {

class APL_CardFile_Certificate;
class APL_CertStatusCache;
class APL_Certifs;
class APL_Crl;
class APL_OcspResponse;
struct tCertifInfo;

// The index on card of a certificate that no card lists.
const unsigned long APL_CERTIF_NOT_ON_CARD = 0xFFFFFFFF;

class APL_Certif : public APL_Crypto {
public:
    // A certificate that the card lists: its own card file on the description's path, from card.
    APL_Certif(APL_Certifs* store, const tCert& cert, unsigned long ulIndex);
    // A certificate made from bytes, on a card file of its own; not from card.
    APL_Certif(APL_Certifs* store, const CByteArray& der, APL_CertifType type, bool hidden);
    // A certificate on one of the card object's certificate files (lent); from card.
    APL_Certif(APL_Certifs* store, APL_CardFile_Certificate* file, APL_CertifType type, unsigned long ulIndex);
    ~APL_Certif() override;

    // The type given or found earlier; else root for a self-signed root, else by the PKCS#15 id.
    APL_CertifType getType();
    bool isType(APL_CertifType type) { return getType() == type; }
    bool isAuthentication() { return isType(APL_CERTIF_TYPE_AUTHENTICATION); }
    bool isSignature() { return isType(APL_CERTIF_TYPE_SIGNATURE); }
    bool isCA() { return isType(APL_CERTIF_TYPE_CA); }
    bool isRoot() const { return m_root == 1; }
    // True unless the chain is known to end in the built-in root.
    bool isTest() const { return m_test != 0; }
    bool isHidden() const { return m_hidden; }
    bool isFromCard() const { return m_fromCard; }
    APL_Certifs* getCertificates() const { return m_store; }
    unsigned long getIndexOnCard() const { return m_index; }
    // The PKCS#15 id; 0 without description.
    unsigned long getID() const { return m_p15.ulID; }
    // The PKCS#15 label when there is one, else the owner name.
    const char* getLabel();

    // 0 when the bytes cannot be read or parsed.
    unsigned long getUniqueId();
    // The DER object (any padding of the card file left out).
    const CByteArray& getData();
    void getFormattedData(CByteArray& out);
    tCardFileStatus getFileStatus();

    // Itself when it is a root (or not linked yet), else its issuer; null when no held
    // certificate issued it.
    APL_Certif* getIssuer();
    // The end of the issuer links from here: a root, or a certificate without issuer.
    APL_Certif* getRoot();
    // The store's count of the certificates it issued (a root counts itself), kept unless forced.
    unsigned long countChildren(bool bForce = false);
    APL_Certif* getChildren(unsigned long ulIndex);
    // True when the chain ends in the built-in root.
    bool isFromQuarnValidChain();

    const char* getSerialNumber();
    const char* getOwnerName();
    const char* getIssuerName();
    const char* getValidityBegin();  // "%d/%m/%Y"
    const char* getValidityEnd();
    unsigned long getKeyLength();

    // Through the certificate status cache; the levels do not change the result.
    APL_CertifStatus getStatus();
    APL_CertifStatus getStatus(APL_ValidationLevel crlLevel, APL_ValidationLevel ocspLevel);
    APL_CertifStatus verifyCRL(bool bForceDownload = false);
    APL_CertifStatus verifyOCSP();

    // The CRL of the certificate's distribution point and its OCSP responder, made on first use;
    // null when the certificate names none. VELNA_ERR_CHECK when its bytes do not parse.
    APL_Crl* getCRL();
    APL_OcspResponse* getOcspResponse();
    // The DER of an OCSP answer about the certificate, asked for now; empty when none came.
    CByteArray getOCSPResponse();

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    CByteArray getTLV() override;

    const tCert& getP15Description() const { return m_p15; }
    bool hasP15Description() const { return m_hasP15; }

private:
    friend class APL_Certifs;  // links the chain and refreshes entries

    const tCertifInfo& info();

    const unsigned long m_index;
    const tCert m_p15;
    const bool m_hasP15;
    APL_CardFile_Certificate* m_cardFile;
    const bool m_ownsCardFile;
    APL_CertStatusCache* m_statusCache;
    std::atomic<bool> m_hidden;
    const bool m_fromCard;
    std::atomic<int> m_test{-1};  // 0 once the chain is known to end in the built-in root
    std::atomic<int> m_root{-1};  // 1 for a self-signed root, 0 otherwise
    std::atomic<APL_Certif*> m_issuer{nullptr};
    APL_Certifs* m_store;
    std::atomic<tCertifInfo*> m_info{nullptr};
    std::atomic<uint32_t> m_childrenCount{0xFFFFFFFF};
    std::atomic<APL_CertifType> m_type;
    std::mutex m_revocationMutex;  // the creation of the two below
    std::unique_ptr<APL_Crl> m_crl;
    std::unique_ptr<APL_OcspResponse> m_ocspResponse;
};

}  // namespace Velna

#endif
