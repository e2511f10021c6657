// Reading a JPEG picture's size and colour components from its headers, and refusing what a PDF
// image cannot hold or what is not a JPEG at all.
#include "pdfsign/AppearanceResources.h"
#include "pdfsign/JpegInfo.h"
#include "pdfsign/tests/Pictures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Velna::pdfsign;
using namespace Velna::pdftest;

namespace {

// The length goes along with the pointer, so zero bytes inside a picture do not end it; a reason
// for refusal is handed back only where a caller passes why.
std::optional<JpegInfo> infoOf(const std::string& bytes, std::string* why = nullptr) {
    return readJpegInfo(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why);
}

TEST(JpegInfo, BuiltInPictures) {
    struct Expected {
        EmbeddedPicture picture;
        int width, height;
    };
    for (const Expected& e : {Expected{builtInLogo(), 54, 42}, Expected{builtInNationalCardBanner(), 351, 77},
                              Expected{builtInResidencePermitBanner(), 351, 77}}) {
        const std::optional<JpegInfo> info = readJpegInfo(e.picture.bytes, e.picture.length);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, e.width);
        EXPECT_EQ(info->height, e.height);
        EXPECT_EQ(info->components, 3);
    }
}

struct MadeCase {
    const char* label;
    const char* arguments;
    int width, height, components;
    bool adobeCmyk;
};

void PrintTo(const MadeCase& c, std::ostream* out) { *out << c.label; }

class JpegInfoOfMadePictures : public ::testing::TestWithParam<MadeCase> {};

TEST_P(JpegInfoOfMadePictures, SizeAndComponents) {
    const MadeCase& c = GetParam();
    const std::optional<JpegInfo> info = infoOf(magickJpeg(c.arguments));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->components, c.components);
    EXPECT_EQ(info->adobeCmyk, c.adobeCmyk);
}

// Widths 300 (0x012C) and 401 (0x0191) need both bytes of the size field, and no case is square,
// so a swap of width and height shows. Only the four-component picture expects adobeCmyk.
INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegInfoOfMadePictures,
    ::testing::Values(MadeCase{"Colour", "-size 300x120 xc:red", 300, 120, 3, false},
                      MadeCase{"Grey", "-size 64x33 xc:gray50 -colorspace Gray", 64, 33, 1, false},
                      MadeCase{"Cmyk", "-size 80x40 xc:red -colorspace CMYK", 80, 40, 4, true},
                      MadeCase{"Progressive", "-size 401x99 plasma:fractal -seed 1 -interlace JPEG", 401, 99, 3, false},
                      MadeCase{"WithComment", "-size 20x10 xc:blue -set comment 'signature picture'", 20, 10, 3,
                               false}),
    [](const ::testing::TestParamInfo<MadeCase>& info) { return info.param.label; });

// Offset of the frame header's marker code (the byte after 0xFF) in a picture.
size_t frameMarker(const std::string& jpeg) {
    // The walk starts behind the two-byte start marker and goes from segment to segment. A
    // segment's big-endian length counts its own two bytes but not the two of the marker: one at 2
    // with length 16 leads to 2 + 2 + 16 = 20.
    for (size_t at = 2; at + 4 < jpeg.size();) {
        const unsigned char code = static_cast<unsigned char>(jpeg[at + 1]);
        if (code >= 0xC0 && code <= 0xC2) {
            return at + 1;
        }
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    }
    return std::string::npos;
}

TEST(JpegInfo, RefusesWhatAPdfImageCannotHold) {
    const std::string colour = magickJpeg("-size 30x20 xc:red");
    const size_t sof = frameMarker(colour);
    ASSERT_NE(sof, std::string::npos);
    // Offsets count from the marker code: length at 1 and 2, sample precision at 3, height at 4
    // and 5, width at 6 and 7, component count at 8. Width 30 is stored as 00 1E, so a zero at
    // offset 7 alone makes it zero.
    auto variant = [&](size_t at, unsigned char value) {
        std::string changed = colour;
        changed[at] = static_cast<char>(value);
        return changed;
    };
    struct Refused {
        const char* label;
        std::string bytes;
    };
    // Strings with zero bytes get an explicit length, or they would end at the first zero. The
    // segment past the end claims 0x7FFF = 32767 bytes with a single one behind the length.
    const Refused cases[] = {
        {"lossless", variant(sof, 0xC3)},
        {"arithmetic", variant(sof, 0xC9)},
        {"twelve bits", variant(sof + 3, 12)},
        {"no width", variant(sof + 7, 0)},
        {"two components", variant(sof + 8, 2)},
        {"not a JPEG", "GIF89a not a picture at all"},
        {"PNG", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"empty", ""},
        {"start marker only", std::string("\xFF\xD8", 2)},
        {"segment past the end", std::string("\xFF\xD8\xFF\xE0\x7F\xFF\x00", 7)},
        {"scan before frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)},
    };
    for (const Refused& c : cases) {
        std::string why;
        EXPECT_FALSE(infoOf(c.bytes, &why)) << c.label;
        EXPECT_FALSE(why.empty()) << c.label;
    }
}

TEST(JpegInfo, EveryCutOfAPictureIsReadSafely) {
    const std::string colour = magickJpeg("-size 30x20 xc:red");
    // From its marker code on, the frame header takes 18 bytes: 1 for the code, 2 length, 1
    // precision, 2 height, 2 width, 1 component count, then 3 for each of three components. A cut
    // there already has what the reader needs; one byte less must be refused.
    const size_t frameEnd = frameMarker(colour) + 9 + 3 * 3;
    for (size_t length = 0; length < colour.size(); ++length) {
        const std::optional<JpegInfo> info = infoOf(colour.substr(0, length));
        EXPECT_EQ(info.has_value(), length >= frameEnd) << length;
    }
}

}  // namespace
