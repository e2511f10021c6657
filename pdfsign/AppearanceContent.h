// The content streams of a visible signature's appearance: the text layer (/n2) with its pictures
// and labels, and the outer form that paints the layers, turned with the page.
#pragma once

#include <string>

namespace Velna::pdfsign {

// Label languages.
enum AppearanceLanguage { languagePortuguese = 0, languageFrench = 1, languageEnglish = 2 };

struct AppearanceFrame {
    int width = 0;  // the box in page space, in points
    int height = 0;
    int rotation = 0;  // page rotation: 0, 90, 180 or 270
    bool smallLayout = false;
    int language = languageEnglish;

    // The text layer is laid out upright, in the frame of the turned page.
    bool turnedSideways() const { return rotation == 90 || rotation == 270; }
    int layerWidth() const { return turnedSideways() ? height : width; }
    int layerHeight() const { return turnedSideways() ? width : height; }
};

// The texts that the appearance shows, already in WINDOWS-1252.
struct AppearanceTexts {
    std::string name;
    std::string civilNumber;
    std::string date;
    std::string location;
    std::string reason;
    // The full layout shows the reason and the location when they were given, even when nothing of
    // them could be converted.
    bool showLocation = false;
    bool showReason = false;
};

std::string textLayerContent(const AppearanceFrame& frame, const AppearanceTexts& texts);
// "% DSBlank\n": the empty background layer.
std::string backgroundLayerContent();
std::string outerFormContent(const AppearanceFrame& frame);

}  // namespace Velna::pdfsign
