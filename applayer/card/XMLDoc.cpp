/*
 * Writes rendered objects to files and supplies the text and TLV building blocks that the
 * renderings are made from. The three write methods each ask the derived class for a rendering and
 * hand its bytes to writeToFile. The free functions build on one another: csvLine on csvField,
 * base64Text on exportBase64, and listTLV on extractTLV.
 */
#include "applayer/card/XMLDoc.h"

#include "applayer/card/AppLayer.h"
#include "common/TLVBuffer.h"
#include "pdfsign/ByteSink.h"
#include "pdfsign/OutputFile.h"
#include "pdfsign/PDFSigningDoc.h"

#include <xercesc/internal/MemoryManagerImpl.hpp>
#include <xercesc/util/Base64.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace Velna {

namespace {

// Longest Base64 text that an export takes.
const XMLSize_t MAX_BASE64_LENGTH = 2000000000;

}  // namespace

APL_XMLDoc::APL_XMLDoc() : m_cryptoFwk(CAppLayer::instance().getCryptoFwk()) {}

APL_XMLDoc::~APL_XMLDoc() = default;

bool APL_XMLDoc::writeXmlToFile(const char* csFilePath) { return writeToFile(getXML(false), csFilePath); }

bool APL_XMLDoc::writeCsvToFile(const char* csFilePath) { return writeToFile(getCSV(), csFilePath); }

bool APL_XMLDoc::writeTlvToFile(const char* csFilePath) { return writeToFile(getTLV(), csFilePath); }

bool APL_XMLDoc::writeToFile(const CByteArray& data, const char* csFilePath) {
    if (csFilePath == nullptr)
        return false;
    // A new file beside the old one, synced and renamed over it: a failed write leaves the old file.
    return pdfsign::writeFileReplacing(csFilePath, false, [&data](pdfsign::ByteSink& sink) {
               // With no bytes the sink is not called at all, and success is still reported to the
               // file writer.
               if (data.Size() > 0)
                   sink.write(reinterpret_cast<const char*>(data.GetBytes()), data.Size());
               return static_cast<int>(pdfSaveOk);
           }) == pdfSaveOk;
}

APL_Crypto::~APL_Crypto() = default;

bool exportBase64(const CByteArray& data, std::string& text) {
    // Cleared first, so that both failure returns leave an empty text and not the caller's earlier
    // content.
    text.clear();
    // The encoder's own memory manager: the XML library then needs no process-wide start.
    xercesc::MemoryManagerImpl memory;
    XMLSize_t length = 0;
    XMLByte* encoded = xercesc::Base64::encode(data.GetBytes(), data.Size(), &length, &memory);
    if (encoded == nullptr)
        return false;
    // By the encoder's layout 45 bytes become 60 characters and a line feed, so the limit is
    // reached at about 1.47 billion input bytes.
    const bool usable = length <= MAX_BASE64_LENGTH;
    if (usable)
        text.assign(reinterpret_cast<const char*>(encoded), length);
    // The encoder allocated the text from this manager, so it goes back to the same one, also when
    // the text was too long to use.
    memory.deallocate(encoded);
    return usable;
}

// The length stays the same, and the line feed after the last line becomes a trailing space.
std::string base64OnOneLine(const std::string& base64) {
    std::string text = base64;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// One pass over the input, so the "&" of an entity just written is not escaped again: a<b gives
// a&lt;b. Text that already holds entities is escaped once more, &amp; becoming &amp;amp;. Bytes
// of multi-byte UTF-8 characters match no case and are copied unchanged.
std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// For example a;"b" becomes "a;""b""", while a text with only commas or spaces is returned as it
// is.
std::string csvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The fields a and b;c give a;"b;c"; with the separator after the last one too. No fields give an
// empty text.
std::string csvLine(const std::vector<std::string>& fields) {
    std::string csv;
    for (const std::string& field : fields)
        csv += csvField(field) + ";";
    return csv;
}

std::string base64Text(const CByteArray& data) {
    std::string base64;
    // The result can be ignored because a failure leaves the text empty.
    exportBase64(data, base64);
    return base64;
}

CByteArray extractTLV(CTLVBuffer& buffer) {
    const unsigned long length = buffer.GetLengthNeeded();
    if (length == 0)
        return CByteArray();
    std::vector<unsigned char> bytes(length);
    const unsigned long written = buffer.Extract(bytes.data(), length);
    // Only the bytes that Extract reports as written are taken, not the whole buffer.
    return CByteArray(bytes.data(), written);
}

CByteArray listTLV(unsigned char outerTag, const std::vector<CByteArray>& records) {
    CTLVBuffer inner;
    CByteArray size;
    size.AppendLong(static_cast<uint32_t>(records.size()));
    // The count goes in even for an empty list, so the inner buffer holds at least this one
    // record.
    inner.SetTagData(0, size.GetBytes(), size.Size());
    unsigned char tag = 1;
    for (const CByteArray& record : records)
        inner.SetTagData(tag++, record.GetBytes(), record.Size());
    const CByteArray encoded = extractTLV(inner);
    CTLVBuffer outer;
    outer.SetTagData(outerTag, encoded.GetBytes(), encoded.Size());
    return extractTLV(outer);
}

void setTLVText(CTLVBuffer& buffer, unsigned char tag, const std::string& text) {
    buffer.SetTagData(tag, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<unsigned long>(text.size()));
}

std::string exportNumber(unsigned long value) {
    // Keeps the low 32 bits and reads them as signed: 2147483647 stays as it is, and 4294967295 is
    // written as -1.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

}  // namespace Velna
