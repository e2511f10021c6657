#pragma once
// XadesSignature: one XAdES signature (the 1.3.2 namespace) over one or more files with the card's
// signature key, laid out with xml-security-c, every digest SHA-256 with OpenSSL. Three levels:
// basic; with a signature time-stamp (XAdES-T); archival (XAdES-A: the time-stamp, the revocation
// values of the chain, complete certificate and revocation references, a time-stamp over the
// signature and its references, and the archive time-stamp).
//
// The references name the files by their container entry names (AsicContainer.h), percent-encoded
// byte by byte. SignXades hashes every file before the card is asked to sign: a file that cannot be
// read fails the signature (VELNA_FILE_NOT_OPENED) and nothing is signed. SignDigests signs files
// that someone else read: the container writer, which hashes each file as it stores it and gives
// the archival level the files' bytes through archiveBytes.
//
// A signer serves one signature. The XML libraries must be up (XmlSecurityScope) while it works.
#include "applayer/util/OpenSslPtr.h"
#include "common/ByteArray.h"

#include <xercesc/dom/DOM.hpp>

#include <string>
#include <vector>

class DSIGSignature;
class DSIGKeyInfoX509;

namespace Velna {

class APL_Card;

extern const char* const XADES_NAMESPACE;
extern const char* const XADES_SIGNED_PROPERTIES_ID;
extern const char* const XADES_SIGNATURE_CERT_FILE;

class XadesSignature {
public:
    explicit XadesSignature(APL_Card* card);
    ~XadesSignature();
    XadesSignature(const XadesSignature&) = delete;
    XadesSignature& operator=(const XadesSignature&) = delete;

    void enableTimestamp() { m_timestamp = true; }
    void enableArchive() { m_archive = true; }

    // The signature document (UTF-8) over the files, whose references name the entries
    // entryNames[i] (one per path).
    CByteArray SignXades(const std::vector<std::string>& paths, const std::vector<std::string>& entryNames);
    // The same with the entry names the container writer gives the paths.
    CByteArray SignXades(const char** paths, unsigned int nPaths);
    // The signature document over files whose SHA-256 digests are given, one per entry name; at the
    // archival level their bytes went to archiveBytes first, in the same order.
    CByteArray SignDigests(const std::vector<CByteArray>& digests, const std::vector<std::string>& entryNames);
    // The next bytes of the files to sign, for the archive time-stamp (only kept at that level).
    void archiveBytes(const unsigned char* data, size_t length) noexcept;

    // SHA-256 of the file in large reads; empty when it is a directory or cannot be read whole.
    CByteArray HashFile(const char* path);

    // "xades-" and 40 lower-case hexadecimal digits from 20 random bytes.
    static std::string generateNodeID();
    // Every byte of the name as "%" and two lower-case hexadecimal digits.
    static std::string percentEncode(const std::string& name);

private:
    void loadSigningCertificate();
    void addSignatureProperties(DSIGSignature* signature, const std::string& signatureId);
    void addCertRef(const CByteArray& der, X509* certificate, xercesc::DOMElement* parent);
    void addCardCertificateChain(DSIGKeyInfoX509* x509Data);
    void addTimestamp(xercesc::DOMElement* parent, const char* name, const CByteArray& input);
    void addRevocationValues();
    void addCompleteRefs();
    void addSigAndRefsTimestamp();
    void addArchiveTimestamp();
    // The canonical forms of the named elements (first of each), in the order given, from the
    // document as it serialises; a missing one is logged and skipped.
    CByteArray canonicalFormsOf(const std::vector<std::pair<const char*, const char*>>& elements);
    xercesc::DOMElement* createXadesElement(const char* name);
    xercesc::DOMElement* createDsigElement(const char* name);
    xercesc::DOMElement* unsignedSignatureProperties();

    APL_Card* m_card;
    bool m_timestamp = false;
    bool m_archive = false;

    X509Ptr m_signatureCert;
    CByteArray m_signatureCertDer;
    std::vector<X509Ptr> m_chain;          // the issuers of the signature certificate up to the root
    std::vector<CByteArray> m_caCertsDer;  // their DER bytes, in chain order
    EvpMdCtxPtr m_archiveDigest;           // the referenced files' bytes, in order (archival level)
    bool m_archiveDigestFailed = false;    // a part of those bytes could not be hashed
    CByteArray m_lastTimestampToken;
    xercesc::DOMDocument* m_doc = nullptr;  // the document being built, during SignXades
};

}  // namespace Velna
