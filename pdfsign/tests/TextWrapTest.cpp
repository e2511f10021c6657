// Wrapping and cutting of the appearance's texts: a table of texts (long names, accented letters,
// characters outside WINDOWS-1252, parentheses) set in boxes sized from the texts themselves.
#include "pdfsign/AppearanceResources.h"
#include "pdfsign/TextConversion.h"
#include "pdfsign/TextWrap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Velna::pdfsign;

namespace {

// The box models are measured at this size. The table test passes no size to wrapText, so this
// must match the size that wrapText works with by itself.
constexpr double kSize = 8;
// Widths are multiples of 0.008 points: a box this much wider than a text still holds it, and one
// character fewer never fits.
constexpr double kSlack = 0.004;

// A conversion that yields no value becomes an empty text, so the cases do not tell the two apart.
std::string cp1252(const char* utf8) { return utf8ToWindows1252(utf8).value_or(std::string()); }

// The lines that a reader sees: the strings of the content's Tj operators, unescaped.
std::vector<std::string> shownLines(const std::string& content) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < content.size(); ++at) {
        if (content[at] != '(') {
            continue;
        }
        std::string line;
        // A backslash is dropped and the character after it taken as it stands, so an escaped
        // parenthesis does not end the string: "(a\(b\)) Tj" gives "a(b)". An empty string "()"
        // still counts as a line, which is why empty texts expect one empty line.
        for (++at; at < content.size() && content[at] != ')'; ++at) {
            if (content[at] == '\\') {
                ++at;
            }
            line += content[at];
        }
        lines.push_back(line);
    }
    return lines;
}

struct WrapCase {
    const char* label;
    const char* text;  // UTF-8
    FontStyle style;
    const char* lineModel;       // the box is as wide as this text (UTF-8)
    const char* firstLineModel;  // the first line is as wide as this text; null: as wide as the box
    int maxLines;
    std::vector<const char*> expected;  // UTF-8
    bool cut;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.label; }

class TextWrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTable, SetsTheWordsInLines) {
    const WrapCase& c = GetParam();
    const EmbeddedFont& font = embeddedFont(c.style);
    WrapRequest request;
    // The model is converted before it is measured, because the width table has one entry per
    // WINDOWS-1252 code and an accented letter takes two bytes in UTF-8.
    request.maxWidth = textWidth(cp1252(c.lineModel), font, kSize) + kSlack;
    // Zero asks for a first line as wide as the others.
    request.firstLineWidth = c.firstLineModel ? textWidth(cp1252(c.firstLineModel), font, kSize) + kSlack : 0;
    request.maxLines = c.maxLines;

    const WrappedText wrapped = wrapText(cp1252(c.text), font, request);

    std::vector<std::string> expected;
    for (const char* line : c.expected) {
        expected.push_back(cp1252(line));
    }
    EXPECT_EQ(shownLines(wrapped.content), expected) << wrapped.content;
    EXPECT_EQ(wrapped.lines, static_cast<int>(c.expected.size()));
    EXPECT_EQ(wrapped.cut, c.cut);
    // A cut text ends with an escaped ellipsis and has a space before its line break; a complete
    // one has neither. This is checked on the raw content because shownLines drops the escapes and
    // what follows the string.
    const std::string ending = c.cut ? "\\(...\\)) Tj \r\n" : ") Tj\r\n";
    EXPECT_EQ(wrapped.content.substr(wrapped.content.size() - ending.size()), ending);
}

