/*
 * Builds a detached XAdES signature over a set of files and has the card sign it. SignXades hashes
 * the files one by one and passes the digests to SignDigests, which creates the document, adds a
 * reference per file and one for the signed properties, hashes SignedInfo and puts the card's
 * result into SignatureValue. Time-stamps and archive data follow when m_timestamp or m_archive is
 * set. The order is strict, since each step hashes what earlier ones wrote. The helpers share
 * m_doc, which is set only while SignDigests runs, and the certificates loaded from the card.
 */
#include "applayer/signing/XadesSignature.h"

#include "applayer/signing/AsicContainer.h"
#include "applayer/card/Card.h"
#include "applayer/signing/CmsSignedData.h"
#include "applayer/certificates/Conversions.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/signing/XadesDom.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>
#include <xercesc/util/XMLException.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGObject.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace xercesc;

namespace Velna {

const char* const XADES_NAMESPACE = "http://uri.etsi.org/01903/v1.3.2#";
const char* const XADES_SIGNED_PROPERTIES_ID = "S0-SignedProperties";
const char* const XADES_SIGNATURE_CERT_FILE = "3F005F00EF08";

namespace {

const char* const XADES_PREFIX = "etsi";
// Identifies the kind of reference and carries no version, unlike XADES_NAMESPACE, so the two
// strings are not interchangeable.
const char* const SIGNED_PROPERTIES_TYPE = "http://uri.etsi.org/01903#SignedProperties";
// DOM accepts an xmlns declaration as an attribute only in this namespace.
const char* const XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";
// Large reads: on a big file each system call costs more than hashing its bytes.
const size_t READ_BLOCK = 1024 * 1024;

CByteArray Sha256(const CByteArray& data) {
    unsigned char digest[32];
    if (sha256Digest(data.GetBytes(), data.Size(), digest) != sizeof digest)
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    return CByteArray(digest, sizeof digest);
}

CByteArray DerOf(X509* certificate) {
    // A null pointer makes i2d_X509 allocate the buffer, hence the OPENSSL_free below.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    CByteArray bytes(der, static_cast<unsigned long>(length));
    OPENSSL_free(der);
    return bytes;
}

// Gives the issuer in RFC 2253 form, or an empty string when the name cannot be printed.
// addCertRef writes the text as it comes, so a failure here shows only in the log.
std::string IssuerNameOf(X509* certificate) {
    BioPtr text(BIO_new(BIO_s_mem()));
    if (!text || X509_NAME_print_ex(text.get(), X509_get_issuer_name(certificate), 0, XN_FLAG_RFC2253) < 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to convert X509_NAME struct to string");
        return std::string();
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(text.get(), &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// Gives the serial number in decimal, as X509SerialNumber is an integer in XML Signature: the
// bytes 01 00 become "256". A failed conversion gives an empty string.
std::string SerialOf(X509* certificate) {
    OpenSslPtr<BIGNUM, BN_free> serial(ASN1_INTEGER_to_BN(X509_get_serialNumber(certificate), nullptr));
    char* decimal = serial ? BN_bn2dec(serial.get()) : nullptr;
    const std::string text = decimal ? decimal : "";
    OPENSSL_free(decimal);
    return text;
}

// The n-th ds:DigestValue of the document (in document order) gets the Base64 of the digest.
void setDigestValue(const CByteArray& digest, XMLSize_t index, DOMDocument* doc) {
    XmlText name("DigestValue");
    DOMNodeList* values = doc->getElementsByTagNameNS(DSIGConstants::s_unicodeStrURIDSIG, name);
    // An index beyond the last element means that the reference meant for this digest was never
    // created, so signing has to stop.
    if (values == nullptr || index >= values->getLength())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    setElementText(static_cast<DOMElement*>(values->item(index)), xadesBase64(digest));
}

struct DocumentReleaser {
    void operator()(DOMDocument* doc) const { doc->release(); }
};

// A signature goes back to the provider that made it, so the provider must still exist when this
// runs.
struct SignatureReleaser {
    XSECProvider* provider;
    void operator()(DSIGSignature* signature) const { provider->releaseSignature(signature); }
};

// The certificates the card holds, as candidates for the signature certificate's chain: its
// authentication, signature, CA and root CA certificate files.
std::vector<CByteArray> CardCertificates(APL_Card& card) {
    std::vector<CByteArray> certificates;
    for (const char* path : {"3F005F00EF09", XADES_SIGNATURE_CERT_FILE, "3F005F00EF10", "3F005F00EF11"}) {
        CByteArray der;
        // A file that yields no bytes is skipped, so a card without one of these certificates
        // still gives the others.
        if (card.readFile(path, der) > 0)
            certificates.push_back(der);
    }
    return certificates;
}

}  // namespace

XadesSignature::XadesSignature(APL_Card* card) : m_card(card) {}

XadesSignature::~XadesSignature() = default;

// Makes an Id from 20 random bytes, written as 40 hex digits after the prefix. The prefix is
// needed because an XML Id may not begin with a digit. It uses the crypto provider of the XML
// security library, so that library must be initialised.
std::string XadesSignature::generateNodeID() {
    unsigned char random[20];
    if (XSECPlatformUtils::g_cryptoProvider == nullptr ||
        XSECPlatformUtils::g_cryptoProvider->getRandom(random, sizeof random) < sizeof random)
        throw XSECException(XSECException::CryptoProviderError, "generateNodeID - could not obtain enough random");
    static const char HEX[] = "0123456789abcdef";
    std::string id = "xades-";
    for (unsigned char byte : random) {
        id += HEX[byte >> 4];
        id += HEX[byte & 0x0F];
    }
    return id;
}

// Encodes every byte, letters and digits included, so no list of permitted characters is needed:
// "a.b" becomes "%61%2e%62". The result is three times as long as the name, and bytes of
// multi-byte UTF-8 characters are handled one at a time.
std::string XadesSignature::percentEncode(const std::string& name) {
    static const char HEX[] = "0123456789abcdef";
    std::string encoded;
    for (unsigned char byte : name) {
        encoded += '%';
        encoded += HEX[byte >> 4];
        encoded += HEX[byte & 0x0F];
    }
    return encoded;
}

// Returns the 32-byte SHA-256 digest of the file, or an empty array on failure. An empty file
// still has a digest, so a size of 0 means failure alone. On the way each block is also given to
// archiveBytes, so that the archive time-stamp does not need a second reading.
CByteArray XadesSignature::HashFile(const char* path) {
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error opening file!");
        return CByteArray();
    }
    // Opening a directory for reading can succeed and fail only at the first read, so it is sorted
    // out here with a message of its own.
    if (S_ISDIR(info.st_mode)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The path provided is a directory!");
        return CByteArray();
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error opening file!");
        return CByteArray();
    }
    // Closes the descriptor on each of the return paths below.
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        close(*f);
        delete f;
    });

