/*
 * Turns one certificate into XML, CSV or TLV for the exports of a single certificate and of the
 * whole store. Each form carries the DER bytes and the record that certifP15Record builds, in
 * Base64 in the two text forms and raw in the TLV form; only the text forms show label and status.
 */
#include "applayer/certificates/CertifExport.h"

#include "applayer/card/XMLDoc.h"
#include "common/TLVBuffer.h"

namespace Velna {

namespace {

// Each value of the record was formatted into a buffer of 50 bytes.
const size_t P15_TEXT_MAX = 49;

// A text of 60 bytes keeps its first 49; a shorter one stays whole.
void SetRecordText(CTLVBuffer& buffer, unsigned char tag, const std::string& text) {
    setTLVText(buffer, tag, text.substr(0, P15_TEXT_MAX));
}

// The Base64 of the bytes, empty when the encoder gave none.
std::string Base64(const CByteArray& data) {
    std::string text;
    exportBase64(data, text);
    return text;
}

}  // namespace

// Readers find a value by its tag, so a tag must not move to another field.
CByteArray certifP15Record(const tCert& p15) {
    CTLVBuffer buffer;
    SetRecordText(buffer, 0, p15.bValid ? "1" : "0");
    SetRecordText(buffer, 1, p15.csLabel);
    SetRecordText(buffer, 2, exportNumber(p15.ulObjectFlags));
    SetRecordText(buffer, 3, exportNumber(p15.ulAuthID));
    SetRecordText(buffer, 4, exportNumber(p15.ulUserConsent));
    SetRecordText(buffer, 5, exportNumber(p15.ulID));
    SetRecordText(buffer, 6, p15.bAuthority ? "1" : "0");
    SetRecordText(buffer, 7, p15.bImplicitTrust ? "1" : "0");
    SetRecordText(buffer, 8, p15.csPath);
    return extractTLV(buffer);
}

// Only the label can hold markup characters, so it alone is escaped.
std::string certifXML(const tCertifExport& cert) {
    std::string xml = "<certificate>\n";
    xml += "\t<label>" + xmlEscape(cert.label) + "</label>\n";
    xml += "\t<status>" + std::to_string(cert.status) + "</status>\n";
    xml += "\t<data encoding=\"base64\">\n" + Base64(cert.der) + "</data>\n";
    xml += "\t<p15_struct encoding=\"base64\">\n" + Base64(certifP15Record(cert.p15)) + "</p15_struct>\n";
    xml += "</certificate>\n";
    return xml;
}

// Line breaks inside the Base64 would split the row, so both encoded fields are put on one line.
std::string certifCSV(const tCertifExport& cert) {
    std::string csv;
    for (const std::string& field :
         {csvField(cert.label), std::to_string(cert.status), base64OnOneLine(Base64(cert.der)),
          base64OnOneLine(Base64(certifP15Record(cert.p15)))})
        csv += field + ";";
    return csv;
}

CByteArray certifTLV(const CByteArray& der, const tCert& p15) {
    const CByteArray record = certifP15Record(p15);
    CTLVBuffer buffer;
    buffer.SetTagData(0, der.GetBytes(), der.Size());
    // The record is itself TLV, nested as the value of tag 1.
    buffer.SetTagData(1, record.GetBytes(), record.Size());
    return extractTLV(buffer);
}

}  // namespace Velna
