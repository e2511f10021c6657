/*
 * Writes the PDF operators of a visible signature as plain strings. textLayerContent builds the
 * text layer from top to bottom: header places the pictures, opens the text object and sets the
 * first line, and the later parts move on with relative Td steps. Position, font and colour
 * therefore carry over from one part to the next, and their order cannot be changed freely.
 * outerFormContent puts the page rotation around the finished layers.
 */
#include "pdfsign/AppearanceContent.h"

#include "pdfsign/AppearanceResources.h"
#include "pdfsign/TextWrap.h"

namespace Velna::pdfsign {

namespace {

constexpr int kFontSize = 8;
constexpr double kLineSpacing = 10;
// The signer's name starts this far right of the label "Signed by : ".
constexpr double kNameIndent = 51;
constexpr int kReasonLines = 2;
constexpr int kNameLines = 5;
constexpr int kLocationLines = 1;

// WINDOWS-1252 bytes.
struct Labels {
    const char* signedBy;
    const char* identification;
    const char* date;
    const char* location;
};

// The rows must stay in the order of AppearanceLanguage, since labelsFor uses its value as the
// index.
const Labels kLabels[] = {
    {"Assinado por : ", "Doc. de Identifica\xE7\xE3o: ", "Data: ", "Localiza\xE7\xE3o: "},
    {"Sign\xE9 par : ", "Doc. d'Identification: ", "Date: ", "Emplacement: "},
    {"Signed by : ", "Identification doc.: ", "Date: ", "Location: "},
};

const Labels& labelsFor(int language) {
    // An unknown language shows the English labels.
    return language >= languagePortuguese && language <= languageEnglish ? kLabels[language] : kLabels[languageEnglish];
}

const char kBlueText[] = "q 0.30588 0.54117 0.74509 rg\r\nBT\r\n";

std::string header(const AppearanceFrame& frame) {
    std::string text = "q\r\n";
    if (frame.smallLayout) {
        text += "40.5 0 0 31.5 0 0 cm\r\n/Im1 Do\r\nQ\r\n";
    } else {
        // Im1 is raised by 43 points to stand above Im0, which is 30.87 points high and lies at
        // the bottom edge.
        text += "40.5 0 0 31.5 0 43 cm\r\n/Im1 Do\r\nQ\r\nq\r\n139.29 0 0 30.87 0 0 cm\r\n/Im0 Do\r\nQ\r\n";
    }
    text += kBlueText;
    text += "0 " + std::to_string(frame.layerHeight() - 10) + " Td\r\n/F2 " + std::to_string(kFontSize) + " Tf\r\n";
    return text;
}

std::string oneLine(const std::string& text) { return "(" + escapeForString(text) + ") Tj\r\n"; }

std::string rotationPrefix(const AppearanceFrame& frame) {
    const std::string w = std::to_string(frame.width);
    const std::string h = std::to_string(frame.height);
    switch (frame.rotation) {
    case 90:
        // Maps (x, y) to (w - y, x). For a box of 200 by 100 the layer is 100 by 200, and its
        // corner (100, 200) lands at (0, 100), inside the box.
        return "0 1 -1 0 " + w + " 0 cm \r\n";
    case 180:
        return "-1 0 0 -1 " + w + " " + h + " cm \r\n";
    case 270:
        return "0 -1 1 0 0 " + h + " cm \r\n";
    default:
        return "";
    }
}

}  // namespace

std::string textLayerContent(const AppearanceFrame& frame, const AppearanceTexts& texts) {
    const Labels& labels = labelsFor(frame.language);
    const double width = frame.layerWidth();
    const std::string fontSize = std::to_string(kFontSize);
    std::string content = header(frame);

    if (!frame.smallLayout && texts.showReason) {
        content += wrapText(texts.reason, embeddedFont(FontStyle::italic),
                            WrapRequest{width, kFontSize, kReasonLines, kLineSpacing, 0})
                       .content;
    }
    content += "0 -10 Td\r\n0 0 0 rg\r\n/F1 " + fontSize + " Tf\r\n";

    content += "(" + escapeForString(labels.signedBy) + ") Tj\r\n" + wholePoints(kNameIndent) + " 0 Td\r\n/F3 " +
               fontSize + " Tf\r\n";
    // The last value is the width left beside the label for the first line, 149 points in a layer
    // 200 points wide; further lines start at the left edge.
    const WrappedText name = wrapText(texts.name, embeddedFont(FontStyle::bold),
                                      WrapRequest{width, kFontSize, kNameLines, kLineSpacing, width - kNameIndent});
    content += name.content;
    // After more than one line the text is back at the left edge; after one it still stands at the
    // name's indent. Counted lines, not "Tj" in the text, which a name may hold.
    content += name.lines > 1 ? "0 -10 Td\r\n" : wholePoints(-kNameIndent) + " -10 Td\r\n";

    content += "/F1 " + fontSize + " Tf\r\n";
    content += oneLine(labels.identification + texts.civilNumber);
    content += "0 -10 Td\r\n" + oneLine(labels.date + texts.date);

    if (!frame.smallLayout && texts.showLocation) {
        content += "0 -10 Td\r\n";
        content += wrapText(labels.location + texts.location, embeddedFont(FontStyle::regular),
                            WrapRequest{width, kFontSize, kLocationLines, kLineSpacing, 0})
                       .content;
    }
    // Closes the text object and the graphics state that kBlueText opened in the header.
    content += "\r\nET\r\nQ\r\n";
    return content;
}

// A percent sign starts a comment in a content stream, so this paints nothing.
std::string backgroundLayerContent() { return "% DSBlank\n"; }

std::string outerFormContent(const AppearanceFrame& frame) {
    return rotationPrefix(frame) + "q 1 0 0 1 0 0 cm /n0 Do Q\r\nq 1 0 0 1 0 0 cm /n2 Do Q\r\n";
}

}  // namespace Velna::pdfsign
