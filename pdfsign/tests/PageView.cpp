/*
 * Runs the poppler command line tools on a PDF and turns their output into words with boxes and
 * into pixels, so that tests can compare what a page shows with where it should be. shownBox
 * carries a page rectangle into the frame both outputs use, y growing downward from the top left,
 * and contains then checks a word against it. Where a tool fails, the caller gets an empty result
 * and no test failure, so it has to check for that.
 */
#include "pdfsign/tests/PageView.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Velna::pdftest {

namespace {

// The value of attribute name="..." inside one tag.
double attribute(const std::string& tag, const std::string& name) {
    // The leading space keeps a name from matching the tail of a longer one. The value begins
    // after the space, the name, the equals sign and the quote, hence size + 3; strtod stops at
    // the closing quote.
    const size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0 : std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

std::string unescapeHtml(std::string text) {
    // The ampersand comes last, so that "&amp;lt;" becomes "&lt;" and is not decoded again to "<".
    static const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                                   {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::char_traits<char>::length(entity), character);
        }
    }
    return text;
}

}  // namespace

std::vector<PageWords> pageWords(const std::string& pdf) {
    const CommandResult run = runCommand("pdftotext -bbox " + quoted(pdf) + " -");
    std::vector<PageWords> pages;
    if (run.exitCode != 0) {
        return pages;
    }
    const std::string& html = run.output;
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        const size_t tagEnd = html.find('>', at);
        if (tagEnd == std::string::npos) {
            break;
        }
        const std::string tag = html.substr(at, tagEnd - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.push_back(PageWords{attribute(tag, "width"), attribute(tag, "height"), {}});
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            const size_t close = html.find("</word>", tagEnd);
            WordBox word;
            word.text = unescapeHtml(html.substr(tagEnd + 1, close - tagEnd - 1));
            word.xMin = attribute(tag, "xMin");
            word.yMin = attribute(tag, "yMin");
            word.xMax = attribute(tag, "xMax");
            word.yMax = attribute(tag, "yMax");
            pages.back().words.push_back(word);
        }
        at = tagEnd + 1;
    }
    return pages;
}

bool ShownBox::contains(const WordBox& word, double slack) const {
    return word.xMin >= xMin - slack && word.xMax <= xMax + slack && word.yMin >= yMin - slack &&
           word.yMax <= yMax + slack;
}

// rect may name its corners in either order, box must start at its lower left. With box 0 0 600
// 800, rect 10 20 110 50 is shown at 10 750 110 780 unturned, 20 10 50 110 at 90, 490 20 590 50 at
// 180 and 750 490 780 590 at 270.
ShownBox shownBox(const PDFRectangle& rect, const PDFRectangle& box, int rotation) {
    const double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
    const double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
    switch (rotation) {
    case 90:
        return {y1 - box.y1, x1 - box.x1, y2 - box.y1, x2 - box.x1};
    case 180:
        return {box.x2 - x2, y1 - box.y1, box.x2 - x1, y2 - box.y1};
    case 270:
        return {box.y2 - y2, box.x2 - x2, box.y2 - y1, box.x2 - x1};
    default:
        return {x1 - box.x1, box.y2 - y2, x2 - box.x1, box.y2 - y1};
    }
}

Raster renderPage(const std::string& pdf, int page) {
    TempDir dir;
    const std::string prefix = dir.file("page");
    const std::string number = std::to_string(page);
    const CommandResult run = runCommand("pdftoppm -cropbox -r 72 -singlefile -f " + number + " -l " + number + " " +
                                         quoted(pdf) + " " + quoted(prefix));
    Raster raster;
    if (run.exitCode != 0) {
        return raster;
    }
    const std::string ppm = readFile(prefix + ".ppm");
    int width = 0, height = 0, maxValue = 0, headerLength = 0;
    // %n is not counted in sscanf's result, so 3 means that the numbers were read. A maximum of
    // 255 means one byte per colour sample, which the size below relies on.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &headerLength) != 3 || maxValue != 255) {
        return raster;
    }
    const size_t start = static_cast<size_t>(headerLength) + 1;  // one white-space byte ends the header
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (ppm.size() < start + size) {
        return raster;
    }
    raster.width = width;
    raster.height = height;
    raster.rgb.assign(ppm.begin() + static_cast<long>(start), ppm.begin() + static_cast<long>(start + size));
    return raster;
}

}  // namespace Velna::pdftest
