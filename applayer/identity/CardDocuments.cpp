/*
 * Renders two sets of card data as XML, CSV and TLV: the security object file's bytes, and the
 * version values together with the raw bytes of the card-information and token information files.
 * Neither class holds card data; each call goes through the card pointer given at construction, so
 * the card object must outlive both. The version getters feed one ordered list, which the XML and
 * the CSV both walk, while the TLV leaves out the decoded values and carries file bytes alone.
 */
#include "applayer/identity/CardDocuments.h"

#include "applayer/card/CardFile.h"
#include "applayer/card/EIDCard.h"
#include "applayer/identity/SodFile.h"
#include "applayer/card/TokenInfoFile.h"
#include "common/TLVBuffer.h"

#include <string>
#include <utility>
#include <vector>

namespace Velna {

namespace {

// The tags are part of the exported format: a reader finds each part by its number. They differ
// from one another and from tag 1, which the identity document uses.
const unsigned char TLV_TAG_SOD = 5;
const unsigned char TLV_TAG_CARD_INFO = 6;
const unsigned char TLV_TAG_TOKEN_INFO = 7;

// The card-information getters return null when their record cannot be shown, and building a
// std::string from a null pointer is undefined.
std::string text(const char* value) { return value != nullptr ? value : ""; }

}  // namespace

APL_Biometric::~APL_Biometric() = default;

APL_SodEid::APL_SodEid(APL_EIDCard* card) : m_card(card) {}

APL_SodEid::~APL_SodEid() = default;

const CByteArray& APL_SodEid::getData() { return m_card->getFileSod()->getData(); }

CByteArray APL_SodEid::getXML(bool bNoHeader) {
    // The hash element is written without content; the CSV keeps an empty second field in its
    // place.
    const std::string xml = std::string(bNoHeader ? "" : XML_DECLARATION) + "<biometric>\n" +
                            "\t<picture type=\"jpg\">\n" + "\t\t<data encoding=\"base64\">\n" + base64Text(getData()) +
                            "\t\t</data>\n" + "\t\t<hash encoding=\"base64\" method=\"md5\">\n" + "\t\t</hash>\n" +
                            "\t</picture>\n" + "</biometric>\n";
    return CByteArray(xml, false);
}

// The base64 text is put on one line first, so that a record does not spread over several lines.
CByteArray APL_SodEid::getCSV() { return CByteArray(csvLine({base64OnOneLine(base64Text(getData())), ""}), false); }

CByteArray APL_SodEid::getTLV() {
    // One reference gives both pointer and length, so the two describe the same buffer.
    const CByteArray& data = getData();
    CTLVBuffer tlv;
    tlv.SetTagData(TLV_TAG_SOD, data.GetBytes(), data.Size());
    return extractTLV(tlv);
}

APL_DocVersionInfo::APL_DocVersionInfo(APL_EIDCard* card) : m_card(card) {}

APL_DocVersionInfo::~APL_DocVersionInfo() = default;

// These two come straight from the card object, so no canShowData() check stands before them.
const char* APL_DocVersionInfo::getSerialNumber() { return m_card->getSerialNumber(); }
const char* APL_DocVersionInfo::getTokenLabel() { return m_card->getTokenLabel(); }

// The name serves twice, as the member defined here and as the method called on the file, so it
// fits only getters that APL_CardFile_Info has under the same name. Null, unlike an empty text,
// tells the caller that the record cannot be shown.
#define JURN_CARD_INFO_GETTER(name)                          \
    const char* APL_DocVersionInfo::name() {                 \
        APL_CardFile_Info* file = m_card->getFileInfo();     \
        return file->canShowData() ? file->name() : nullptr; \
    }
JURN_CARD_INFO_GETTER(getComponentCode)
JURN_CARD_INFO_GETTER(getOsNumber)
JURN_CARD_INFO_GETTER(getOsVersion)
JURN_CARD_INFO_GETTER(getSoftmaskNumber)
JURN_CARD_INFO_GETTER(getSoftmaskVersion)
JURN_CARD_INFO_GETTER(getAppletVersion)
JURN_CARD_INFO_GETTER(getGlobalOsVersion)
JURN_CARD_INFO_GETTER(getAppletInterfaceVersion)
JURN_CARD_INFO_GETTER(getPKCS1Support)
JURN_CARD_INFO_GETTER(getKeyExchangeVersion)
JURN_CARD_INFO_GETTER(getAppletLifeCicle)
#undef JURN_CARD_INFO_GETTER

#define JURN_TOKEN_INFO_GETTER(name)                              \
    const char* APL_DocVersionInfo::name() {                      \
        APL_EidFile_TokenInfo* file = m_card->getFileTokenInfo(); \
        return file->canShowData() ? file->name() : "";           \
    }
JURN_TOKEN_INFO_GETTER(getGraphicalPersonalisation)
JURN_TOKEN_INFO_GETTER(getElectricalPersonalisation)
JURN_TOKEN_INFO_GETTER(getElectricalPersonalisationInterface)
#undef JURN_TOKEN_INFO_GETTER

namespace {

// The version values in export order: element name and text.
std::vector<std::pair<const char*, std::string>> versionValues(APL_DocVersionInfo& doc) {
    // Every value passes through text(), so a file that cannot be shown still gives all fifteen
    // entries and no CSV column shifts. Even an entry added at the end moves the two file columns
    // that getCSV puts after them.
    return {{"serial_nr", text(doc.getSerialNumber())},
            {"component_code", text(doc.getComponentCode())},
            {"os_nr", text(doc.getOsNumber())},
            {"os_version", text(doc.getOsVersion())},
            {"softmask_nr", text(doc.getSoftmaskNumber())},
            {"softmask_version", text(doc.getSoftmaskVersion())},
            {"applet_version", text(doc.getAppletVersion())},
            {"global_os_version", text(doc.getGlobalOsVersion())},
            {"applet_interface_version", text(doc.getAppletInterfaceVersion())},
            {"PKCS1_support", text(doc.getPKCS1Support())},
            {"key_exchange_version", text(doc.getKeyExchangeVersion())},
            {"application_lifecycle", text(doc.getAppletLifeCicle())},
            {"graph_perso", text(doc.getGraphicalPersonalisation())},
            {"elec_perso", text(doc.getElectricalPersonalisation())},
            {"elec_perso_interface", text(doc.getElectricalPersonalisationInterface())}};
}

}  // namespace

CByteArray APL_DocVersionInfo::getXML(bool bNoHeader) {
    std::string xml = std::string(bNoHeader ? "" : XML_DECLARATION) + "<scard>\n";
    // The element names are constants from the list and go out as they are; only the values need
    // escaping.
    for (const auto& value : versionValues(*this))
        xml += std::string("\t<") + value.first + ">" + xmlEscape(value.second) + "</" + value.first + ">\n";
    xml += "\t<files>\n";
    // Base64 has no character that is special in XML, so the file bytes need no escaping.
    xml += "\t\t<file_datainfo encoding=\"base64\">\n" + base64Text(m_card->getFileInfo()->getData()) +
           "\t\t</file_datainfo>\n";
    xml += "\t\t<file_tokeninfo encoding=\"base64\">\n" + base64Text(m_card->getFileTokenInfo()->getData()) +
           "\t\t</file_tokeninfo>\n";
    xml += "\t</files>\n</scard>\n";
    return CByteArray(xml, false);
}

CByteArray APL_DocVersionInfo::getCSV() {
    std::vector<std::string> fields;
    for (const auto& value : versionValues(*this))
        fields.push_back(value.second);
    // Columns sixteen and seventeen, after the fifteen version values.
    fields.push_back(base64OnOneLine(base64Text(m_card->getFileInfo()->getData())));
    fields.push_back(base64OnOneLine(base64Text(m_card->getFileTokenInfo()->getData())));
    return CByteArray(csvLine(fields), false);
}

CByteArray APL_DocVersionInfo::getTLV() {
    // Both files are fetched before the buffer is filled, so an error thrown by either leaves no
    // half-built TLV.
    const CByteArray& cardInfo = m_card->getFileInfo()->getData();
    const CByteArray& tokenInfo = m_card->getFileTokenInfo()->getData();
    CTLVBuffer tlv;
    tlv.SetTagData(TLV_TAG_CARD_INFO, cardInfo.GetBytes(), cardInfo.Size());
    tlv.SetTagData(TLV_TAG_TOKEN_INFO, tokenInfo.GetBytes(), tokenInfo.Size());
    return extractTLV(tlv);
}

}  // namespace Velna
