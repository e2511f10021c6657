// The unsigned properties of the XAdES signer: the time-stamps (over the signature value, over the
// signature and its references, the archive time-stamp), the revocation values and the complete
// references.
#include "applayer/signing/XadesSignature.h"

#include "applayer/card/AppLayer.h"
#include "applayer/signing/CmsSignedData.h"
#include "applayer/certificates/Conversions.h"
#include "applayer/revocation/CrlDownload.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/signing/TimestampClient.h"
#include "applayer/signing/XadesDom.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <xsec/dsig/DSIGConstants.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace xercesc;

namespace Velna {

namespace {

// This namespace, paired with a local name, selects the ds elements that go into a time-stamp's
// input.
const char* const DSIG_NAMESPACE = "http://www.w3.org/2000/09/xmldsig#";

// The responders and distribution points that the certificates name. An OCSP answer is kept only
// when it checks (signed by a responder of the chain, for this certificate); else the CRL.
class NetworkRevocationSource {
public:
    // Both arguments are kept as references, so the framework and the CA list must outlive this
    // object.
    NetworkRevocationSource(APL_CryptoFwk& fwk, const std::vector<CByteArray>& trustedCAs)
        : m_fwk(fwk), m_trustedCAs(trustedCAs) {}

    // Returns the DER of the OCSP answer, or an empty array when the certificate names no
    // responder, the query throws or the result is not a definite status. addRevocationValues
    // takes empty as the signal to try the CRL instead.
    CByteArray ocspResponse(X509* certificate, X509* issuer) {
        const std::string url = m_fwk.GetOCSPUrl(certificate).value_or("");
        if (url.empty())
            return CByteArray();
        try {
            OcspCertIdPtr certId = m_fwk.GetOCSPCertId(certificate, issuer);
            OcspResponsePtr response;
            // Revoked and on-hold answers are kept just like good ones: the aim is to record the
            // evidence, not to judge the certificate. Other codes carry no usable status and are
            // dropped.
            const int code = m_fwk.GetOCSPResponse(url.c_str(), certId.get(), response, issuer, m_trustedCAs);
            if (!response || (code != REVOCATION_GOOD && code != REVOCATION_REVOKED && code != REVOCATION_ON_HOLD))
                return CByteArray();
            return APL_CryptoFwk::OcspResponseDer(response.get());
        } catch (const CMWException&) {
            return CByteArray();
        }
    }

    CByteArray crl(X509* certificate) {
        const std::string url = m_fwk.GetCDPUrl(certificate).value_or("");
        return url.empty() ? CByteArray() : fetch_CRL_file(url.c_str());
    }

private:
    APL_CryptoFwk& m_fwk;
    const std::vector<CByteArray>& m_trustedCAs;
};

}  // namespace

// Hashes input, has the digest time-stamped and appends the token to parent as an element called
// name. The new element is attached only after the token has passed its check, so a failure leaves
// the document without a half-built time-stamp. Each call goes over the network.
void XadesSignature::addTimestamp(DOMElement* parent, const char* name, const CByteArray& input) {
    const std::string encapsulatedId = generateNodeID();
    const std::string elementId = generateNodeID();

    unsigned char digest[TIMESTAMP_DIGEST_LENGTH];
    // Only the archive time-stamp also covers the referenced files. Their bytes were hashed into
    // m_archiveDigest as they were read, so that large files need not be kept in memory or read
    // again.
    const bool archive = std::string(name) == "ArchiveTimeStamp";
    if (archive && m_archiveDigest) {
        // The referenced files' bytes came first; the signature's elements follow them.
        unsigned int length = 0;
        if (EVP_DigestUpdate(m_archiveDigest.get(), input.GetBytes(), input.Size()) != 1 ||
            EVP_DigestFinal_ex(m_archiveDigest.get(), digest, &length) != 1 || length != sizeof digest)
            throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
        // The context is finalised and cannot take more data; dropping it lets the next signature
        // start a new one.
        m_archiveDigest.reset();
    } else if (sha256Digest(input.GetBytes(), input.Size(), digest) != sizeof digest) {
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    }

    // The request is kept with the response because its nonce and imprint are what the check
    // compares.
    const TimestampExchange exchange = timestamp_data(digest);
    // The member holds the token of the latest time-stamp only. With archiving on, that is the
    // archive time-stamp's once signing ends.
    m_lastTimestampToken = checkTimestampResponse(exchange.request, exchange.response);
    if (m_lastTimestampToken.Size() == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              "An error occurred in timestamp_data. It's possible that the timestamp service is down ");
        // The exception leaves through SignDigests, so no document is returned even though the
        // card has already signed.
        throw CMWException(VELNA_TIMESTAMP_ERROR, __FILE__, __LINE__);
    }

    DOMElement* timestamp = createXadesElement(name);
    XmlText id("Id"), elementIdText(elementId), encapsulatedIdText(encapsulatedId), algorithm("Algorithm");
    timestamp->setAttributeNS(nullptr, id, elementIdText);
    // Names the method by which the hashed elements were made canonical. It has to agree with
    // canonicalizeNode, which produces the exclusive form without comments, or a verifier would
    // compute another digest.
    DOMElement* method = createDsigElement("CanonicalizationMethod");
    method->setAttributeNS(nullptr, algorithm, DSIGConstants::s_unicodeStrURIEXC_C14N_NOC);
    DOMElement* encapsulated = createXadesElement("EncapsulatedTimeStamp");
    encapsulated->setAttributeNS(nullptr, id, encapsulatedIdText);
    XmlText token(xadesBase64(m_lastTimestampToken));
    encapsulated->appendChild(m_doc->createTextNode(token));
    timestamp->appendChild(method);
    timestamp->appendChild(encapsulated);
    parent->appendChild(timestamp);
}

