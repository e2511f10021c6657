/*
 * Collects certificates from the card and from a directory, works out who issued whom by name and
 * signature, and serves look-ups, the CA list and the exports from the result. m_owned keeps each
 * object made here alive, m_certifs finds the held ones by unique id, and m_order gives their
 * positions. Adding through addCert relinks the chains when the set of held certificates changes,
 * while getCertFromCard leaves the linking to a later linkChains. addBuiltinRootWhereChainsEnd
 * reads the issuer links, so it belongs after the linking.
 */
#include "applayer/certificates/Certifs.h"

#include "applayer/certificates/BuiltinRoot.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/CertifFile.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/card/SmartCard.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace Velna {

namespace {

// The tag under which the store's TLV export carries its records.
const unsigned char CERTIFS_TLV_TAG = 12;

// Equals the default index of getCert by type in the header, so a call without index also takes
// the first one from the card.
const unsigned long FIRST_FROM_CARD = 0xFFFFFFFF;

// The held certificates, parsed, in ascending unique id.
using ParsedCertifs = std::vector<std::pair<APL_Certif*, X509Ptr>>;

// The X509 objects live as long as the returned vector, so the raw pointers taken from it must not
// outlast it. One entry that does not parse makes the whole call throw.
ParsedCertifs ParseAll(const std::map<unsigned long, APL_Certif*>& certifs) {
    ParsedCertifs parsed;
    for (const auto& entry : certifs)
        parsed.emplace_back(entry.second, APL_CryptoFwk::ParseCertificate(entry.second->getData()));
    return parsed;
}

// True when the candidate's subject is the certificate's issuer and its key verifies the
// certificate. A candidate whose key the library cannot use issued nothing.
bool Issued(APL_CryptoFwk& fwk, X509* candidate, X509* cert) {
    // Names are compared first because that is cheap. The signature still has to decide, since two
    // CA certificates can share a subject and differ in their key.
    if (X509_NAME_cmp(X509_get_subject_name(candidate), X509_get_issuer_name(cert)) != 0)
        return false;
    if (X509_get0_pubkey(candidate) == nullptr)
        return false;
    return fwk.VerifyCertSignature(cert, candidate);
}

// The candidates come in ascending unique id, so when two of them fit, the lower id wins whatever
// the order in which they were added.
APL_Certif* IssuerAmong(APL_CryptoFwk& fwk, const ParsedCertifs& candidates, X509* cert) {
    for (const auto& [candidate, x509] : candidates)
        if (Issued(fwk, x509.get(), cert))
            return candidate;
    return nullptr;
}

// The whole file when it is a regular file that can be read.
bool ReadCertificateFile(const std::string& path, CByteArray& bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a FIFO. The
    // type is then checked on the open descriptor, so the file checked is the file read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.ClearContents();
    unsigned char buffer[4096];
    while (read) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        // A failed read makes the result false; bytes may then hold the part read so far, which
        // the caller must not use.
        if (got < 0)
            read = false;
        else
            bytes.Append(buffer, static_cast<unsigned long>(got));
    }
    close(fd);
    return read;
}

}  // namespace

APL_Certifs::APL_Certifs() {
    // init must come first: it sets the directory that the walk reads and checks the framework
    // that addCert uses.
    init(nullptr);
    loadCertificatesDirectory();
}

APL_Certifs::APL_Certifs(APL_SmartCard* card) { init(card); }

APL_Certifs::~APL_Certifs() = default;

