/*
 * Counts the live scopes in the process and runs the library start-up and shutdown only on the
 * changes from zero to one and back. The constructor, the destructor and the count query take the
 * same mutex, which stays held during the library calls, so a second thread waits until start-up
 * has finished.
 */
#include "applayer/signing/XmlSecurityInit.h"

#include "common/Log.h"
#include "common/MWException.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <mutex>
#include <string>

namespace Velna {

namespace {

std::mutex& ScopeMutex() {
    static std::mutex mutex;
    return mutex;
}

unsigned long g_scopes = 0;  // guarded by ScopeMutex()

std::string Narrow(const XMLCh* text) {
    char* narrow = xercesc::XMLString::transcode(text);
    std::string result = narrow ? narrow : "";
    xercesc::XMLString::release(&narrow);
    return result;
}

[[noreturn]] void InitFailed(const std::string& message) {
    MWLOG(LEV_ERROR, MOD_APPLAYER, "Error during initialisation of Xerces. Error Message: %s", message.c_str());
    throw CMWException(VELNA_XERCES_INIT_ERROR, __FILE__, __LINE__);
}

}  // namespace

XmlSecurityScope::XmlSecurityScope() {
    std::lock_guard<std::mutex> lock(ScopeMutex());
    // If start-up throws, the increment below is not reached and no destructor runs for this
    // object. The count stays 0 and the next scope tries again.
    if (g_scopes == 0) {
        try {
            xercesc::XMLPlatformUtils::Initialize();
        } catch (const xercesc::XMLException& e) {
            InitFailed(Narrow(e.getMessage()));
        }
        try {
            XSECPlatformUtils::Initialise();
        } catch (const XSECException& e) {
            // Xerces-C is already up here, so it is taken down before the throw; otherwise the
            // next attempt would initialise it a second time without a matching Terminate.
            xercesc::XMLPlatformUtils::Terminate();
            InitFailed(Narrow(e.getMsg()));
        } catch (...) {
            xercesc::XMLPlatformUtils::Terminate();
            InitFailed("xml-security-c could not be initialised");
        }
    }
    g_scopes++;
}

XmlSecurityScope::~XmlSecurityScope() {
    std::lock_guard<std::mutex> lock(ScopeMutex());
    if (--g_scopes == 0) {
        // An exception must not leave a destructor, so a failure is only logged; the count has
        // already dropped to 0.
        try {
            XSECPlatformUtils::Terminate();
            xercesc::XMLPlatformUtils::Terminate();
        } catch (...) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Error while terminating the XML libraries");
        }
    }
}

unsigned long XmlSecurityScope::activeCount() {
    std::lock_guard<std::mutex> lock(ScopeMutex());
    return g_scopes;
}

}  // namespace Velna
