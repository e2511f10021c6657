// Writes small PDF files object by object with a classic cross-reference table, so that the tests
// can make exactly the structures they need (form and annotation layouts, free entries, odd strings).
#pragma once

#include <map>
#include <string>

namespace Velna::pdftest {

class PdfBuilder {
public:
    // body: the object's text between "num gen obj" and "endobj".
    PdfBuilder& object(int num, const std::string& body, int gen = 0);
    PdfBuilder& stream(int num, const std::string& dict, const std::string& data);
    // An entry listed as free with this generation (a deleted object whose number may be reused).
    PdfBuilder& freeEntry(int num, int gen);
    // Trailer entries besides /Size, e.g. "/Root 1 0 R /Info 6 0 R".
    PdfBuilder& trailer(const std::string& entries);
    PdfBuilder& version(const std::string& version);
    std::string build() const;

private:
    struct Entry {
        int gen = 0;
        bool free = false;
        std::string text;
    };
    std::map<int, Entry> m_entries;
    std::string m_trailer;
    std::string m_version = "1.4";
};

// A one-page document: catalog 1, pages 2, page 3 (A4, Helvetica text), content 4, font 5, info 6.
// catalogExtra and pageExtra go into those dictionaries; objects 7 and up are free for the caller.
PdfBuilder basicDocument(const std::string& catalogExtra = "", const std::string& pageExtra = "", bool withId = true);

// A one-page document whose page is the size given (in points) and blue on its left half: a page of
// any size whose picture shows where it was drawn.
std::string halfBluePage(int width, int height);

// A blank one-page document whose page dictionary holds the boxes as given, for example
// "/MediaBox [100 200 695.28 1041.89] /CropBox [...] /Rotate 90": pages cut or imposed by other tools.
std::string pageWithBoxes(const std::string& boxes);

}  // namespace Velna::pdftest