    EvpMdCtxPtr digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
        return CByteArray();
    std::vector<unsigned char> buffer(READ_BLOCK);
    unsigned char* block = buffer.data();
    for (;;) {
        const ssize_t got = read(fd, block, buffer.size());
        // A signal interrupted the call before any data came; the read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A digest over part of the file would sign something the user never chose.
            MWLOG(LEV_ERROR, MOD_APPLAYER, "XadesSignature::HashFile: Failed while reading file");
            return CByteArray();
        }
        if (got == 0)
            break;
        // Only the bytes just read count: a read may fill less than the block, and the rest still
        // holds older data.
        EVP_DigestUpdate(digest.get(), block, static_cast<size_t>(got));
        archiveBytes(block, static_cast<size_t>(got));
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest.get(), out, &length) != 1)
        return CByteArray();
    return CByteArray(out, length);
}

// Feeds the running digest that the archive time-stamp later completes, and does nothing unless
// archiving is on. The bytes of successive files are joined without separators, so the order of
// the calls is part of the result. It cannot throw; a failure is remembered in
// m_archiveDigestFailed, which SignDigests turns into an exception before the card signs.
void XadesSignature::archiveBytes(const unsigned char* data, size_t length) noexcept {
    if (!m_archive || m_archiveDigestFailed)
        return;
    // The context is created at the first call, even one with length 0, so a set of empty files
    // also ends up with a valid digest.
    if (!m_archiveDigest) {
        m_archiveDigest.reset(EVP_MD_CTX_new());
        if (!m_archiveDigest || EVP_DigestInit_ex(m_archiveDigest.get(), EVP_sha256(), nullptr) != 1) {
            m_archiveDigest.reset();
            m_archiveDigestFailed = true;
            return;
        }
    }
    if (EVP_DigestUpdate(m_archiveDigest.get(), data, length) != 1)
        m_archiveDigestFailed = true;
}

