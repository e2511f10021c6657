// Build-time generator of the data that a visible signature embeds: for each of the three fonts its
// compressed font program, PostScript name, descriptor metrics and the width table indexed by
// WINDOWS-1252 code, all read from the font file itself; and the bytes of the built-in pictures.
//
//   jurn-poppler-resources OUTPUT.cpp REGULAR.otf ITALIC.otf BOLD.otf LOGO.jpg NATIONAL.jpg RESIDENCE.jpg
//
// The output defines the functions declared in pdfsign/AppearanceResources.h.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_FONT_FORMATS_H

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes compress(const Bytes& data) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(length);
    return out;
}

// The Unicode character of each WINDOWS-1252 code; nothing for the codes that the code page leaves
// unassigned.
std::optional<char32_t> windows1252ToUnicode(unsigned char code) {
    iconv_t conversion = iconv_open("UTF-32LE", "WINDOWS-1252");
    if (conversion == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert from WINDOWS-1252");
    }
    char in[1] = {static_cast<char>(code)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t converted = iconv(conversion, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(conversion);
    if (converted == static_cast<size_t>(-1) || outLeft != 0) {
        return std::nullopt;
    }
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

// A CFF DICT, read just far enough to find one operator's operands.
class CffDict {
public:
    CffDict(const unsigned char* data, size_t length) : m_data(data), m_length(length) {}

    // Operands of the operator (12 xx for two-byte operators given as 1200 + xx); empty when absent.
    std::vector<double> operands(int wanted) const {
        std::vector<double> stack;
        size_t at = 0;
        while (at < m_length) {
            const unsigned char b0 = m_data[at];
            if (b0 <= 21) {
                int op = b0;
                ++at;
                if (b0 == 12) {
                    op = 1200 + byteAt(at++);
                }
                if (op == wanted) {
                    return stack;
                }
                stack.clear();
            } else {
                stack.push_back(readOperand(at));
            }
        }
        return {};
    }

private:
    unsigned char byteAt(size_t at) const {
        if (at >= m_length) {
            throw std::runtime_error("CFF DICT runs past its end");
        }
        return m_data[at];
    }

    double readOperand(size_t& at) const {
        const int b0 = byteAt(at++);
        if (b0 >= 32 && b0 <= 246) {
            return b0 - 139;
        }
        if (b0 >= 247 && b0 <= 250) {
            return (b0 - 247) * 256 + byteAt(at++) + 108;
        }
        if (b0 >= 251 && b0 <= 254) {
            return -(b0 - 251) * 256 - byteAt(at++) - 108;
        }
        if (b0 == 28) {
            const int value = static_cast<int16_t>(byteAt(at) << 8 | byteAt(at + 1));
            at += 2;
            return value;
        }
        if (b0 == 29) {
            const uint32_t value =
                static_cast<uint32_t>(byteAt(at)) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3);
            at += 4;
            return static_cast<int32_t>(value);
        }
        if (b0 == 30) {
            return readReal(at);
        }
        throw std::runtime_error("unknown CFF DICT operand");
    }

    double readReal(size_t& at) const {
        std::string text;
        for (;;) {
            const unsigned char b = byteAt(at++);
            for (const int nibble : {b >> 4, b & 0x0F}) {
                if (nibble <= 9) {
                    text += static_cast<char>('0' + nibble);
                } else if (nibble == 0xA) {
                    text += '.';
                } else if (nibble == 0xB) {
                    text += 'E';
                } else if (nibble == 0xC) {
                    text += "E-";
                } else if (nibble == 0xE) {
                    text += '-';
                } else if (nibble == 0xF) {
                    return std::stod(text.empty() ? "0" : text);
                }
            }
        }
    }

    const unsigned char* m_data;
    size_t m_length;
};

// One INDEX of a CFF table: where its first element lies and how long it is, and where the INDEX ends.
struct CffIndexFirst {
    size_t start = 0;
    size_t length = 0;
    size_t end = 0;
};

CffIndexFirst readCffIndex(const Bytes& cff, size_t at) {
    auto need = [&](size_t end) {
        if (end > cff.size()) {
            throw std::runtime_error("CFF INDEX runs past the table");
        }
    };
    need(at + 2);
    const unsigned count = cff[at] << 8 | cff[at + 1];
    if (count == 0) {
        return {at + 2, 0, at + 2};
    }
    need(at + 3);
    const unsigned offSize = cff[at + 2];
    const size_t offsets = at + 3;
    need(offsets + (count + 1) * offSize);
    auto offset = [&](unsigned i) {
        size_t value = 0;
        for (unsigned k = 0; k < offSize; ++k) {
            value = value << 8 | cff[offsets + i * offSize + k];
        }
        return value;
    };
    const size_t data = offsets + (count + 1) * offSize - 1;  // offsets count from 1
    CffIndexFirst first{data + offset(0), offset(1) - offset(0), data + offset(count)};
    need(first.end);
    return first;
}

// The dominant vertical stem width (StdVW of the Private DICT), which the font descriptor's /StemV
// carries.
int stemV(FT_Face face) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length) != 0 || length < 4) {
        throw std::runtime_error("the font has no CFF table");
    }
    Bytes cff(length);
    FT_Load_Sfnt_Table(face, TTAG_CFF, 0, cff.data(), &length);
    const CffIndexFirst names = readCffIndex(cff, cff[2]);
    const CffIndexFirst topDict = readCffIndex(cff, names.end);
    const std::vector<double> privateEntry = CffDict(&cff[topDict.start], topDict.length).operands(18);
    if (privateEntry.size() != 2 || privateEntry[1] + privateEntry[0] > cff.size()) {
        throw std::runtime_error("the CFF table has no Private DICT");
    }
    const size_t privateStart = static_cast<size_t>(privateEntry[1]);
    const std::vector<double> stdVW = CffDict(&cff[privateStart], static_cast<size_t>(privateEntry[0])).operands(10);
    if (stdVW.empty()) {
        throw std::runtime_error("the Private DICT has no StdVW");
    }
    return static_cast<int>(std::lround(stdVW.front()));
}

