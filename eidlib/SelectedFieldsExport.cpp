// The selected-fields export: the caller's selection and the document made from it.
#include "eidlib/SdkInternal.h"
#include "eidlib/SelectionBridge.h"

#include "applayer/identity/IdentityDocument.h"

namespace Velna {

namespace {

// The document wrapper's slot among the card's child objects; another child stored under the same
// number would clash with it.
const unsigned long SELECTED_FIELDS_KEY = 9;

}  // namespace

// The base gets neither context nor impl, since a selection belongs to no reader; its
// application-layer object sits in m_selection, which the destructor frees.
QUARN_XmlUserRequestedInfo::QUARN_XmlUserRequestedInfo()
    : QUARN_Object(nullptr, nullptr),
      m_selection(sdk::WithSdkExceptions([] { return sdk::NewSelection(nullptr, nullptr, nullptr, nullptr, false); })) {
}

QUARN_XmlUserRequestedInfo::QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName,
                                                       const char* serverAddress)
    : QUARN_Object(nullptr, nullptr), m_selection(sdk::WithSdkExceptions([&] {
          return sdk::NewSelection(timeStamp, serverName, serverAddress, nullptr, false);
      })) {}

QUARN_XmlUserRequestedInfo::QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName,
                                                       const char* serverAddress, const char* tokenId)
    : QUARN_Object(nullptr, nullptr), m_selection(sdk::WithSdkExceptions([&] {
          // The flag is true even for a null tokenId, so the choice of constructor follows the
          // overload called, not the value.
          return sdk::NewSelection(timeStamp, serverName, serverAddress, tokenId, true);
      })) {}

QUARN_XmlUserRequestedInfo::~QUARN_XmlUserRequestedInfo() { sdk::DeleteSelection(m_selection); }

void QUARN_XmlUserRequestedInfo::add(XMLUserData xmlUData) {
    sdk::WithSdkExceptions([&] { sdk::AddToSelection(m_selection, static_cast<int>(xmlUData)); });
}

QUARN_QVXML_Doc& QUARN_EIDCard::getXmlQVDoc(QUARN_XmlUserRequestedInfo& userRequestedInfo) {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_QVXML_Doc& {
        // The card replaces its document on every request, so the earlier wrapper goes first, also
        // when the new document cannot be made.
        deleteObject(SELECTED_FIELDS_KEY);
        void* document = sdk::NewSelectedFieldsDocument(m_impl, userRequestedInfo.m_selection);
        if (document == nullptr)
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        // The unique_ptr frees the wrapper if setObject throws. Only after the card has registered
        // it does release() give up ownership, leaving the card to delete it.
        std::unique_ptr<QUARN_QVXML_Doc> wrapper(QUARN_ObjectAccess::make<QUARN_QVXML_Doc>(m_context, document));
        setObject(SELECTED_FIELDS_KEY, wrapper.get());
        return *wrapper.release();
    });
}

// The void pointer is first cast back to its exact type and only then to the base class, so the
// compiler can adjust the address; a direct cast to APL_XMLDoc would skip that.
QUARN_QVXML_Doc::QUARN_QVXML_Doc(const QUARN_SharedContext* context, void* impl)
    : QUARN_XMLDoc(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_QVXML_Doc*>(impl))) {}

QUARN_QVXML_Doc::~QUARN_QVXML_Doc() = default;

const char* QUARN_QVXML_Doc::getQVXML() {
    std::string xml = QUARN_ObjectAccess::frame(*this, [&] {
        // The bytes are copied with their explicit size, so no terminator is needed, and the
        // string outlives this local array.
        const CByteArray bytes = static_cast<APL_QVXML_Doc*>(m_impl)->getXML(false);
        return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
    });
    // m_xml changes only once the frame has succeeded: if getXML throws, the text of the earlier
    // call stays valid.
    m_xml.swap(xml);
    return m_xml.c_str();
}

}  // namespace Velna