void APL_Certifs::init(APL_SmartCard* card) {
    APL_Config dir(CConfig::isTestModeEnabled() ? CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST
                                                : CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR);
    m_certsDir = dir.getString();
    // The other methods use m_cryptoFwk without a check of their own and rely on this one.
    if (m_cryptoFwk == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    m_card = card;
    m_extension = "der";
}

void APL_Certifs::loadCertificatesDirectory() {
    // The callback is static, so the store itself travels along as its context.
    bool stop = false;
    walkDirectory(m_certsDir.c_str(), "", m_extension.c_str(), stop, &APL_Certifs::foundCertificate, this);
}

void APL_Certifs::addBuiltinRootWhereChainsEnd() {
    // The table ends with an entry whose data is null.
    for (const tBuiltinCertificate* root = builtinRootCertificates; root->data != nullptr; ++root) {
        const CByteArray der(root->data, root->length);
        try {
            if (m_certifs.count(m_cryptoFwk->GetCertUniqueID(der)) != 0)
                continue;
            const X509Ptr rootX509 = APL_CryptoFwk::ParseCertificate(der);
            bool issuesAnUnrootedCertificate = false;
            {
                // A certificate that was never linked also has a null issuer here, so linkChains
                // must have run for the test to mean that the store lacks the issuer.
                CMutexGuard guard(&m_docMutex);
                for (const auto& [cert, x509] : ParseAll(m_certifs))
                    if (cert->m_issuer == nullptr && cert->m_root != 1 &&
                        Issued(*m_cryptoFwk, rootX509.get(), x509.get()))
                        issuesAnUnrootedCertificate = true;
            }
            // addCert relinks the chains, so the next built-in certificate is tested against the
            // links that this one completed.
            if (issuesAnUnrootedCertificate)
                addCert(der, APL_CERTIF_TYPE_ROOT, false);
        } catch (CMWException& e) {
            // An unusable entry is logged and the loop goes on with the next one.
            MWLOG(LEV_ERROR, MOD_APPLAYER, "APL_Certifs: the built-in root certificate is unusable (0x%x)",
                  static_cast<unsigned>(e.GetError()));
        }
    }
}

void APL_Certifs::foundCertificate(const char* subDirectory, const char* fileName, void* context) {
    APL_Certifs* store = static_cast<APL_Certifs*>(context);
    // A file x.der in sub-folder a gives directory/a/x.der; at the top level the empty sub-folder
    // adds no second slash.
    std::string path = store->m_certsDir + "/" + subDirectory;
    if (*subDirectory != '\0')
        path += "/";
    path += fileName;
    CByteArray bytes;
    if (!ReadCertificateFile(path, bytes)) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, L"APL_Certifs::foundCertificate: problem with file %ls ",
              utilStringWiden(path).c_str());
        return;
    }
    // One bad file costs its own certificate, never the store.
    try {
        store->addCert(bytes, APL_CERTIF_TYPE_ROOT, false);
    } catch (CMWException& e) {
        MWLOG(LEV_WARNING, MOD_APPLAYER, L"APL_Certifs::foundCertificate: no certificate in file %ls, skipped (0x%x)",
              utilStringWiden(path).c_str(), static_cast<unsigned>(e.GetError()));
    }
}

// Keeps m_certifs and m_order on the same set of ids. A replaced entry keeps its position, because
// its id is already in the order.
void APL_Certifs::hold(unsigned long ulUniqueId, APL_Certif* cert) {
    m_certifs[ulUniqueId] = cert;
    if (std::find(m_order.begin(), m_order.end(), ulUniqueId) == m_order.end())
        m_order.push_back(ulUniqueId);
}

APL_Certif* APL_Certifs::addCert(const CByteArray& der, APL_CertifType type, bool hidden) {
    // Computed before anything changes, so bytes that hold no certificate throw and leave the
    // store as it was.
    const unsigned long id = m_cryptoFwk->GetCertUniqueID(der);
    CMutexGuard guard(&m_docMutex);
    // A copy of one of the card's own certificates (an installation's folder holds the card's CA)
    // leaves the card's entry held: it keeps its place and type among the card's certificates.
    auto held = m_certifs.find(id);
    if (held != m_certifs.end() && held->second->isFromCard())
        return held->second;
    // A new object is made even when the id is held; the one it replaces stays in m_owned because
    // callers may still point to it.
    m_owned.push_back(std::make_unique<APL_Certif>(this, der, type, hidden));
    APL_Certif* cert = m_owned.back().get();
    hold(id, cert);
    // Issuer links may still point to a replaced object and must move to the new one. linkChains
    // locks m_docMutex again while it is held here, so the mutex has to be re-entrant.
    linkChains();
    return cert;
}

