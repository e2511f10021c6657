/*
 * Converts between UTF-8 strings, Xerces-C text and DOM trees, and produces the canonical bytes
 * that the signer hashes. For hashing, a document is written out by WriteToByteArray, read back
 * through ParsedDocument, searched with findElement and passed to canonicalizeNode, so the digest
 * rests on the serialised form and not on the tree in memory. Objects from Xerces-C are held by
 * small owners that give them back in the way the library demands.
 */
#include "applayer/signing/XadesDom.h"

#include "applayer/certificates/Conversions.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xsec/canon/XSECC14n20010315.hpp>

#include <cstdlib>

using namespace xercesc;

namespace Velna {

namespace {

// XMLCh differs in width from char, so these names are spelled out character by character. LS asks
// the registry for an implementation with load and save support.
const XMLCh LS[] = {chLatin_L, chLatin_S, chNull};
const XMLCh UTF8[] = {chLatin_U, chLatin_T, chLatin_F, chDash, chDigit_8, chNull};

// Xerces-C's DOM objects are given back through release(), not through delete.
template <typename T>
struct Releaser {
    void operator()(T* object) const { object->release(); }
};

}  // namespace

XmlText::XmlText(const std::string& utf8) : m_text(nullptr) {
    TranscodeFromStr text(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), "UTF-8");
    // adopt hands over the buffer, which would otherwise die with text; the destructor then
    // releases it.
    m_text = text.adopt();
}

XmlText::~XmlText() { XMLString::release(&m_text); }

std::string utf8Of(const XMLCh* text) {
    if (text == nullptr)
        return std::string();
    // Names UTF-8 explicitly, so the result does not depend on the locale of the process.
    TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

std::string xadesBase64(const CByteArray& bytes) {
    // The encoder's buffer is given back with std::free. The length goes through int, which bounds
    // the input size.
    std::unique_ptr<char, decltype(&std::free)> text(base64Encode(bytes.GetBytes(), static_cast<int>(bytes.Size())),
                                                     &std::free);
    if (!text)
        throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
    return text.get();
}

CByteArray WriteToByteArray(DOMDocument* doc) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(LS);
    std::unique_ptr<DOMLSSerializer, Releaser<DOMLSSerializer>> serializer(implementation->createLSSerializer());
    std::unique_ptr<DOMLSOutput, Releaser<DOMLSOutput>> output(implementation->createLSOutput());
    MemBufFormatTarget target;
    output->setByteStream(&target);
    output->setEncoding(UTF8);
    serializer->write(doc, output.get());
    CByteArray bytes(target.getRawBuffer(), static_cast<unsigned long>(target.getLen()));
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "XadesSignature::WriteToByteArray: Returning XML byte array, size=%d",
          static_cast<int>(bytes.Size()));
    return bytes;
}

ParsedDocument::ParsedDocument(const CByteArray& xml) : m_parser(new XercesDOMParser()) {
    m_parser->setDoNamespaces(true);
    m_parser->setDoSchema(false);
    m_parser->setValidationScheme(XercesDOMParser::Val_Never);
    m_parser->setLoadExternalDTD(false);
    // External entities and DTDs are not fetched, so parsing touches neither the network nor other
    // files.
    m_parser->setDisableDefaultEntityResolution(true);
    m_parser->setCreateEntityReferenceNodes(false);
    // The last argument leaves ownership of the bytes with the caller; they are needed only until
    // parse returns.
    MemBufInputSource source(xml.GetBytes(), xml.Size(), "xades-signature", false);
    m_parser->parse(source);
}

DOMElement* findElement(DOMDocument* doc, const XMLCh* ns, const char* localName) {
    if (doc == nullptr)
        return nullptr;
    XmlText name(localName);
    DOMNodeList* found = doc->getElementsByTagNameNS(ns, name);
    return found && found->getLength() > 0 ? static_cast<DOMElement*>(found->item(0)) : nullptr;
}

void setElementText(DOMElement* element, const std::string& utf8) {
    // removeChild only detaches the node, so release is needed to give its memory back to the
    // document.
    while (DOMNode* child = element->getFirstChild())
        element->removeChild(child)->release();
    XmlText text(utf8);
    element->appendChild(element->getOwnerDocument()->createTextNode(text));
}

CByteArray canonicalizeNode(DOMDocument* doc, DOMNode* node) {
    XSECC14n20010315 c14n(doc, node);
    c14n.setCommentsProcessing(false);
    c14n.setUseNamespaceStack(true);
    // The exclusive form leaves out unused namespace declarations of the ancestors, so the bytes
    // do not depend on where the node sits.
    c14n.setExclusive();
    CByteArray canonical;
    unsigned char block[1024];
    // outputBuffer returns 0 once the whole form has been delivered, which ends the loop.
    for (XMLSize_t length; (length = c14n.outputBuffer(block, sizeof block)) > 0;)
        canonical.Append(block, static_cast<unsigned long>(length));
    return canonical;
}

}  // namespace Velna
