/*
 * Turns one PIN's description, usage code and tries left into text and TLV. pinP15Record packs
 * them into one tagged record; pinXML and pinCSV print a few values openly and attach that record
 * in Base64, while pinTLV wraps it. Nothing here reads the card: the caller fills tPinExport
 * first.
 */
#include "applayer/card/PinExport.h"

#include "applayer/card/XMLDoc.h"
#include "common/TLVBuffer.h"

namespace Velna {

namespace {

// The Base64 of the record, empty when the encoder gave none.
std::string RecordBase64(const tPinExport& pin) {
    std::string text;
    exportBase64(pinP15Record(pin), text);
    return text;
}

}  // namespace

CByteArray pinP15Record(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    CTLVBuffer buffer;
    setTLVText(buffer, 0, p15.bValid ? "1" : "0");
    setTLVText(buffer, 1, p15.csLabel.c_str());
    setTLVText(buffer, 2, exportNumber(p15.ulObjectFlags));
    setTLVText(buffer, 3, exportNumber(p15.ulAuthID));
    setTLVText(buffer, 4, exportNumber(p15.ulUserConsent));
    setTLVText(buffer, 5, exportNumber(p15.ulID));
    setTLVText(buffer, 6, exportNumber(p15.ulPinFlags));
    setTLVText(buffer, 7, exportNumber(p15.ulPinType));
    setTLVText(buffer, 8, exportNumber(p15.ulMinLen));
    setTLVText(buffer, 9, exportNumber(p15.ulStoredLen));
    setTLVText(buffer, 10, exportNumber(p15.ulMaxLen));
    setTLVText(buffer, 11, exportNumber(p15.ulPinRef));
    setTLVText(buffer, 12, std::string(1, static_cast<char>(p15.ucPadChar)));
    setTLVText(buffer, 13, exportNumber(p15.encoding));
    setTLVText(buffer, 14, p15.csLastChange.c_str());
    setTLVText(buffer, 15, p15.csPath.c_str());
    // Tags 0 to 15 come from the card's description; the last two are the values the caller
    // supplied for this export.
    setTLVText(buffer, 16, exportNumber(pin.usage));
    // std::to_string keeps the sign, so an unknown count of -1 is written as "-1".
    setTLVText(buffer, 17, std::to_string(pin.triesLeft));
    return extractTLV(buffer);
}

std::string pinXML(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    std::string xml = "<pin>\n";
    xml += "\t<type>" + exportNumber(p15.ulPinType) + "</type>\n";
    xml += "\t<id>" + exportNumber(p15.ulID) + "</id>\n";
    xml += "\t<usage_code>" + exportNumber(pin.usage) + "</usage_code>\n";
    xml += "\t<tries_left>" + std::to_string(pin.triesLeft) + "</tries_left>\n";
    xml += "\t<flags>" + exportNumber(p15.ulPinFlags) + "</flags>\n";
    xml += "\t<label>" + xmlEscape(p15.csLabel.c_str()) + "</label>\n";
    std::string base64;
    // A failed encoding drops the whole p15_struct element, and the rest of the XML is still
    // returned.
    if (exportBase64(pinP15Record(pin), base64))
        xml += "\t<p15_struct>" + base64OnOneLine(base64) + "</p15_struct>\n";
    xml += "</pin>\n";
    return xml;
}

std::string pinCSV(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    std::string csv;
    // The record's field is written even when its Base64 is empty, so a row keeps its seven
    // separators.
    for (const std::string& field :
         {exportNumber(p15.ulPinType), exportNumber(p15.ulID), exportNumber(pin.usage), std::to_string(pin.triesLeft),
          exportNumber(p15.ulPinFlags), csvField(p15.csLabel.c_str()), base64OnOneLine(RecordBase64(pin))})
        csv += field + ";";
    return csv;
}

CByteArray pinTLV(const tPinExport& pin) {
    // The local record keeps the bytes alive while SetTagData reads them through the raw pointer.
    const CByteArray record = pinP15Record(pin);
    CTLVBuffer buffer;
    buffer.SetTagData(0, record.GetBytes(), record.Size());
    return extractTLV(buffer);
}

}  // namespace Velna
