#pragma once
// Xerces-C and xml-security-c for the XAdES signer. Both libraries keep process-wide state that
// their Initialize/Terminate calls set up and tear down without any locking of their own, so
// several threads signing at once share one reference count: the first scope initialises both
// libraries, the last one to end terminates them (xml-security-c first, then Xerces-C).
namespace Velna {

class XmlSecurityScope {
public:
    // VELNA_XERCES_INIT_ERROR when a library cannot be initialised (then neither stays up).
    XmlSecurityScope();
    ~XmlSecurityScope();
    XmlSecurityScope(const XmlSecurityScope&) = delete;
    XmlSecurityScope& operator=(const XmlSecurityScope&) = delete;

    // Scopes alive in the process (for tests).
    static unsigned long activeCount();
};

}  // namespace Velna