// Fills m_signatureCert and m_signatureCertDer, on which the signing properties, KeyInfo and the
// chain search depend, so it has to run before them. The DER is encoded again from the decoded
// certificate, which leaves out whatever follows it in the file; hashing the raw file would give a
// digest that matches no certificate.
void XadesSignature::loadSigningCertificate() {
    CByteArray file;
    m_card->readFile(XADES_SIGNATURE_CERT_FILE, file);
    const unsigned char* data = file.GetBytes();
    m_signatureCert.reset(file.Size() ? d2i_X509(nullptr, &data, static_cast<long>(file.Size())) : nullptr);
    if (!m_signatureCert) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "loadCert() Error decoding certificate data!");
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    }
    // The card's file is padded after the certificate.
    m_signatureCertDer = DerOf(m_signatureCert.get());
}

// The element belongs to m_doc but has no place in the tree until the caller appends it. It can
// only be called while m_doc is set.
DOMElement* XadesSignature::createXadesElement(const char* name) {
    XmlText ns(XADES_NAMESPACE);
    XmlText qualified(std::string(XADES_PREFIX) + ":" + name);
    return m_doc->createElementNS(ns, qualified);
}

DOMElement* XadesSignature::createDsigElement(const char* name) {
    XmlText local(name);
    DOMElement* element = m_doc->createElementNS(DSIGConstants::s_unicodeStrURIDSIG, local);
    XmlText xmlns(XMLNS_NAMESPACE), attribute("xmlns");
    // A node made through DOM carries its namespace but no declaration. Writing xmlns as an
    // attribute declares it on the element itself, which is needed because these elements have no
    // prefix, unlike the signature's own "ds" ones.
    element->setAttributeNS(xmlns, attribute, DSIGConstants::s_unicodeStrURIDSIG);
    return element;
}

// Finds the container that addSignatureProperties created empty, or logs and returns null. The
// callers that add archive data return quietly on null, while SignDigests treats it as an error
// before the first time-stamp.
DOMElement* XadesSignature::unsignedSignatureProperties() {
    XmlText ns(XADES_NAMESPACE);
    DOMElement* element = findElement(m_doc, ns, "UnsignedSignatureProperties");
    if (element == nullptr)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Couldnt find UnsignedSignatureProperties node!");
    return element;
}

// Appends a Cert entry to parent: the SHA-256 digest of der, with the issuer name and serial
// number read from certificate. Both arguments must therefore describe the same certificate. The
// entry serves the signed SigningCertificate as well as the unsigned CompleteCertificateRefs.
void XadesSignature::addCertRef(const CByteArray& der, X509* certificate, DOMElement* parent) {
    DOMElement* cert = createXadesElement("Cert");
    DOMElement* certDigest = createXadesElement("CertDigest");
    DOMElement* method = createDsigElement("DigestMethod");
    XmlText algorithm("Algorithm");
    method->setAttributeNS(nullptr, algorithm, DSIGConstants::s_unicodeStrURISHA256);
    DOMElement* value = createDsigElement("DigestValue");
    setElementText(value, xadesBase64(Sha256(der)));
    certDigest->appendChild(method);
    certDigest->appendChild(value);

    DOMElement* issuerSerial = createXadesElement("IssuerSerial");
    DOMElement* issuer = createDsigElement("X509IssuerName");
    setElementText(issuer, IssuerNameOf(certificate));
    DOMElement* serial = createDsigElement("X509SerialNumber");
    setElementText(serial, SerialOf(certificate));
    issuerSerial->appendChild(issuer);
    issuerSerial->appendChild(serial);

    cert->appendChild(certDigest);
    cert->appendChild(issuerSerial);
    parent->appendChild(cert);
}