// Stores an OCSP answer or a CRL for the certificates of the chain that have an issuer in it. It
// needs m_signatureCert and m_chain, so the certificates must have been loaded first. Missing
// revocation data is only logged and does not stop the signing.
void XadesSignature::addRevocationValues() {
    APL_CryptoFwk* fwk = CAppLayer::instance().getCryptoFwk();
    if (fwk == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    NetworkRevocationSource network(*fwk, m_caCertsDer);
    NetworkRevocationSource* source = &network;
    DOMElement* parent = unsignedSignatureProperties();
    if (parent == nullptr)
        return;

    DOMElement* values = createXadesElement("RevocationValues");
    DOMElement* ocspValues = createXadesElement("OCSPValues");
    DOMElement* crlValues = createXadesElement("CRLValues");
    // The signature certificate, then each issuer, with the next one as its issuer.
    std::vector<X509*> chain{m_signatureCert.get()};
    for (const X509Ptr& issuer : m_chain)
        chain.push_back(issuer.get());
    // The last certificate has no successor to act as its issuer and is left out. With a signer
    // and two issuers the chain has three entries, and i takes the values 0 and 1.
    for (size_t i = 0; i + 1 < chain.size(); i++) {
        CByteArray ocsp = source->ocspResponse(chain[i], chain[i + 1]);
        if (ocsp.Size() > 0) {
            DOMElement* value = createXadesElement("EncapsulatedOCSPValue");
            setElementText(value, xadesBase64(ocsp));
            ocspValues->appendChild(value);
            // One piece of evidence per certificate is enough, so the CRL is not downloaded when
            // OCSP has answered.
            continue;
        }
        CByteArray crl = source->crl(chain[i]);
        if (crl.Size() > 0) {
            DOMElement* value = createXadesElement("EncapsulatedCRLValue");
            setElementText(value, xadesBase64(crl));
            crlValues->appendChild(value);
        } else {
            MWLOG(LEV_WARNING, MOD_APPLAYER,
                  "XadesSignature: failed to fetch CRL for certificate! Revocation data in Xades-A will be "
                  "incomplete...");
        }
    }
    // Both containers are appended even when nothing was collected for them.
    values->appendChild(ocspValues);
    values->appendChild(crlValues);
    parent->appendChild(values);
}

// Lists the issuers' certificates by digest, issuer name and serial number. The signer's own
// certificate is not among them, as addSignatureProperties already refers to it in the signed
// part.
void XadesSignature::addCompleteRefs() {
    DOMElement* parent = unsignedSignatureProperties();
    if (parent == nullptr)
        return;
    DOMElement* complete = createXadesElement("CompleteCertificateRefs");
    DOMElement* refs = createXadesElement("CertRefs");
    for (size_t i = 0; i < m_chain.size() && i < m_caCertsDer.size(); i++)
        addCertRef(m_caCertsDer[i], m_chain[i].get(), refs);
    complete->appendChild(refs);
    parent->appendChild(complete);
    parent->appendChild(createXadesElement("CompleteRevocationRefs"));
}

// Covers the signature value, its time-stamp and the references, so it has to run after the
// SignatureTimeStamp and addCompleteRefs. An element that is absent by then would be logged and
// left out of the input, not reported as an error.
void XadesSignature::addSigAndRefsTimestamp() {
    // The forms are joined in the order of this list, not in document order, so reordering the
    // entries changes the digest.
    const CByteArray input = canonicalFormsOf({{DSIG_NAMESPACE, "SignatureValue"},
                                               {XADES_NAMESPACE, "SignatureTimeStamp"},
                                               {XADES_NAMESPACE, "CompleteCertificateRefs"},
                                               {XADES_NAMESPACE, "CompleteRevocationRefs"}});
    DOMElement* parent = unsignedSignatureProperties();
    if (parent != nullptr)
        addTimestamp(parent, "SigAndRefsTimeStamp", input);
}

// Must come last: it covers the unsigned properties present at this moment, and one added later
// would not be protected by it. The ArchiveTimeStamp element itself is not yet in the document and
// so stays out of its own input.
void XadesSignature::addArchiveTimestamp() {
    DOMElement* parent = unsignedSignatureProperties();
    if (parent == nullptr)
        return;
    CByteArray input = canonicalFormsOf({{XADES_NAMESPACE, "SignedProperties"},
                                         {DSIG_NAMESPACE, "SignedInfo"},
                                         {DSIG_NAMESPACE, "SignatureValue"},
                                         {DSIG_NAMESPACE, "KeyInfo"}});
    // Then every unsigned signature property, in document order.
    ParsedDocument parsed(WriteToByteArray(m_doc));
    // Working on a document parsed back from the serialised bytes, as canonicalFormsOf does, gives
    // both halves of the input the same basis.
    XmlText ns(XADES_NAMESPACE);
    DOMElement* properties = findElement(parsed.get(), ns, "UnsignedSignatureProperties");
    // Text between the elements is skipped. In the order SignDigests uses, this picks up
    // SignatureTimeStamp, RevocationValues, CompleteCertificateRefs, CompleteRevocationRefs and
    // SigAndRefsTimeStamp.
    for (DOMNode* child = properties ? properties->getFirstChild() : nullptr; child; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            input.Append(canonicalizeNode(parsed.get(), child));
    addTimestamp(parent, "ArchiveTimeStamp", input);
}

}  // namespace Velna
