// APL_XMLDoc: the base of every object of the application layer that exports itself as XML, CSV
// and TLV (documents, PINs, certificates), and the conventions those exports share:
//  - XML is built as bytes; a full rendering starts with XML_DECLARATION, which noHeader leaves
//    out (for a rendering embedded in another); each element line ends with a line feed;
//  - byte content is Base64 (exportBase64), as the XML library's encoder writes it, with line
//    feeds; in CSV those line feeds become spaces;
//  - text from the card is written with the five XML entities where it would break the markup;
//  - CSV is one line, each field followed by ";", no final line break; a field that holds ";", a
//    double quote or a line break is quoted (double quotes doubled inside);
//  - TLV is a CTLVBuffer written with Extract.
// APL_Crypto is the base of the PIN and certificate objects.
#ifndef JURN_APPLAYER_XMLDOC_H
#define JURN_APPLAYER_XMLDOC_H

#include "common/ByteArray.h"
#include "common/Mutex.h"

#include <string>
#include <vector>

namespace Velna {

class APL_CryptoFwk;
class CTLVBuffer;

const char* const XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class APL_XMLDoc {
public:
    virtual ~APL_XMLDoc();
    APL_XMLDoc(const APL_XMLDoc&) = delete;
    APL_XMLDoc& operator=(const APL_XMLDoc&) = delete;

    virtual CByteArray getXML(bool bNoHeader = false) = 0;
    virtual CByteArray getCSV() = 0;
    virtual CByteArray getTLV() = 0;
    // Render, then write the whole rendering to the file (the XML with its declaration); false
    // when the file cannot be written.
    virtual bool writeXmlToFile(const char* csFilePath);
    virtual bool writeCsvToFile(const char* csFilePath);
    virtual bool writeTlvToFile(const char* csFilePath);

    // Writes the bytes to the file, replacing it only once they are all on disk; false when it
    // cannot be written, and then the earlier file is left as it was.
    static bool writeToFile(const CByteArray& data, const char* csFilePath);

protected:
    // VELNA_ERR_CHECK when the application layer has no cryptographic framework.
    APL_XMLDoc();

    APL_CryptoFwk* m_cryptoFwk;  // the application layer's
    CMutex m_docMutex;
};

class APL_Crypto : public APL_XMLDoc {
public:
    ~APL_Crypto() override;
    virtual bool isAllowed() { return true; }

protected:
    APL_Crypto() = default;
};

// The Base64 text of the bytes as the XML library encodes it (lines of 60 characters, each ended
// by a line feed); false, with an empty text, when the encoder gives nothing usable.
bool exportBase64(const CByteArray& data, std::string& text);
// The same text with each line feed turned into a space, (a CSV field, an attribute-free XML element).
std::string base64OnOneLine(const std::string& base64);
// Text with "&", "<", ">", '"' and "'" written as XML entities.
std::string xmlEscape(const std::string& text);
// A CSV field, quoted when it must be.
std::string csvField(const std::string& text);
// The fields as one CSV line: each quoted when it must be and followed by ";".
std::string csvLine(const std::vector<std::string>& fields);
// exportBase64's text, empty when it gives none.
std::string base64Text(const CByteArray& data);
// The encoding that Extract writes; empty when the buffer holds no record.
CByteArray extractTLV(CTLVBuffer& buffer);
// The TLV of a list: an inner buffer with tag 0 the count (4 bytes) and tags 1 to n the records,
// as the single value of the outer tag.
CByteArray listTLV(unsigned char outerTag, const std::vector<CByteArray>& records);
// A text as the value of a TLV tag.
void setTLVText(CTLVBuffer& buffer, unsigned char tag, const std::string& text);
// A number as the exports have always written it: signed 32-bit decimal.
std::string exportNumber(unsigned long value);

}  // namespace Velna

#endif
