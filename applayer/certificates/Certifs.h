// APL_Certifs: a certificate store. It holds the card's certificates (as the card's PKCS#15 data
// lists them, or as the card object finds them in its certificate files) and the CA certificates
// of the certificates directory, each once under its unique id; it links every certificate to its
// issuer, marks the roots and the chains that do not end in the built-in root, and answers look-ups
// by position (the order in which ids were first added), type, unique id and issuer. Beside them
// it keeps the security object's CA list: the CA certificates against which the card's security
// object and OCSP answers are checked.
//
// The card object makes its store once (APL_SmartCard::getCertificates) and owns it; a store
// without card holds the certificates directory only. The store owns every certificate it hands
// out, also one that an entry of the same id replaced and a card certificate whose id another
// entry already holds: references stay valid as long as the store.
//
// The store mutex guards adding, the map, the order and the linking; look-ups take no lock (the
// callers serialise their use of one card).
#ifndef JURN_APPLAYER_CERTIFS_H
#define JURN_APPLAYER_CERTIFS_H

#include "applayer/certificates/CertifTypes.h"
#include "applayer/card/XMLDoc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velna {

class APL_CardFile_Certificate;
class APL_Certif;
class APL_SmartCard;

class APL_Certifs : public APL_Crypto {
public:
    // A store without card: the certificates directory.
    APL_Certifs();
    // A store bound to the card; the card object fills it (APL_SmartCard::getCertificates).
    explicit APL_Certifs(APL_SmartCard* card);
    ~APL_Certifs() override;

    // The certificates directory setting (the test one in test mode); VELNA_ERR_CHECK without
    // cryptographic framework.
    void init(APL_SmartCard* card);
    // Adds every "*.der" file of the certificates directory and its sub-folders as a root; a file
    // that cannot be read or holds no certificate is logged and skipped.
    void loadCertificatesDirectory();
    // Adds the built-in root certificate when it issued a held certificate whose issuer the store
    // lacks (the card does not list its root, and the folder is empty or lacks it).
    void addBuiltinRootWhereChainsEnd();
    const std::string& getCertificatesDirectory() const { return m_certsDir; }

    // A certificate from bytes (VELNA_ERR_CHECK when they hold none), held under its unique id: an
    // entry with the same id is replaced (the replaced object stays valid), unless it is the card's
    // own, which is then returned unchanged. Relinks the chains.
    APL_Certif* addCert(const CByteArray& der, APL_CertifType type, bool hidden);
    // One of the card object's certificate files, which must load with status OK (else
    // VELNA_ERR_CHECK). An id already held refreshes that entry: shown, typed if it had no type,
    // moved to the end of the order.
    APL_Certif* addCert(APL_CardFile_Certificate* file, APL_CertifType type, unsigned long ulIndex);
    // The card's certificate at that index, made on first request: VELNA_ERR_BAD_USAGE without
    // card, VELNA_ERR_PARAM_RANGE for an index not below the card's count, VELNA_ERR_CHECK when
    // the card's file holds no certificate. When another entry holds its id (the same certificate
    // from the certificates directory), the card's certificate is kept aside and not held.
    APL_Certif* getCertFromCard(unsigned long ulIndex);
    // Sets every held certificate's issuer link, root flag and test flag.
    void linkChains();

    // The card's certificate count, 0 without card.
    unsigned long countFromCard();
    unsigned long countAll();
    // By position; VELNA_ERR_PARAM_RANGE beyond the end.
    APL_Certif* getCert(unsigned long ulPosition);
    // VELNA_ERR_CHECK for an id that no entry holds.
    APL_Certif* getCertUniqueId(unsigned long ulUniqueId);
    // Held certificates of the type, hidden ones included.
    unsigned long countCert(APL_CertifType type);
    unsigned long countRoot() { return countCert(APL_CERTIF_TYPE_ROOT); }
    unsigned long countCA() { return countCert(APL_CERTIF_TYPE_CA); }
    unsigned long countAuthentication() { return countCert(APL_CERTIF_TYPE_AUTHENTICATION); }
    unsigned long countSignature() { return countCert(APL_CERTIF_TYPE_SIGNATURE); }
    // Root: the issuer of the card's CA certificate (VELNA_ERR_CERT_NOROOT when none is held).
    // Other types: with index 0xFFFFFFFF the first one from the card, else the index-th one;
    // VELNA_ERR_PARAM_RANGE when there is none.
    APL_Certif* getCert(APL_CertifType type, unsigned long ulIndex = 0xFFFFFFFF);
    APL_Certif* getAuthentication(unsigned long ulIndex = 0);
    APL_Certif* getSignature(unsigned long ulIndex = 0);
    APL_Certif* getSubCA();
    // The issuer of the card's CA certificate; VELNA_ERR_CERT_NOROOT when there is none.
    APL_Certif* getRoot(unsigned long ulIndex = 0);

    // The held, shown certificates whose issuer is the parent (a root is its own child).
    unsigned long countChildren(const APL_Certif* parent);
    APL_Certif* getChildren(const APL_Certif* parent, unsigned long ulIndex);
    // The first held certificate, in ascending unique id, whose subject is the certificate's issuer
    // and whose key verifies its signature; null when none. VELNA_ERR_CHECK for unparsable DER.
    APL_Certif* findIssuer(APL_Certif* cert);
    // The first held certificate, in ascending unique id, that issued and signed the CRL.
    APL_Certif* findCrlIssuer(const CByteArray& crl);

    // The security object's CA list. initSODCAs appends every held certificate that is not from
    // the card and marks the list as the initial one; clearSODCAs empties it; the first
    // addToSODCAs after initSODCAs replaces the initial list, later ones add to it.
    void initSODCAs();
    void clearSODCAs();
    void addToSODCAs(const CByteArray& der);
    const std::vector<APL_Certif*>& getSODCAs() const { return m_sodCAs; }
    // The DER bytes of the list's certificates, in order.
    std::vector<CByteArray> getSODCACertificates();

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    CByteArray getTLV() override;

    APL_SmartCard* getCard() const { return m_card; }

private:
    static void foundCertificate(const char* subDirectory, const char* fileName, void* store);
    // Holds the certificate under the id (the caller holds the store mutex).
    void hold(unsigned long ulUniqueId, APL_Certif* cert);
    // The held certificate with that index on card, or null.
    APL_Certif* heldFromCard(unsigned long ulIndex);

    APL_SmartCard* m_card = nullptr;  // lent; null for a store without card
    bool m_initialSODCAs = false;
    std::vector<APL_Certif*> m_sodCAs;
    std::map<unsigned long, APL_Certif*> m_certifs;  // by unique id
    std::vector<unsigned long> m_order;              // unique ids, each once, in the order first added
    std::string m_extension = "der";
    std::string m_certsDir;
    // Everything made here, held or not, freed with the store.
    std::vector<std::unique_ptr<APL_Certif>> m_owned;
    // Card certificates whose id another entry holds, by index on card.
    std::map<unsigned long, APL_Certif*> m_asideFromCard;
};

}  // namespace Velna

#endif
