// What a reader of a signed file sees: the words of each page with their boxes (pdftotext -bbox) and
// pages rendered to pixels (pdftoppm), both in the page's shown frame: origin at the top left, turned
// by the page's rotation, in points at 72 dots per inch.
#pragma once

#include "pdfsign/PDFSigningDoc.h"

#include <string>
#include <vector>

namespace Velna::pdftest {

struct WordBox {
    std::string text;  // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PageWords {
    double width = 0, height = 0;
    std::vector<WordBox> words;
};

// The pages of the file as pdftotext reads them; empty when it cannot.
std::vector<PageWords> pageWords(const std::string& pdf);

struct ShownBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool contains(const WordBox& word, double slack) const;
};

// Where a rectangle in page space is shown on a page with this box (its crop box: the part of the
// page that viewers show) and rotation.
ShownBox shownBox(const PDFRectangle& rect, const PDFRectangle& pageBox, int rotation);

struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// One page rendered at 72 dots per inch, one pixel per point, its crop box as viewers show it; empty
// when pdftoppm fails.
Raster renderPage(const std::string& pdf, int page);

}  // namespace Velna::pdftest
