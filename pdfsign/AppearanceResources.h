// The data that a visible signature embeds: three fonts (TeX Gyre Heros regular, italic and bold,
// CFF-based OpenType) and the built-in pictures. The definitions are generated at build time by
// resources/ResourceGenerator.cpp from the font files and the JPEG files in resources/.
#pragma once

#include <cstddef>

namespace Velna::pdfsign {

enum class FontStyle { regular = 0, italic = 1, bold = 2 };

struct EmbeddedFont {
    const char* postScriptName;
    int flags;  // font descriptor flags
    double italicAngle;
    int bbox[4];
    int ascent;
    int descent;
    int capHeight;
    int stemV;
    // Advance widths in thousandths of the font size, indexed by WINDOWS-1252 code; 0 for control
    // and unassigned codes.
    int widths[256];
    const unsigned char* program;  // the font file, zlib-compressed
    size_t programLength;
    size_t programLength1;  // the font file's own size
};

struct EmbeddedPicture {
    const unsigned char* bytes;  // JPEG
    size_t length;
};

const EmbeddedFont& embeddedFont(FontStyle style);
EmbeddedPicture builtInLogo();
EmbeddedPicture builtInNationalCardBanner();
EmbeddedPicture builtInResidencePermitBanner();

}  // namespace Velna::pdfsign
