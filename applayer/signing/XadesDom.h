#pragma once
// DOM helpers of the XAdES signer (Xerces-C, xml-security-c): text conversion, serialisation,
// parsing a serialised document back, element look-up by namespace and exclusive canonical forms.
// Every call needs the XML libraries up (XmlSecurityScope).
#include "common/ByteArray.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <memory>
#include <string>

namespace Velna {

// UTF-8 text as XMLCh, for as long as the object lives.
class XmlText {
public:
    explicit XmlText(const std::string& utf8);
    ~XmlText();
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;
    const XMLCh* get() const { return m_text; }
    operator const XMLCh*() const { return m_text; }

private:
    XMLCh* m_text;
};

std::string utf8Of(const XMLCh* text);
// Base64 of the bytes with a line feed after every 64 characters (VELNA_ERR_MEMORY when memory
// runs out).
std::string xadesBase64(const CByteArray& bytes);

// The document as UTF-8 bytes (Xerces-C's LS serializer, default settings).
CByteArray WriteToByteArray(xercesc::DOMDocument* doc);

// A document parsed from bytes (namespaces on, no external entities); the parser owns it.
class ParsedDocument {
public:
    explicit ParsedDocument(const CByteArray& xml);
    xercesc::DOMDocument* get() const { return m_parser->getDocument(); }

private:
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
};

// The first element with that namespace and local name in document order, or null.
xercesc::DOMElement* findElement(xercesc::DOMDocument* doc, const XMLCh* ns, const char* localName);
// Replaces the element's children by one text.
void setElementText(xercesc::DOMElement* element, const std::string& utf8);

// Exclusive canonical form (without comments) of the node, produced in 1024-byte blocks.
CByteArray canonicalizeNode(xercesc::DOMDocument* doc, xercesc::DOMNode* node);

}  // namespace Velna