struct FontFacts {
    std::string postScriptName;
    int flags = 0;
    double italicAngle = 0;
    long bbox[4] = {};
    int ascent = 0, descent = 0, capHeight = 0, stemV = 0;
    int widths[256] = {};
    Bytes program;
    size_t programLength1 = 0;
};

FontFacts readFont(FT_Library library, const std::string& path) {
    FontFacts facts;
    const Bytes file = readFile(path);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) != 0) {
        throw std::runtime_error(path + " is not a font FreeType can read");
    }
    std::unique_ptr<FT_FaceRec, decltype(&FT_Done_Face)> owner(face, FT_Done_Face);
    if (!FT_IS_SFNT(face) || std::strcmp(FT_Get_Font_Format(face), "CFF") != 0) {
        throw std::runtime_error(path + " is not a CFF-based OpenType font");
    }
    const char* name = FT_Get_Postscript_Name(face);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (!name || !os2 || !post || os2->version < 2) {
        throw std::runtime_error(path + " lacks its PostScript name, OS/2 (version 2 or later) or post table");
    }
    const double scale = 1000.0 / face->units_per_EM;
    auto scaled = [scale](long units) { return static_cast<int>(std::lround(units * scale)); };

    facts.postScriptName = name;
    // Nonsymbolic, plus Italic and ForceBold where the font says so.
    facts.flags = 32 | (face->style_flags & FT_STYLE_FLAG_ITALIC ? 64 : 0) |
                  (face->style_flags & FT_STYLE_FLAG_BOLD ? 262144 : 0);
    facts.italicAngle = post->italicAngle / 65536.0;
    facts.bbox[0] = scaled(face->bbox.xMin);
    facts.bbox[1] = scaled(face->bbox.yMin);
    facts.bbox[2] = scaled(face->bbox.xMax);
    facts.bbox[3] = scaled(face->bbox.yMax);
    facts.ascent = scaled(os2->sTypoAscender);
    facts.descent = scaled(os2->sTypoDescender);
    facts.capHeight = scaled(os2->sCapHeight);
    facts.stemV = scaled(stemV(face));

    for (int code = 32; code < 256; ++code) {
        const std::optional<char32_t> unicode = windows1252ToUnicode(static_cast<unsigned char>(code));
        const FT_UInt glyph = unicode ? FT_Get_Char_Index(face, *unicode) : 0;
        if (glyph == 0) {
            continue;  // unassigned code or no glyph: width 0
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) {
            throw std::runtime_error(path + ": cannot load the glyph of code " + std::to_string(code));
        }
        facts.widths[code] = scaled(face->glyph->metrics.horiAdvance);
    }
    facts.program = compress(file);
    facts.programLength1 = file.size();
    return facts;
}