APL_Certif* APL_Certifs::addCert(APL_CardFile_Certificate* file, APL_CertifType type, unsigned long ulIndex) {
    // getStatus comes first because the id of a file that is not OK is 0, which must not become a
    // key.
    if (file == nullptr || file->getStatus(false) != CARDFILESTATUS_OK)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    const unsigned long id = file->getUniqueId();
    CMutexGuard guard(&m_docMutex);
    auto found = m_certifs.find(id);
    if (found == m_certifs.end()) {
        m_owned.push_back(std::make_unique<APL_Certif>(this, file, type, ulIndex));
        APL_Certif* cert = m_owned.back().get();
        hold(id, cert);
        linkChains();
        return cert;
    }
    APL_Certif* held = found->second;
    // The set of certificates stays the same on this path, so the links need no refresh.
    held->m_hidden = false;
    if (held->m_type == APL_CERTIF_TYPE_UNKNOWN)
        held->m_type = type;
    // The find cannot miss, since hold puts each held id into the order. With the order 5, 7, 9,
    // refreshing 5 gives 7, 9, 5.
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    m_order.push_back(id);
    return held;
}

APL_Certif* APL_Certifs::heldFromCard(unsigned long ulIndex) {
    for (const auto& entry : m_certifs)
        if (entry.second->getIndexOnCard() == ulIndex)
            return entry.second;
    return nullptr;
}

APL_Certif* APL_Certifs::getCertFromCard(unsigned long ulIndex) {
    if (m_card == nullptr)
        throw CMWException(VELNA_ERR_BAD_USAGE, __FILE__, __LINE__);
    if (ulIndex >= countFromCard())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    CMutexGuard guard(&m_docMutex);
    // Held and set-aside certificates are both searched before one is made, so repeated requests
    // for an index return the same object.
    if (APL_Certif* held = heldFromCard(ulIndex))
        return held;
    auto aside = m_asideFromCard.find(ulIndex);
    if (aside != m_asideFromCard.end())
        return aside->second;
    // Stays in a local pointer until its id is known. When the file holds no certificate, the
    // object is dropped and a later request tries again.
    auto cert = std::make_unique<APL_Certif>(this, m_card->getP15Cert(ulIndex), ulIndex);
    const unsigned long id = cert->getUniqueId();
    if (id == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "APL_Certifs::getCertFromCard: no certificate in card file %s",
              cert->getP15Description().csPath.c_str());
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    }
    m_owned.push_back(std::move(cert));
    APL_Certif* made = m_owned.back().get();
    // Issuer link and flags are not set here. A held certificate gets them at the next linkChains;
    // one set aside is not in m_certifs, so the linking does not reach it.
    if (m_certifs.count(id) == 0)
        hold(id, made);
    else
        m_asideFromCard[ulIndex] = made;
    return made;
}

// Works in three passes over one parsed snapshot: issuers, then root flags, then test flags. The
// last pass needs the first two, because it climbs the issuer links and stops at a root.
void APL_Certifs::linkChains() {
    CMutexGuard guard(&m_docMutex);
    const ParsedCertifs parsed = ParseAll(m_certifs);
    // Each certificate is also a candidate for itself, which is how a self-signed one can become
    // its own issuer.
    for (const auto& [cert, x509] : parsed)
        cert->m_issuer = IssuerAmong(*m_cryptoFwk, parsed, x509.get());
    for (const auto& [cert, x509] : parsed) {
        EVP_PKEY* key = X509_get0_pubkey(x509.get());
        // Equal names alone do not make a root: a certificate can name itself as issuer and be
        // signed with another key. X509_verify returns a negative value on error, hence the
        // comparison with 1.
        const bool selfSigned =
            X509_NAME_cmp(X509_get_subject_name(x509.get()), X509_get_issuer_name(x509.get())) == 0 && key != nullptr &&
            X509_verify(x509.get(), key) == 1;
        cert->m_root = selfSigned ? 1 : 0;
    }
    // A chain ends in the built-in root when its root is the built-in one; a flag once cleared
    // stays so. The issuers are walked from each certificate up, at most as far as the store
    // holds certificates (cross-certified CAs can make the links a loop).
    for (const auto& entry : parsed) {
        // For A issued by B and B by the root R, the walk from A collects A and B and stops at R.
        // If R is the built-in root, its flag is cleared, then those of A and B; a later walk from
        // B ends at once.
        std::vector<APL_Certif*> chain;
        APL_Certif* cert = entry.first;
        while (cert != nullptr && cert->m_test != 0 && cert->m_root != 1 && chain.size() <= parsed.size()) {
            chain.push_back(cert);
            cert = cert->m_issuer;
        }
        // The chain ends at a missing issuer, so the flags stay as they are. A walk stopped by the
        // length limit passes both tests below without effect.
        if (cert == nullptr)
            continue;
        if (cert->m_test != 0 && cert->m_root == 1 && m_cryptoFwk->VerifyRoot(cert->getData()))
            cert->m_test = 0;
        if (cert->m_test == 0)
            for (APL_Certif* below : chain)
                below->m_test = 0;
    }
}

