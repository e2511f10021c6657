/*
 * Stores a caller's choice of fields as a set, together with the optional root attributes, each
 * copied so that the caller's text may go afterwards.
 */
#include "applayer/identity/SelectedFields.h"

namespace Velna {

namespace {

// Keeps null and empty apart: null gives no string, so the accessor returns null, while "" gives
// an empty string that counts as present.
std::unique_ptr<std::string> copyOf(const char* text) {
    return text == nullptr ? nullptr : std::make_unique<std::string>(text);
}

}  // namespace

APL_XmlUserRequestedInfo::APL_XmlUserRequestedInfo() = default;

APL_XmlUserRequestedInfo::APL_XmlUserRequestedInfo(const char* timeStamp, const char* serverName,
                                                   const char* serverAddress)
    : APL_XmlUserRequestedInfo(timeStamp, serverName, serverAddress, nullptr) {}

APL_XmlUserRequestedInfo::APL_XmlUserRequestedInfo(const char* timeStamp, const char* serverName,
                                                   const char* serverAddress, const char* tokenId)
    : m_timeStamp(copyOf(timeStamp)),
      m_serverName(copyOf(serverName)),
      m_serverAddress(copyOf(serverAddress)),
      m_tokenId(copyOf(tokenId)) {}

APL_XmlUserRequestedInfo::~APL_XmlUserRequestedInfo() = default;

void APL_XmlUserRequestedInfo::add(XMLUserData field) { m_fields.insert(field); }

}  // namespace Velna
