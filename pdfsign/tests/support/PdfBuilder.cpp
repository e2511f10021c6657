/*
 * Assembles a PDF in memory from numbered entries kept in a map, so objects may be given in any
 * order and come out in ascending number. The setters store text and return the builder for
 * chaining; build() does the layout, noting byte offsets while it appends the bodies and then
 * writing the table, trailer and startxref from them. The functions after it are ready documents
 * made with the builder. basicDocument() hands back the builder so that a caller can still add or
 * replace objects, while the other two return finished bytes.
 */
#include "pdfsign/tests/support/PdfBuilder.h"

#include <cstdio>
#include <vector>

namespace Velna::pdftest {

// A number given twice keeps the last call, whether that was an object or a free entry, so a
// caller can override an object of basicDocument().
PdfBuilder& PdfBuilder::object(int num, const std::string& body, int gen) {
    m_entries[num] =
        Entry{gen, false, std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n"};
    return *this;
}

PdfBuilder& PdfBuilder::stream(int num, const std::string& dict, const std::string& data) {
    // /Length counts the data alone: the line break before endstream is outside it. The data "BT"
    // gives /Length 2. The dict text must not bring a /Length of its own.
    std::string body =
        "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    return object(num, body);
}

PdfBuilder& PdfBuilder::freeEntry(int num, int gen) {
    m_entries[num] = Entry{gen, true, ""};
    return *this;
}

PdfBuilder& PdfBuilder::trailer(const std::string& entries) {
    m_trailer = entries;
    return *this;
}

PdfBuilder& PdfBuilder::version(const std::string& version) {
    m_version = version;
    return *this;
}

std::string PdfBuilder::build() const {
    // The comment line of bytes above 127 is the customary sign to transfer tools that the file is
    // binary. It is part of the output before the first offset is taken, so the offsets include
    // it.
    std::string out = "%PDF-" + m_version + "\n%\xE2\xE3\xCF\xD3\n";
    // The map is sorted, so its last key is the highest number, and entry 0 adds one: objects 1
    // and 3 give size 4. A free entry with the highest number counts too. An offset of -1 marks a
    // number without a body.
    const int size = m_entries.empty() ? 1 : m_entries.rbegin()->first + 1;
    std::vector<long> offsets(static_cast<size_t>(size), -1);
    for (const auto& [num, entry] : m_entries) {
        if (!entry.free) {
            // Taken before the text is appended, so the offset points at the first digit of "num
            // gen obj", where a reader expects it.
            offsets[static_cast<size_t>(num)] = static_cast<long>(out.size());
            out += entry.text;
        }
    }
    // Free entries (every number not in use) are chained from entry 0.
    std::vector<int> freeNumbers;
    for (int num = 1; num < size; ++num) {
        if (offsets[static_cast<size_t>(num)] < 0) {
            freeNumbers.push_back(num);
        }
    }
    const long xref = static_cast<long>(out.size());
    out += "xref\n0 " + std::to_string(size) + "\n";
    char line[32];
    // Table lines must be exactly 20 bytes, which is why a space stands before the line break.
    // Entry 0 heads the free list: with objects 1 and 4 in use, it names 2, entry 2 names 3, and
    // entry 3 names 0 to close the chain.
    std::snprintf(line, sizeof line, "%010d 65535 f \n", freeNumbers.empty() ? 0 : freeNumbers.front());
    out += line;
    size_t nextFree = 1;
    for (int num = 1; num < size; ++num) {
        if (offsets[static_cast<size_t>(num)] >= 0) {
            std::snprintf(line, sizeof line, "%010ld %05d n \n", offsets[static_cast<size_t>(num)],
                          m_entries.at(num).gen);
        } else {
            // A number that was skipped has no map entry and gets generation 0; one set by
            // freeEntry() keeps the generation it was given.
            const auto it = m_entries.find(num);
            const int gen = it == m_entries.end() ? 0 : it->second.gen;
            const int next = nextFree < freeNumbers.size() ? freeNumbers[nextFree] : 0;
            ++nextFree;
            std::snprintf(line, sizeof line, "%010d %05d f \n", next, gen);
        }
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " " + m_trailer + " >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
}

PdfBuilder basicDocument(const std::string& catalogExtra, const std::string& pageExtra, bool withId) {
    PdfBuilder pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .object(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R >> >> " +
                    pageExtra + " >>")
        .stream(4, "", "BT /F1 24 Tf 72 760 Td (Signing test document) Tj ET")
        .object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
        .object(6, "<< /Producer (jurn tests) /Title <FEFF0041000D0042> >>");
    std::string trailer = "/Root 1 0 R /Info 6 0 R";
    if (withId) {
        trailer += " /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";
    }
    pdf.trailer(trailer);
    return pdf;
}

std::string halfBluePage(int width, int height) {
    // Dividing by 2.0 below keeps half points: a width of 595 fills 297.5. The rectangle starts at
    // the page origin, the lower left corner.
    const std::string box = std::to_string(width) + " " + std::to_string(height);
    PdfBuilder pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Contents 4 0 R >>")
        .stream(4, "", "0 0 1 rg 0 0 " + std::to_string(width / 2.0) + " " + std::to_string(height) + " re f")
        .trailer("/Root 1 0 R");
    return pdf.build();
}

std::string pageWithBoxes(const std::string& boxes) {
    // The boxes go into the page dictionary unchecked, so a test can also pass unusual values. The
    // empty content stream has /Length 0.
    PdfBuilder pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .object(3, "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R >>")
        .stream(4, "", "")
        .trailer("/Root 1 0 R");
    return pdf.build();
}

}  // namespace Velna::pdftest
