/*
 * Writes one PIN's description as TLV, XML or CSV. All three carry the record that pinP15Record
 * builds from numbered text fields: the TLV form wraps its raw bytes, the XML and CSV forms hold
 * it as Base64 beside a few readable fields. Tag numbers and column order are therefore part of
 * the output, and changing them changes what a reader of the exports finds.
 */
#include "applayer/PinExport.h"

#include "applayer/XMLDoc.h"
#include "common/TLVBuffer.h"

namespace Velna {

namespace {

// Numbers as the exports have always shown them: signed 32-bit decimal.
std::string Number(unsigned long value) { return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))); }

// The length comes from the string's size, so no terminating zero is stored and a zero byte inside
// the text is kept.
void SetText(CTLVBuffer& buffer, unsigned char tag, const std::string& text) {
    buffer.SetTagData(tag, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<unsigned long>(text.size()));
}

// The Base64 of the record, empty when the encoder gave none.
std::string RecordBase64(const tPinExport& pin) {
    std::string text;
    exportBase64(pinP15Record(pin), text);
    return text;
}

}  // namespace

// Every value is stored as text, numbers as decimal digits, under tags 0 to 17. Tags 0 to 15 come
// from the card's PIN structure, 16 and 17 from the export's own fields.
CByteArray pinP15Record(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    CTLVBuffer buffer;
    SetText(buffer, 0, p15.bValid ? "1" : "0");
    SetText(buffer, 1, p15.csLabel.c_str());
    SetText(buffer, 2, Number(p15.ulObjectFlags));
    // Number keeps the low 32 bits and reads them as signed: 0xFFFFFFFF is written as -1,
    // 0x7FFFFFFF as 2147483647.
    SetText(buffer, 3, Number(p15.ulAuthID));
    SetText(buffer, 4, Number(p15.ulUserConsent));
    SetText(buffer, 5, Number(p15.ulID));
    SetText(buffer, 6, Number(p15.ulPinFlags));
    SetText(buffer, 7, Number(p15.ulPinType));
    SetText(buffer, 8, Number(p15.ulMinLen));
    SetText(buffer, 9, Number(p15.ulStoredLen));
    SetText(buffer, 10, Number(p15.ulMaxLen));
    SetText(buffer, 11, Number(p15.ulPinRef));
    // The padding character goes in as one raw byte, not as digits. Building the string by count
    // keeps that byte even when it is zero, where a C string would come out empty.
    SetText(buffer, 12, std::string(1, static_cast<char>(p15.ucPadChar)));
    SetText(buffer, 13, Number(p15.encoding));
    SetText(buffer, 14, p15.csLastChange.c_str());
    SetText(buffer, 15, p15.csPath.c_str());
    SetText(buffer, 16, Number(pin.usage));
    SetText(buffer, 17, std::to_string(pin.triesLeft));
    return extractTLV(buffer);
}

std::string pinXML(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    std::string xml = "<pin>\n";
    xml += "\t<type>" + Number(p15.ulPinType) + "</type>\n";
    xml += "\t<id>" + Number(p15.ulID) + "</id>\n";
    xml += "\t<usage_code>" + Number(pin.usage) + "</usage_code>\n";
    xml += "\t<tries_left>" + std::to_string(pin.triesLeft) + "</tries_left>\n";
    xml += "\t<flags>" + Number(p15.ulPinFlags) + "</flags>\n";
    // The label is free text, so it is escaped to keep characters such as < from breaking the
    // markup; the elements above hold only numbers.
    xml += "\t<label>" + xmlEscape(p15.csLabel.c_str()) + "</label>\n";
    std::string base64;
    // When the encoding fails the whole element is left out, whereas pinCSV keeps its column and
    // leaves it empty.
    if (exportBase64(pinP15Record(pin), base64))
        xml += "\t<p15_struct>" + base64OnOneLine(base64) + "</p15_struct>\n";
    xml += "</pin>\n";
    return xml;
}

std::string pinCSV(const tPinExport& pin) {
    const tPin& p15 = pin.pin;
    std::string csv;
    // Seven columns, each followed by a semicolon, the last one too. Only the label goes through
    // csvField, being the one free text among them.
    for (const std::string& field :
         {Number(p15.ulPinType), Number(p15.ulID), Number(pin.usage), std::to_string(pin.triesLeft),
          Number(p15.ulPinFlags), csvField(p15.csLabel.c_str()), base64OnOneLine(RecordBase64(pin))})
        csv += field + ";";
    return csv;
}

CByteArray pinTLV(const tPinExport& pin) {
    const CByteArray record = pinP15Record(pin);
    CTLVBuffer buffer;
    // Tag 0 here holds the entire record; the tag 0 inside that record is its validity flag, so a
    // reader has to unpack two levels.
    buffer.SetTagData(0, record.GetBytes(), record.Size());
    return extractTLV(buffer);
}

}  // namespace Velna