// Builds the ds:Object with the XAdES properties. What goes under SignedProperties is covered by
// the signature and must be complete when this returns, because SignDigests hashes it next.
// UnsignedSignatureProperties is left empty as the place for time-stamps and revocation data,
// which can be added after signing without disturbing that hash.
void XadesSignature::addSignatureProperties(DSIGSignature* signature, const std::string& signatureId) {
    char signingTime[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The format gives 20 characters and a terminator, well within the buffer. The trailing Z
    // marks UTC, which is why gmtime_r is used and not the local time.
    std::strftime(signingTime, sizeof signingTime, "%Y-%m-%dT%H:%M:%SZ", &utc);

    DSIGObject* object = signature->appendObject();
    DOMElement* qualifying = createXadesElement("QualifyingProperties");
    XmlText xmlns(XMLNS_NAMESPACE), prefix(std::string("xmlns:") + XADES_PREFIX), ns(XADES_NAMESPACE);
    qualifying->setAttributeNS(xmlns, prefix, ns);
    // Target is an unqualified attribute in the XAdES schema.
    XmlText target("Target"), targetValue("#" + signatureId);
    // Points at the Id that SignDigests put on the Signature element, tying these properties to
    // that one signature.
    qualifying->setAttributeNS(nullptr, target, targetValue);

    DOMElement* signedProperties = createXadesElement("SignedProperties");
    XmlText id("Id"), idValue(XADES_SIGNED_PROPERTIES_ID);
    signedProperties->setAttributeNS(nullptr, id, idValue);
    DOMElement* signedSignatureProperties = createXadesElement("SignedSignatureProperties");
    DOMElement* time = createXadesElement("SigningTime");
    XmlText timeText(signingTime);
    time->appendChild(m_doc->createTextNode(timeText));
    DOMElement* signingCertificate = createXadesElement("SigningCertificate");
    addCertRef(m_signatureCertDer, m_signatureCert.get(), signingCertificate);
    signedSignatureProperties->appendChild(time);
    signedSignatureProperties->appendChild(signingCertificate);
    signedProperties->appendChild(signedSignatureProperties);

    DOMElement* unsignedProperties = createXadesElement("UnsignedProperties");
    unsignedProperties->appendChild(createXadesElement("UnsignedSignatureProperties"));

    qualifying->appendChild(signedProperties);
    qualifying->appendChild(unsignedProperties);
    const_cast<DOMElement*>(object->getElement())->appendChild(qualifying);
}

// Looks for the issuers of the signer among the certificates on the card and adds them to KeyInfo,
// after the signer's own, which the caller has already appended. It needs m_signatureCertDer. An
// issuer that cannot be decoded is logged and left out of KeyInfo, and signing continues.
void XadesSignature::addCardCertificateChain(DSIGKeyInfoX509* x509Data) {
    const std::vector<CByteArray> issuers = certificateChainOf(m_signatureCertDer, CardCertificates(*m_card));
    for (const CByteArray& der : issuers) {
        const unsigned char* data = der.GetBytes();
        X509Ptr issuer(d2i_X509(nullptr, &data, static_cast<long>(der.Size())));
        if (!issuer) {
            ERR_clear_error();
            MWLOG(LEV_ERROR, MOD_APPLAYER, "loadCert() Error decoding certificate data (CA Sign)");
        } else {
            XmlText base64(xadesBase64(der));
            x509Data->appendX509Certificate(base64);
            m_chain.push_back(std::move(issuer));
        }
        m_caCertsDer.push_back(der);
    }
}

// Returns the canonical forms of the named elements, joined in the order given. The current
// document is serialised and parsed once per call, so the result reflects m_doc as it stands now.
// A missing element is logged and skipped; a caller that asks for a single one can recognise this
// by an empty result.
CByteArray XadesSignature::canonicalFormsOf(const std::vector<std::pair<const char*, const char*>>& elements) {
    ParsedDocument parsed(WriteToByteArray(m_doc));
    CByteArray forms;
    for (const auto& element : elements) {
        XmlText ns(element.first);
        DOMElement* found = findElement(parsed.get(), ns, element.second);
        if (found == nullptr) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Couldn't find %s node!", element.second);
            continue;
        }
        forms.Append(canonicalizeNode(parsed.get(), found));
    }
    return forms;
}