void writeBytes(std::ostream& out, const std::string& name, const Bytes& bytes) {
    out << "const unsigned char " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 24 == 0 ? "\n    " : "") << static_cast<int>(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

void writeFont(std::ostream& out, const std::string& program, const FontFacts& font) {
    out << "    {\"" << font.postScriptName << "\", " << font.flags << ", " << font.italicAngle << ", {" << font.bbox[0]
        << ", " << font.bbox[1] << ", " << font.bbox[2] << ", " << font.bbox[3] << "}, " << font.ascent << ", "
        << font.descent << ", " << font.capHeight << ", " << font.stemV << ",\n     {";
    for (int code = 0; code < 256; ++code) {
        out << (code % 16 == 0 ? "\n      " : " ") << font.widths[code] << (code < 255 ? "," : "");
    }
    out << "},\n     " << program << ", sizeof " << program << ", " << font.programLength1 << "},\n";
}

void generate(const std::string& output, char** inputs) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        throw std::runtime_error("FreeType did not start");
    }
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> owner(library, FT_Done_FreeType);
    const char* programs[] = {"regularProgram", "italicProgram", "boldProgram"};
    const char* pictures[] = {"logo", "nationalCardBanner", "residencePermitBanner"};
    std::vector<FontFacts> fonts;
    for (int i = 0; i < 3; ++i) {
        fonts.push_back(readFont(library, inputs[i]));
    }

    std::ostringstream out;
    out << "// Generated by pdfsign/resources/ResourceGenerator.cpp from the TeX Gyre Heros font files and\n"
           "// the pictures in pdfsign/resources. Do not edit.\n"
           "#include \"pdfsign/AppearanceResources.h\"\n\n"
           "namespace Velna::pdfsign {\n\nnamespace {\n\n";
    for (int i = 0; i < 3; ++i) {
        writeBytes(out, programs[i], fonts[static_cast<size_t>(i)].program);
    }
    for (int i = 0; i < 3; ++i) {
        writeBytes(out, pictures[i], readFile(inputs[3 + i]));
    }
    out << "const EmbeddedFont fonts[] = {\n";
    for (int i = 0; i < 3; ++i) {
        writeFont(out, programs[i], fonts[static_cast<size_t>(i)]);
    }
    out << "};\n\n} // namespace\n\n"
           "const EmbeddedFont &embeddedFont(FontStyle style)\n{\n"
           "    return fonts[static_cast<int>(style)];\n}\n\n";
    for (const char* picture : pictures) {
        std::string function = picture;
        function[0] = static_cast<char>(function[0] - 'a' + 'A');
        out << "EmbeddedPicture builtIn" << function << "()\n{\n    return {" << picture << ", sizeof " << picture
            << "};\n}\n\n";
    }
    out << "} // namespace Velna::pdfsign\n";

    const std::string text = out.str();
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + output);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT.cpp REGULAR.otf ITALIC.otf BOLD.otf LOGO.jpg NATIONAL.jpg "
                     "RESIDENCE.jpg\n",
                     argv[0]);
        return 2;
    }
    try {
        generate(argv[1], argv + 2);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