// Some results depend on more than the box. "Ana Rita Silva" fits a box of its own width when five
// lines are allowed, but with one line it becomes "Ana Rita(...)", because the last allowed line
// keeps room for the ellipsis. A word wider than its line is cut there and ends the text, even
// with lines left over. Text dropped at a character outside WINDOWS-1252 does not count as cut.
const WrapCase kWrapCases[] = {
    {"FitsOnOneLine", "Ana Rita Silva", FontStyle::bold, "Ana Rita Silva ", nullptr, 5, {"Ana Rita Silva"}, false},
    {"WhiteSpaceRunsCollapse",
     "  Ana \t Rita\r\nSilva  ",
     FontStyle::bold,
     "Ana Rita Silva ",
     nullptr,
     5,
     {"Ana Rita Silva"},
     false},
    {"BreaksBetweenWords", "Ana Rita Silva", FontStyle::bold, "Ana Rita ", nullptr, 5, {"Ana Rita", "Silva"}, false},
    {"AccentedLettersAreMeasured",
     "Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o Ara\xC3\xBAjo",
     FontStyle::bold,
     "Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o ",
     nullptr,
     5,
     {"Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o", "Ara\xC3\xBAjo"},
     false},
    {"AccentedLetterTipsTheLineOver",
     "Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o",
     FontStyle::bold,
     "Jos\xC3\xA9 Concei\xC3\xA7o ",
     nullptr,
     5,
     {"Jos\xC3\xA9", "Concei\xC3\xA7\xC3\xA3o"},
     false},
    {"NarrowFirstLine",
     "Maria Jos\xC3\xA9 Silva",
     FontStyle::bold,
     "Maria Jos\xC3\xA9 Silva ",
     "Maria ",
     5,
     {"Maria", "Jos\xC3\xA9 Silva"},
     false},
    {"LastLineKeepsRoomForTheEllipsis",
     "Ana Rita Silva",
     FontStyle::italic,
     "Ana Rita Silva ",
     nullptr,
     1,
     {"Ana Rita(...)"},
     true},
    {"LastLineWithRoomForTheEllipsis",
     "Ana Rita Silva",
     FontStyle::italic,
     "Ana Rita Silva (...)",
     nullptr,
     1,
     {"Ana Rita Silva"},
     false},
    {"CutAfterTheLastAllowedLine",
     "Um Dois Tres Quatro Cinco Seis",
     FontStyle::bold,
     "Um Dois ",
     nullptr,
     2,
     {"Um Dois", "Tres(...)"},
     true},
    {"LongNameEndsOnTheFifthLine",
     "aaaa bbbb cccc dddd eeee ffff gggg",
     FontStyle::bold,
     "aaaa ",
     nullptr,
     5,
     {"aaaa", "bbbb", "cccc", "dddd", "eeee(...)"},
     true},
    {"FirstWordWiderThanTheLineIsCut",
     "Wolfeschlegelsteinhausenbergerdorff Junior",
     FontStyle::bold,
     "Wolfeschlegel(...)",
     nullptr,
     5,
     {"Wolfeschlegel(...)"},
     true},
    {"FirstWordWiderThanANarrowFirstLine",
     "Wolfeschlegelsteinhausenbergerdorff",
     FontStyle::bold,
     "Wolfeschlegelsteinhausenbergerdorff Junior",
     "Wolfe(...)",
     5,
     {"Wolfe(...)"},
     true},
    {"LaterWordWiderThanALineIsCut",
     "Ana Wolfeschlegelsteinhausenbergerdorff Junior",
     FontStyle::bold,
     "Wolfeschlegel(...)",
     nullptr,
     5,
     {"Ana", "Wolfeschlegel(...)"},
     true},
    {"ParenthesesAndBackslash",
     "Silva (filho) a\\b",
     FontStyle::italic,
     "Silva (filho) a\\b ",
     nullptr,
     2,
     {"Silva (filho) a\\b"},
     false},
    {"OutsideWindows1252EndsTheText",
     "Zo\xC3\xAB \xC5\x81ukasz Nowak",
     FontStyle::bold,
     "Zo\xC3\xAB Lukasz Nowak ",
     nullptr,
     5,
     {"Zo\xC3\xAB"},
     false},
    {"NothingConvertible", "\xE6\x9D\xB1\xE4\xBA\xAC", FontStyle::bold, "Tokyo ", nullptr, 5, {""}, false},
    {"EmptyText", "", FontStyle::regular, "Lisbon ", nullptr, 1, {""}, false},
};

// The labels become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, TextWrapTable, ::testing::ValuesIn(kWrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.label; });

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TextWrap, LineBreaksMoveDownAndBackFromTheFirstLineIndent) {
    WrapRequest request;
    request.maxWidth = 177;
    // The first line has 126 points, enough for two words (92) but not three (138). The full 177
    // points hold three words but not four (184).
    request.firstLineWidth = 177 - 51;
    request.maxLines = 5;
    // Seven words about 46 points wide: two on the indented first line, three on the second, two on
    // the third.
    std::string text = "Abcdefghijk";
    for (int i = 0; i < 6; ++i) {
        text += " Abcdefghijk";
    }
    const WrappedText wrapped = wrapText(text, embeddedFont(FontStyle::bold), request);
    // Td moves relative to the start of the current line. The first line starts 51 points in from
    // the left edge, so the first break goes back by 51; later lines already start at the edge and
    // only move down by 10.
    const std::string firstBreak = ") Tj\r\n-51. -10. Td\r\n(";
    const std::string laterBreak = ") Tj\r\n0. -10. Td\r\n(";
    EXPECT_EQ(occurrences(wrapped.content, firstBreak), 1u) << wrapped.content;
    EXPECT_EQ(occurrences(wrapped.content, laterBreak), 1u) << wrapped.content;
    EXPECT_LT(wrapped.content.find(firstBreak), wrapped.content.find(laterBreak));
    EXPECT_EQ(wrapped.lines, 3);
    EXPECT_EQ(shownLines(wrapped.content).size(), 3u);
}

TEST(TextWrap, ContentStringsEscapeTheirDelimiters) {
    // Unescaped, a parenthesis could end the string early and a backslash would swallow the
    // character after it.
    EXPECT_EQ(escapeForString("a(b)c\\d"), "a\\(b\\)c\\\\d");
    const WrappedText wrapped =
        wrapText("Reason: (final)", embeddedFont(FontStyle::italic), WrapRequest{300, 8, 2, 10, 0});
    EXPECT_EQ(wrapped.content, "(Reason: \\(final\\)) Tj\r\n");
}

TEST(TextWrap, WholePointsHaveATrailingPoint) {
    EXPECT_EQ(wholePoints(51), "51.");
    EXPECT_EQ(wholePoints(-51), "-51.");
    EXPECT_EQ(wholePoints(10), "10.");
    // Negating an indent of zero gives -0.0, which must not be written with a minus sign.
    EXPECT_EQ(wholePoints(-0.0), "0.");
}

TEST(TextWrap, WidthsComeFromTheFontTables) {
    const EmbeddedFont& regular = embeddedFont(FontStyle::regular);
    // 8 points of "A" (667) and "m" (833) in thousandths of the size.
    EXPECT_DOUBLE_EQ(textWidth("Am", regular, 8), (667 + 833) * 8 * 0.001);
    // Both bytes have to be looked up as unsigned codes, since 0x81 is negative where char is
    // signed.
    EXPECT_DOUBLE_EQ(textWidth("\x01\x81", regular, 8), 0) << "control and unassigned codes are 0 wide";
}

}  // namespace