// Turns the C-style list into strings. A null list ends as an empty one, which the other overload
// refuses with VELNA_ERR_CHECK; a null entry becomes an empty path, which cannot be opened and
// fails with VELNA_FILE_NOT_OPENED.
CByteArray XadesSignature::SignXades(const char** paths, unsigned int nPaths) {
    std::vector<std::string> files;
    for (unsigned int i = 0; paths != nullptr && i < nPaths; i++)
        files.push_back(paths[i] ? paths[i] : "");
    return SignXades(files, asicEntryNames(files));
}

CByteArray XadesSignature::SignXades(const std::vector<std::string>& paths,
                                     const std::vector<std::string>& entryNames) {
    // Names and paths are matched by position, so the two lists must have the same length.
    if (paths.empty() || entryNames.size() != paths.size())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);

    // Every file is read before anything is signed.
    std::vector<CByteArray> digests;
    for (const std::string& path : paths) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "SignXades(): Hashing file %s", path.c_str());
        digests.push_back(HashFile(path.c_str()));
        if (digests.back().Size() == 0) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "SignXades(): the file %s cannot be read; nothing is signed", path.c_str());
            throw CMWException(VELNA_FILE_NOT_OPENED, __FILE__, __LINE__);
        }
    }
    return SignDigests(digests, entryNames);
}