unsigned long APL_Certifs::countFromCard() { return m_card != nullptr ? m_card->certificateCount() : 0; }

unsigned long APL_Certifs::countAll() { return static_cast<unsigned long>(m_certifs.size()); }

APL_Certif* APL_Certifs::getCert(unsigned long ulPosition) {
    if (ulPosition >= m_order.size())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    // The map sorts by id, so positions have to go through m_order.
    return getCertUniqueId(m_order[ulPosition]);
}

APL_Certif* APL_Certifs::getCertUniqueId(unsigned long ulUniqueId) {
    auto found = m_certifs.find(ulUniqueId);
    if (found == m_certifs.end())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return found->second;
}

unsigned long APL_Certifs::countCert(APL_CertifType type) {
    unsigned long count = 0;
    // Goes through getType instead of m_type, because a type that was not given is worked out
    // there.
    for (const auto& entry : m_certifs)
        if (entry.second->getType() == type)
            count++;
    return count;
}

APL_Certif* APL_Certifs::getCert(APL_CertifType type, unsigned long ulIndex) {
    // The index plays no part for a root. Without a CA certificate from the card, the inner call's
    // VELNA_ERR_PARAM_RANGE passes through, where getRoot gives VELNA_ERR_CERT_NOROOT.
    if (type == APL_CERTIF_TYPE_ROOT) {
        APL_Certif* root = findIssuer(getCert(APL_CERTIF_TYPE_CA, FIRST_FROM_CARD));
        if (root == nullptr)
            throw CMWException(VELNA_ERR_CERT_NOROOT, __FILE__, __LINE__);
        return root;
    }
    unsigned long seen = 0;
    for (unsigned long id : m_order) {
        APL_Certif* cert = getCertUniqueId(id);
        if (cert->getType() != type)
            continue;
        // seen counts only certificates of the wanted type: with CA, signature, CA in the order,
        // index 1 for CA gives the third.
        if (ulIndex == FIRST_FROM_CARD ? cert->isFromCard() : seen++ == ulIndex)
            return cert;
    }
    throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
}

APL_Certif* APL_Certifs::getAuthentication(unsigned long) {
    return getCert(APL_CERTIF_TYPE_AUTHENTICATION, FIRST_FROM_CARD);
}

APL_Certif* APL_Certifs::getSignature(unsigned long) { return getCert(APL_CERTIF_TYPE_SIGNATURE, FIRST_FROM_CARD); }

APL_Certif* APL_Certifs::getSubCA() { return getCert(APL_CERTIF_TYPE_CA, FIRST_FROM_CARD); }

APL_Certif* APL_Certifs::getRoot(unsigned long) {
    APL_Certif* ca = nullptr;
    try {
        ca = getSubCA();
    } catch (CMWException& e) {
        // No CA certificate from the card means that no root can be found, so the range error
        // becomes the root error; other errors pass unchanged.
        if (e.GetError() == VELNA_ERR_PARAM_RANGE)
            throw CMWException(VELNA_ERR_CERT_NOROOT, __FILE__, __LINE__);
        throw;
    }
    APL_Certif* root = findIssuer(ca);
    if (root == nullptr)
        throw CMWException(VELNA_ERR_CERT_NOROOT, __FILE__, __LINE__);
    return root;
}

// Compares object addresses, so the parent must be the held object itself and not one that was
// replaced under the same id.
unsigned long APL_Certifs::countChildren(const APL_Certif* parent) {
    unsigned long count = 0;
    for (const auto& entry : m_certifs)
        if (!entry.second->isHidden() && entry.second->getIssuer() == parent)
            count++;
    return count;
}

APL_Certif* APL_Certifs::getChildren(const APL_Certif* parent, unsigned long ulIndex) {
    unsigned long seen = 0;
    for (unsigned long id : m_order) {
        APL_Certif* cert = getCertUniqueId(id);
        // The increment stands last so that only shown children of the parent count. The filter is
        // that of countChildren, so the valid indexes run from 0 to its result minus 1.
        if (!cert->isHidden() && cert->getIssuer() == parent && seen++ == ulIndex)
            return cert;
    }
    throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
}

