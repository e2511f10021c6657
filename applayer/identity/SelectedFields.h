// A caller's selection of identity fields for the selected-fields XML document (XMLUserData), with
// the optional attributes of its root element.
#ifndef JURN_APPLAYER_SELECTEDFIELDS_H
#define JURN_APPLAYER_SELECTEDFIELDS_H

#include <memory>
#include <set>
#include <string>

namespace Velna {

// Field numbers 0 to 45; the ones marked "nothing" are accepted and select no element.
enum XMLUserData {
    XML_PHOTO = 0,
    XML_NAME = 1,
    XML_GIVEN_NAME = 2,
    XML_SURNAME = 3,
    XML_NIC = 4,  // nothing
    XML_EXPIRY_DATE = 5,
    XML_GENDER = 6,
    XML_HEIGHT = 7,
    XML_NATIONALITY = 8,
    XML_DATE_OF_BIRTH = 9,
    XML_GIVEN_NAME_FATHER = 10,
    XML_SURNAME_FATHER = 11,
    XML_GIVEN_NAME_MOTHER = 12,
    XML_SURNAME_MOTHER = 13,
    XML_ACCIDENTAL_INDICATIONS = 14,
    XML_DOCUMENT_NO = 15,
    XML_TAX_NO = 16,              // nothing
    XML_SOCIAL_SECURITY_NO = 17,  // nothing
    XML_HEALTH_NO = 18,           // nothing
    XML_MRZ1 = 19,
    XML_MRZ2 = 20,
    XML_MRZ3 = 21,
    XML_CARD_VERSION = 22,
    XML_CARD_NUMBER_PAN = 23,
    XML_ISSUING_DATE = 24,
    XML_ISSUING_ENTITY = 25,
    XML_DOCUMENT_TYPE = 26,
    XML_LOCAL_OF_REQUEST = 27,
    XML_VERSION = 28,
    XML_DISTRICT = 29,  // nothing, up to XML_POSTAL_LOCALITY
    XML_MUNICIPALITY = 30,
    XML_CIVIL_PARISH = 31,
    XML_ABBR_STREET_TYPE = 32,
    XML_STREET_TYPE = 33,
    XML_STREET_NAME = 34,
    XML_ABBR_BUILDING_TYPE = 35,
    XML_BUILDING_TYPE = 36,
    XML_DOOR_NO = 37,
    XML_FLOOR = 38,
    XML_SIDE = 39,
    XML_PLACE = 40,
    XML_LOCALITY = 41,
    XML_ZIP4 = 42,
    XML_ZIP3 = 43,
    XML_POSTAL_LOCALITY = 44,
    XML_PERSONAL_NOTES = 45,
};

class APL_XmlUserRequestedInfo {
public:
    // Empty selection, no attributes.
    APL_XmlUserRequestedInfo();
    // Each text is copied; a null one leaves its attribute out. No token id.
    APL_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress);
    APL_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress,
                             const char* tokenId);
    ~APL_XmlUserRequestedInfo();
    APL_XmlUserRequestedInfo(const APL_XmlUserRequestedInfo&) = delete;
    APL_XmlUserRequestedInfo& operator=(const APL_XmlUserRequestedInfo&) = delete;

    // Adding a field twice changes nothing.
    void add(XMLUserData field);
    bool contains(XMLUserData field) const { return m_fields.count(field) > 0; }

    // Null when absent.
    const std::string* timeStamp() const { return m_timeStamp.get(); }
    const std::string* serverName() const { return m_serverName.get(); }
    const std::string* serverAddress() const { return m_serverAddress.get(); }
    const std::string* tokenId() const { return m_tokenId.get(); }

private:
    std::set<XMLUserData> m_fields;
    std::unique_ptr<std::string> m_timeStamp;
    std::unique_ptr<std::string> m_serverName;
    std::unique_ptr<std::string> m_serverAddress;
    std::unique_ptr<std::string> m_tokenId;
};

}  // namespace Velna

#endif
