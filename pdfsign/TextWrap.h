// Measuring, wrapping and cutting WINDOWS-1252 text for the appearance's content stream.
#pragma once

#include <string>

namespace Velna::pdfsign {

struct EmbeddedFont;

// Width in points of WINDOWS-1252 text set in the font at the size.
double textWidth(const std::string& text, const EmbeddedFont& font, double size);

// The text as the inside of a content-stream string: "(", ")" and "\" get a backslash.
std::string escapeForString(const std::string& text);

// "51." for 51, "-51." for -51, "0." for 0: a whole number of points with a trailing point.
std::string wholePoints(double value);

struct WrapRequest {
    double maxWidth = 0;  // width of every line
    double size = 8;      // font size
    int maxLines = 1;
    double lineSpacing = 10;
    double firstLineWidth = 0;  // 0: the first line is maxWidth wide
};

struct WrappedText {
    // "(line 1) Tj\r\n" with a "dx -d Td" move before each further line; a cut text ends with
    // "\(...\)) Tj \r\n".
    std::string content;
    int lines = 1;
    bool cut = false;
};

// Splits the text into words at white space and sets them in lines of the request's widths, at most
// maxLines of them. A text that does not fit ends with "(...)" on its last line; a word that is wider
// than a whole line is cut to its longest beginning that leaves room for "(...)".
WrappedText wrapText(const std::string& text, const EmbeddedFont& font, const WrapRequest& request);

}  // namespace Velna::pdfsign