APL_Certif* APL_Certifs::findIssuer(APL_Certif* cert) {
    if (cert == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    // Searches by name and signature instead of reading m_issuer, so it also answers for a
    // certificate that is not held or not linked yet.
    const X509Ptr x509 = APL_CryptoFwk::ParseCertificate(cert->getData());
    return IssuerAmong(*m_cryptoFwk, ParseAll(m_certifs), x509.get());
}

APL_Certif* APL_Certifs::findCrlIssuer(const CByteArray& crl) {
    const std::shared_ptr<X509_CRL> parsed = m_cryptoFwk->GetX509CRL(crl);
    if (!parsed)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    for (const auto& [cert, x509] : ParseAll(m_certifs))
        if (m_cryptoFwk->IsCrlIssuer(parsed.get(), x509.get()))
            return cert;
    return nullptr;
}

void APL_Certifs::initSODCAs() {
    CMutexGuard guard(&m_docMutex);
    // Set even when nothing gets appended; it tells the next addToSODCAs to start a new list.
    m_initialSODCAs = true;
    for (unsigned long id : m_order) {
        auto found = m_certifs.find(id);
        if (found == m_certifs.end()) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, L"Exception in initSODCAs(): certificate not found!");
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        }
        APL_Certif* cert = found->second;
        if (cert->isFromCard())
            continue;
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "initSODCAs(): Adding certificate for card: %s Valid from: %s to: %s",
              cert->getOwnerName(), cert->getValidityBegin(), cert->getValidityEnd());
        m_sodCAs.push_back(cert);
    }
}

void APL_Certifs::clearSODCAs() {
    CMutexGuard guard(&m_docMutex);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, L"resetSODCAs() called");
    // Only the list is emptied: the store still owns the certificates, and m_initialSODCAs keeps
    // its value.
    m_sodCAs.clear();
}

void APL_Certifs::addToSODCAs(const CByteArray& der) {
    // Bytes that hold no certificate change nothing.
    APL_CryptoFwk::ParseCertificate(der);
    CMutexGuard guard(&m_docMutex);
    // After initSODCAs gave A and B, adding X leaves X alone, and adding Y then gives X and Y.
    if (m_initialSODCAs) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, L"resetSODCAs() called");
        m_sodCAs.clear();
        m_initialSODCAs = false;
    }
    // Made without addCert, so it enters neither the map nor the order: look-ups, exports and the
    // linking do not see it. The list keeps a bare pointer, which m_owned backs.
    m_owned.push_back(std::make_unique<APL_Certif>(this, der, APL_CERTIF_TYPE_ROOT, false));
    APL_Certif* cert = m_owned.back().get();
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "addToSODCAs(): Adding certificate %s", cert->getOwnerName());
    m_sodCAs.push_back(cert);
}

std::vector<CByteArray> APL_Certifs::getSODCACertificates() {
    std::vector<CByteArray> ders;
    // The bytes are copied, so the result stays usable when the list changes later.
    for (APL_Certif* cert : m_sodCAs)
        ders.push_back(cert->getData());
    return ders;
}

CByteArray APL_Certifs::getXML(bool bNoHeader) {
    const unsigned long count = countAll();
    CByteArray xml(
        std::string(bNoHeader ? "" : XML_DECLARATION) + "<certificates count=\"" + std::to_string(count) + "\">\n",
        false);
    for (unsigned long i = 0; i < count; i++)
        xml.Append(getCert(i)->getXML(true));
    xml.Append(std::string("</certificates>\n"));
    return xml;
}

CByteArray APL_Certifs::getCSV() {
    const unsigned long count = countAll();
    // The count comes first as a field of its own, so two certificates give "2;" followed by their
    // two records.
    CByteArray csv(std::to_string(count) + ";", false);
    for (unsigned long i = 0; i < count; i++)
        csv.Append(getCert(i)->getCSV());
    return csv;
}

CByteArray APL_Certifs::getTLV() {
    std::vector<CByteArray> records;
    // Records follow the position order, as in the XML and CSV forms, and listTLV packs them under
    // the store's tag.
    for (unsigned long i = 0; i < countAll(); i++)
        records.push_back(getCert(i)->getTLV());
    return listTLV(CERTIFS_TLV_TAG, records);
}

}  // namespace Velna
