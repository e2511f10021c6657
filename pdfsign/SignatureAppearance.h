// The appearance of a visible signature: the form XObjects that a viewer shows in the signature
// rectangle, referenced from the widget as /AP << /N form >>.
#pragma once

#include <cstddef>
#include <string>

class Dict;
class PDFDoc;

namespace Velna::pdfsign {

struct SigningState;
struct SignerRecord;

struct AppearanceRequest {
    const SignerRecord* signer = nullptr;
    std::string date;  // the display date, "%Y.%m.%d %H:%M:%S" and the UTC offset
    const char* location = nullptr;
    const char* reason = nullptr;
    int width = 0;  // box size in points: the rectangle's size minus 1
    int height = 0;
    const unsigned char* image = nullptr;  // the caller's JPEG picture for the banner, or none
    size_t imageLength = 0;
    int rotation = 0;  // page rotation: 0, 90, 180 or 270
    int language = 2;
};

// Whether the caller's picture can be embedded: a JPEG picture that a PDF image can hold. When not,
// why says what is wrong with it.
bool customPictureUsable(const unsigned char* image, size_t length, std::string& why);

// Adds the appearance objects as new objects and /AP to the widget.
void addSignatureAppearance(::PDFDoc& doc, const SigningState& state, Dict* widget, const AppearanceRequest& request);

}  // namespace Velna::pdfsign
