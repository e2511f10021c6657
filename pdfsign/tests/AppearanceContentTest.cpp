// The content streams of the appearance: headers of both layouts, the labels of the three languages,
// the name's lines, the reason and location that only the full layout shows, and each rotation.
#include "pdfsign/AppearanceContent.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Velna::pdfsign;

namespace {

// Everything up to the first text for a frame 89 high: two pictures, each inside its own q/Q, then
// the colour, and the text start at 89 - 10 = 79. The q before the colour stays open here; the Q
// at the stream's end closes it.
const char kFullHeader[] =
    "q\r\n40.5 0 0 31.5 0 43 cm\r\n/Im1 Do\r\nQ\r\nq\r\n139.29 0 0 30.87 0 0 cm\r\n/Im0 Do\r\n"
    "Q\r\nq 0.30588 0.54117 0.74509 rg\r\nBT\r\n0 79 Td\r\n/F2 8 Tf\r\n";
// For a frame 44 high: only /Im1 is drawn, and the text starts at 44 - 10 = 34.
const char kSmallHeader[] =
    "q\r\n40.5 0 0 31.5 0 0 cm\r\n/Im1 Do\r\nQ\r\nq 0.30588 0.54117 0.74509 rg\r\nBT\r\n"
    "0 34 Td\r\n/F2 8 Tf\r\n";

AppearanceFrame frame(int width, int height, bool small, int language = languageEnglish, int rotation = 0) {
    AppearanceFrame f;
    f.width = width;
    f.height = height;
    f.smallLayout = small;
    f.language = language;
    f.rotation = rotation;
    return f;
}

// The show flags follow from whether the strings are empty, so a test that wants a line shown with
// an empty text must set the flag itself.
AppearanceTexts texts(const std::string& name = "Ana Silva", const std::string& reason = "",
                      const std::string& location = "") {
    AppearanceTexts t;
    t.name = name;
    t.civilNumber = "BI123456";
    t.date = "2021.02.03 14:05:09+01'00'";
    t.reason = reason;
    t.location = location;
    t.showReason = !reason.empty();
    t.showLocation = !location.empty();
    return t;
}

// The label takes 51 points, the name follows it on the same line in /F3, and the move of -51
// brings the next line back to the left edge. With no reason, the first thing after the header is
// the step down.
TEST(AppearanceContent, FullLayoutWithoutReasonOrLocation) {
    EXPECT_EQ(textLayerContent(frame(177, 89, false), texts()),
              std::string(kFullHeader) +
                  "0 -10 Td\r\n0 0 0 rg\r\n/F1 8 Tf\r\n"
                  "(Signed by : ) Tj\r\n51. 0 Td\r\n/F3 8 Tf\r\n(Ana Silva) Tj\r\n-51. -10 Td\r\n/F1 8 Tf\r\n"
                  "(Identification doc.: BI123456) Tj\r\n0 -10 Td\r\n(Date: 2021.02.03 14:05:09+01'00') Tj\r\n"
                  "\r\nET\r\nQ\r\n");
}

TEST(AppearanceContent, FullLayoutShowsReasonAndLocation) {
    const std::string content =
        textLayerContent(frame(177, 89, false), texts("Ana Silva", "Approval (final)", "Lisbon"));
    // Position 0 means that the content starts with the header. The reason follows it directly,
    // still in the header's colour and /F2; black is set only after it. Its parentheses must come
    // out escaped.
    EXPECT_EQ(content.find(std::string(kFullHeader) + "(Approval \\(final\\)) Tj\r\n0 -10 Td\r\n0 0 0 rg\r\n"), 0u)
        << content;
    // The location is the last line, so it is compared together with the operators that close the
    // stream.
    const std::string tail =
        "(Date: 2021.02.03 14:05:09+01'00') Tj\r\n0 -10 Td\r\n(Location: Lisbon) Tj\r\n\r\nET\r\nQ\r\n";
    EXPECT_EQ(content.substr(content.size() - tail.size()), tail);
}

// Both texts are given and their flags set, so it is the layout that drops them.
TEST(AppearanceContent, SmallLayoutNeverShowsReasonOrLocation) {
    const std::string content = textLayerContent(frame(177, 44, true), texts("Ana Silva", "Approval", "Lisbon"));
    EXPECT_EQ(content.find(std::string(kSmallHeader) + "0 -10 Td\r\n0 0 0 rg\r\n"), 0u) << content;
    EXPECT_EQ(content.find("Approval"), std::string::npos);
    EXPECT_EQ(content.find("Location"), std::string::npos);
    EXPECT_EQ(content.find("/Im0"), std::string::npos) << "the small layout has no banner";
}

// A flag that is set while its text is empty: the reason becomes an empty string that still moves
// the text down, and the location shows its label alone, without the space that otherwise follows
// the colon.
TEST(AppearanceContent, ReasonOrLocationGivenButNotConvertibleStillTakesItsLine) {
    AppearanceTexts t = texts();
    t.showReason = true;
    t.showLocation = true;
    const std::string content = textLayerContent(frame(177, 89, false), t);
    EXPECT_NE(content.find(std::string(kFullHeader) + "() Tj\r\n0 -10 Td\r\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0 -10 Td\r\n(Location:) Tj\r\n"), std::string::npos) << content;
}

// The labels stand in the order of the checks in LabelsOfTheLanguage: name, identification
// document, date, location.
struct LanguageCase {
    int language;
    const char* labels[4];  // WINDOWS-1252
};

// googletest finds this overload through the parameter's namespace and names the language in
// failure messages, where it would otherwise print raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << "language " << c.language; }

class AppearanceLanguages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(AppearanceLanguages, LabelsOfTheLanguage) {
    const LanguageCase& c = GetParam();
    // A location is passed because its label appears only when there is one to show.
    const std::string content = textLayerContent(frame(177, 89, false, c.language), texts("Ana Silva", "", "Porto"));
    EXPECT_NE(content.find(std::string("(") + c.labels[0] + ") Tj\r\n51. 0 Td\r\n/F3 8 Tf\r\n"), std::string::npos);
    EXPECT_NE(content.find(std::string("(") + c.labels[1] + "BI123456) Tj\r\n"), std::string::npos);
    EXPECT_NE(content.find(std::string("0 -10 Td\r\n(") + c.labels[2] + "2021.02.03"), std::string::npos);
    EXPECT_NE(content.find(std::string("(") + c.labels[3] + "Porto) Tj\r\n"), std::string::npos);
}

// Language 7 is none of the three named constants and must get the English labels. In the escapes,
// a hex sequence runs on over every hex digit after it: "\xE3o" ends before the "o", but a letter
// from a to f there would be swallowed and needs a split literal.
INSTANTIATE_TEST_SUITE_P(
    Labels, AppearanceLanguages,
    ::testing::Values(
        LanguageCase{languagePortuguese,
                     {"Assinado por : ", "Doc. de Identifica\xE7\xE3o: ", "Data: ", "Localiza\xE7\xE3o: "}},
        LanguageCase{languageFrench, {"Sign\xE9 par : ", "Doc. d'Identification: ", "Date: ", "Emplacement: "}},
        LanguageCase{languageEnglish, {"Signed by : ", "Identification doc.: ", "Date: ", "Location: "}},
        LanguageCase{7, {"Signed by : ", "Identification doc.: ", "Date: ", "Location: "}}));

// The break inside the name is written by wrapText, hence "-10." with a point, and has already
// undone the 51-point indent. The step to the identification line must therefore be 0 across, not
// -51 again.
TEST(AppearanceContent, NameOnSeveralLinesEndsAtTheLeftEdge) {
    const std::string name = "Maria Madalena Conceicao Albuquerque Vasconcelos";
    const std::string content = textLayerContent(frame(177, 89, false), texts(name));
    EXPECT_NE(content.find(") Tj\r\n-51. -10. Td\r\n("), std::string::npos) << content;
    EXPECT_NE(content.find(") Tj\r\n0 -10 Td\r\n/F1 8 Tf\r\n(Identification"), std::string::npos) << content;
}

// The letters "Tj" in the name are also the operator that ends a line. They must not pass for a
// second line, or the move back of -51 would be left out.
TEST(AppearanceContent, NameHoldingTjOnOneLineStillReturnsToTheLeftEdge) {
    const std::string content = textLayerContent(frame(177, 89, false), texts("Tjalling Tjeerdsma"));
    EXPECT_NE(content.find("(Tjalling Tjeerdsma) Tj\r\n-51. -10 Td\r\n/F1 8 Tf\r\n"), std::string::npos) << content;
}

// Width and height are those of the frame as placed; the layer sizes are those of the upright
// content, so the two are swapped at 90 and 270.
struct RotationCase {
    int rotation;
    int width, height;
    const char* prefix;
    int layerWidth, layerHeight;
};

void PrintTo(const RotationCase& c, std::ostream* out) { *out << "rotation " << c.rotation; }

class AppearanceRotations : public ::testing::TestWithParam<RotationCase> {};

TEST_P(AppearanceRotations, OuterFormTurnsTheLayers) {
    const RotationCase& c = GetParam();
    const AppearanceFrame f = frame(c.width, c.height, false, languageEnglish, c.rotation);
    EXPECT_EQ(outerFormContent(f),
              std::string(c.prefix) + "q 1 0 0 1 0 0 cm /n0 Do Q\r\nq 1 0 0 1 0 0 cm /n2 Do Q\r\n");
    EXPECT_EQ(f.layerWidth(), c.layerWidth);
    EXPECT_EQ(f.layerHeight(), c.layerHeight);
    // The text start follows the layer's height, not the frame's: at 90 degrees the frame is 177
    // high, yet the text starts at 89 - 10 = 79.
    EXPECT_NE(textLayerContent(f, texts()).find("BT\r\n0 " + std::to_string(c.layerHeight - 10) + " Td\r\n"),
              std::string::npos);
}

// Each matrix keeps the turned layer inside the frame. At 90 degrees (x, y) goes to (89 - y, x),
// so the corner (177, 89) lands on (0, 177); at 180 it lands on (0, 0), and at 270 on (89, 0).
INSTANTIATE_TEST_SUITE_P(Rotations, AppearanceRotations,
                         ::testing::Values(RotationCase{0, 177, 89, "", 177, 89},
                                           RotationCase{90, 89, 177, "0 1 -1 0 89 0 cm \r\n", 177, 89},
                                           RotationCase{180, 177, 89, "-1 0 0 -1 177 89 cm \r\n", 177, 89},
                                           RotationCase{270, 89, 177, "0 -1 1 0 0 177 cm \r\n", 177, 89}));

// The percent sign starts a comment in a content stream, so this layer draws nothing.
TEST(AppearanceContent, BackgroundLayerIsBlank) { EXPECT_EQ(backgroundLayerContent(), "% DSBlank\n"); }

}  // namespace
