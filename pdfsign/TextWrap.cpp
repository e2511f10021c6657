/*
 * Turns a text into the string-showing operators of a content stream, broken into lines by
 * measured width. wrapText drives the rest: it splits the text with words(), adds words while they
 * fit, and starts a line or cuts the text when one does not. Widths come from the plain text
 * through textWidth; escapeForString is applied only on output, because the backslashes it adds
 * are not drawn.
 */
#include "pdfsign/TextWrap.h"

#include "pdfsign/AppearanceResources.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Velna::pdfsign {

namespace {

const char kEllipsis[] = "(...)";
// Closes a line that was cut: the ellipsis, escaped, inside the line's string.
const char kCutEnd[] = "\\(...\\)) Tj \r\n";

// Byte 0xA0, the no-break space of WINDOWS-1252, is not in the list, so it holds its neighbours
// together as one word.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    std::string word;
    for (const char c : text) {
        if (isWhiteSpace(c)) {
            if (!word.empty()) {
                list.push_back(std::move(word));
                // A moved-from string has no specified value; clear() makes it empty again for the
                // next word.
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        list.push_back(std::move(word));
    }
    return list;
}

// The longest beginning of the word, shorter than the word itself, that is not wider than the limit.
std::string longestProperPrefix(const std::string& word, const EmbeddedFont& font, double size, double limit) {
    // Starts at size - 1 and ends with the empty prefix; a negative limit refuses even that and
    // falls through to the empty result.
    for (size_t length = word.size(); length-- > 0;) {
        std::string prefix = word.substr(0, length);
        if (textWidth(prefix, font, size) <= limit) {
            return prefix;
        }
    }
    return std::string();
}

}  // namespace

double textWidth(const std::string& text, const EmbeddedFont& font, double size) {
    double width = 0;
    for (const char c : text) {
        // Widths are thousandths of the font size: 500 at size 8 gives 4 points. The cast keeps
        // codes above 127 from becoming negative indexes where char is signed.
        width += font.widths[static_cast<unsigned char>(c)] * size * 0.001;
    }
    return width;
}

std::string escapeForString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size() + 4);
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string wholePoints(double value) {
    // Halves round away from zero: 2.5 gives "3." and -2.5 gives "-3.".
    const long rounded = std::lround(value);
    return std::to_string(rounded) + ".";
}

WrappedText wrapText(const std::string& text, const EmbeddedFont& font, const WrapRequest& request) {
    const double size = request.size;
    const double ellipsis = textWidth(kEllipsis, font, size);
    const double space = textWidth(" ", font, size);
    const bool narrowFirstLine = request.firstLineWidth != 0;

    WrappedText wrapped;
    std::string& out = wrapped.content;
    out = "(";
    bool lineEmpty = true;
    int line = 0;
    double available = narrowFirstLine ? request.firstLineWidth : request.maxWidth;
    // The first break also undoes the first line's indent.
    double move = narrowFirstLine ? -(request.maxWidth - request.firstLineWidth) : 0;

    // Closes the string and the text, so its result must be returned at once. The shown part is
    // escaped here, while kCutEnd is escaped already.
    auto cutHere = [&](const std::string& shown) {
        out += escapeForString(shown);
        out += kCutEnd;
        wrapped.lines = line + 1;
        wrapped.cut = true;
        return wrapped;
    };

    const std::vector<std::string> list = words(text);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& word = list[i];
        const double width = textWidth(word, font, size);
        const bool lastLine = line == request.maxLines - 1;
        // The last line keeps room for the ellipsis: with 100 points, a space of 2 and an ellipsis
        // of 14, a first word may take 84.
        if (width + space + (lastLine ? ellipsis : 0) <= available) {
            if (!lineEmpty) {
                out += ' ';
            }
            out += escapeForString(word);
            lineEmpty = false;
            available -= width + space;
            continue;
        }
        // The first word is not moved down to a wider line; it is cut where it stands.
        if (i == 0) {
            return cutHere(longestProperPrefix(word, font, size, available - ellipsis));
        }
        if (line + 1 >= request.maxLines) {
            return cutHere("");
        }
        out += ") Tj\r\n";
        out += wholePoints(move) + " -" + wholePoints(request.lineSpacing) + " Td\r\n(";
        // Td counts from the start of the line before, so the indent is undone once: widths 177
        // and 126 give -51, then 0.
        move = 0;
        ++line;
        // A word wider than a whole line would run out of the box: cut it as a first word is cut.
        if (width > request.maxWidth) {
            return cutHere(longestProperPrefix(word, font, size, request.maxWidth - ellipsis));
        }
        out += escapeForString(word);
        lineEmpty = false;
        available = request.maxWidth - width;
    }
    out += ") Tj\r\n";
    wrapped.lines = line + 1;
    return wrapped;
}

}  // namespace Velna::pdfsign
