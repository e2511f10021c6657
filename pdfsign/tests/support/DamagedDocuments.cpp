/*
 * Produces damaged PDF bytes for tests, either by editing a finished file without correcting its
 * stored offsets or by building a small document with one false entry. The editing functions
 * return their input unchanged when they don't find their place.
 */
#include "pdfsign/tests/support/DamagedDocuments.h"

#include "pdfsign/tests/support/PdfBuilder.h"

namespace Velna::pdftest {

std::string withObjectCutOut(const std::string& pdf, int num) {
    const std::string start = "\n" + std::to_string(num) + " 0 obj\n";
    const size_t at = pdf.find(start);
    if (at == std::string::npos)
        return pdf;
    const std::string end = "endobj\n";
    const size_t after = pdf.find(end, at);
    if (after == std::string::npos)
        return pdf;
    // Keeps the newline before the object; later bytes move forward while the cross-reference
    // offsets stay.
    return pdf.substr(0, at + 1) + pdf.substr(after + end.size());
}

std::string withBytesAfterHeader(const std::string& pdf) {
    const size_t line = pdf.find('\n');
    if (line == std::string::npos)
        return pdf;
    return pdf.substr(0, line + 1) + "%inserted by a mail gateway\n" + pdf.substr(line + 1);
}

std::string streamPastTheEnd() {
    const std::string metadata = "<x:xmpmeta>" + std::string(2000, ' ') + "</x:xmpmeta>";
    PdfBuilder pdf = basicDocument("/Metadata 7 0 R");
    pdf.stream(7, "/Type /Metadata /Subtype /XML", metadata);
    std::string bytes = pdf.build();
    // The length spelled with as many digits, so that every offset stays right: 9 thousand and some
    // bytes where 2 thousand and some are.
    const size_t length = bytes.find("/Length " + std::to_string(metadata.size()));
    // Skips the 8 characters of "/Length " to the first digit: 2023 becomes 9023.
    if (length != std::string::npos)
        bytes[length + 8] = '9';
    return bytes;
}

std::string pageThatDoesNotLoad() {
    PdfBuilder pdf = basicDocument();
    // The page tree counts two pages, but object 7 is never added here.
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>");
    return pdf.build();
}

}  // namespace Velna::pdftest