// Creates and signs the document from ready digests, where digests[i] belongs to entryNames[i],
// and returns it as UTF-8 XML. The digests are declared as SHA-256 without a check of their
// length. With m_archive set, the files' bytes must already have gone through archiveBytes, as
// HashFile does, since only the digests arrive here.
CByteArray XadesSignature::SignDigests(const std::vector<CByteArray>& digests,
                                       const std::vector<std::string>& entryNames) {
    if (digests.empty() || entryNames.size() != digests.size())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    if (m_archive) {
        // Files that were all empty gave no bytes, yet the archive time-stamp covers them.
        archiveBytes(nullptr, 0);
        if (m_archiveDigestFailed)
            throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    }

    try {
        // The order of these locals matters: signature is destroyed first, then doc, then
        // provider. The signature's releaser calls the provider, so the provider has to be
        // declared before it.
        XSECProvider provider;
        const std::string signatureId = generateNodeID();
        XmlText core("Core"), rootName("Document"), lineFeed("\n");
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);
        std::unique_ptr<DOMDocument, DocumentReleaser> doc(implementation->createDocument(nullptr, rootName, nullptr));
        // A plain pointer for the helper methods; doc remains the owner. It is therefore set back
        // to null on each way out of this block.
        m_doc = doc.get();
        std::unique_ptr<DSIGSignature, SignatureReleaser> signature(provider.newSignature(),
                                                                    SignatureReleaser{&provider});
        signature->setDSIGNSPrefix(XmlText("ds"));
        DOMElement* signatureNode = signature->createBlankSignature(m_doc, DSIGConstants::s_unicodeStrURIEXC_C14N_NOC,
                                                                    DSIGConstants::s_unicodeStrURIRSA_SHA256);
        XmlText idName("Id"), idValue(signatureId);
        signatureNode->setAttributeNS(nullptr, idName, idValue);
        DOMElement* root = m_doc->getDocumentElement();
        root->appendChild(m_doc->createTextNode(lineFeed));
        root->appendChild(signatureNode);
        root->appendChild(m_doc->createTextNode(lineFeed));

        for (size_t i = 0; i < digests.size(); i++) {
            XmlText uri(percentEncode(entryNames[i]));
            // Adds a Reference with its DigestValue to SignedInfo. At this point the document has
            // no other digests, so the i-th reference is also the i-th DigestValue.
            signature->createReference(uri, DSIGConstants::s_unicodeStrURISHA256);
            setDigestValue(digests[i], i, m_doc);
        }

        // Has to come before addSignatureProperties, which writes the digest of this certificate
        // into the signed properties.
        loadSigningCertificate();
        addSignatureProperties(signature.get(), signatureId);

        XmlText propertiesUri(std::string("#") + XADES_SIGNED_PROPERTIES_ID), propertiesType(SIGNED_PROPERTIES_TYPE);
        // Hashed only now that the properties are complete; nothing under SignedProperties may
        // change from here on.
        const CByteArray signedProperties = canonicalFormsOf({{XADES_NAMESPACE, "SignedProperties"}});
        if (signedProperties.Size() == 0) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "HashSignedPropertiesNode(): Failed to find SignedProperties node!");
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        }
        DSIGReference* propertiesRef =
            signature->createReference(propertiesUri, DSIGConstants::s_unicodeStrURISHA256, propertiesType);
        // SignedInfo precedes the Object in the document, so this reference's value comes right
        // after those of the files. With two files they have the indexes 0 and 1, this one has 2,
        // and the value in SigningCertificate moves to 3.
        setDigestValue(Sha256(signedProperties), digests.size(), m_doc);
        // Tells the verifier to apply the same canonical form that was hashed above. The transform
        // is part of SignedInfo and so has to be in place before that is hashed.
        propertiesRef->appendCanonicalizationTransform(DSIGConstants::s_unicodeStrURIEXC_C14N_NOC);

        std::string signedInfoText = "http://www.w3.org/2000/09/xmldsig#";
        // All references are finished here. Any later change inside SignedInfo would make the
        // signature fail to verify.
        const CByteArray signedInfo = canonicalFormsOf({{signedInfoText.c_str(), "SignedInfo"}});
        if (signedInfo.Size() == 0) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "HashSignedInfoNode(): Failed to find SignedInfo node!");
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        }
        const CByteArray toSign = Sha256(signedInfo);

        // KeyInfo lies outside SignedInfo and no reference names it, so it can be filled in after
        // the hash was taken.
        DSIGKeyInfoX509* x509Data = signature->appendX509Data();
        XmlText signerBase64(xadesBase64(m_signatureCertDer));
        x509Data->appendX509Certificate(signerBase64);
        addCardCertificateChain(x509Data);

        CByteArray signatureValue;
        try {
            // The card receives the digest of SignedInfo, not the document. Nothing earlier in
            // this method needs the signing key, so faults in the files or properties surface
            // before it is used.
            signatureValue = m_card->Sign(toSign, true, true);
        } catch (...) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "APLCard::SignSHA256() failed, can't generate XADES signature");
            // Rethrown as it is, so the caller sees the card's own error and not a general one.
            throw;
        }
        DOMElement* valueNode = findElement(m_doc, DSIGConstants::s_unicodeStrURIDSIG, "SignatureValue");
        if (valueNode == nullptr)
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        setElementText(valueNode, xadesBase64(signatureValue));

        // Archiving needs the signature time-stamp too, so m_archive alone is enough to request
        // it. The time-stamp covers the canonical SignatureValue and thus has to follow the line
        // that fills it.
        if (m_timestamp || m_archive) {
            DOMElement* parent = unsignedSignatureProperties();
            if (parent == nullptr)
                throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
            addTimestamp(parent, "SignatureTimeStamp", canonicalFormsOf({{signedInfoText.c_str(), "SignatureValue"}}));
        }
        // Each step builds on the one before: the second time-stamp covers the references, and the
        // archive time-stamp covers the properties added up to then, including the revocation
        // values.
        if (m_archive) {
            addRevocationValues();
            addCompleteRefs();
            addSigAndRefsTimestamp();
            addArchiveTimestamp();
        }

        CByteArray result = WriteToByteArray(m_doc);
        m_doc = nullptr;
        return result;
    } catch (const XSECCryptoException& e) {
        m_doc = nullptr;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "An error occurred in XSec Crypto Functions. Message: %s\n", e.getMsg());
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    } catch (const XSECException& e) {
        m_doc = nullptr;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "An error occured during a signature load. Message: %s\n",
              utf8Of(e.getMsg()).c_str());
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    } catch (const XMLException& e) {
        m_doc = nullptr;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Exception in calculateSignedInfoHash(), error message: %s",
              utf8Of(e.getMessage()).c_str());
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    } catch (const DOMException& e) {
        m_doc = nullptr;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "XAdES document error: %s", utf8Of(e.getMessage()).c_str());
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    } catch (...) {
        m_doc = nullptr;
        throw;
    }
}

}  // namespace Velna
