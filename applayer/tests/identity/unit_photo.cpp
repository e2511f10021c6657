// The photo: the card images' JPEG 2000 portraits come out as PNGs with the pixels that were encoded;
// lossless test pictures of every component layout come out with the PNG depth, colour type and
// samples the conversion promises; damaged or absurd JPEG 2000 files give an empty PNG.
#include "applayer/identity/PhotoPng.h"
#include "applayer/identity/PhotoQuarn.h"
#include "support/CardImageFiles.h"
#include "support/TestPki.h"
#include "support/Jp2PngImages.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Velna;
using JurnTest::DecodedPng;
using JurnTest::Jp2Component;

namespace {

using Bytes = std::vector<unsigned char>;

// Photos are turned into PNGs through PhotoQuarn and the result is decoded again to compare
// samples. Three sources feed it: portraits cut out of the card images, small lossless pictures
// built sample by sample, and files with damaged or extreme headers. Real portraits are measured
// against the generator's picture and an outside decoder, while the built ones are measured
// against expectedSample. The last group patches a real photo or assembles boxes by hand, and the
// hand-made files go straight to jp2HeaderWithinLimits, because they hold no picture data to
// decode.
const char kPhotoPath[] = "3F005F00EF01";

CByteArray bytes(const Bytes& b) { return CByteArray(b.data(), static_cast<unsigned long>(b.size())); }

// The photo file cut as the card lays it out: four header parts, then the JP2 file up to byte 12999
// without its trailing zero bytes.
std::unique_ptr<PhotoQuarn> photoOfCard(const std::string& card) {
    const CByteArray file = JurnTest::ReadBytes(JurnTest::CardFilePath(card, kPhotoPath));
    CByteArray raw = file.GetBytes(80, 12920);
    // The file is padded with zeros behind the picture. The code stream ends in the marker FF D9,
    // so trimming zeros cannot eat into it.
    raw.TrimRight(0x00);
    // The header parts follow one another without gaps: 0 + 34 = 34, 34 + 14 = 48, 48 + 20 = 68,
    // 68 + 12 = 80, which is where the picture begins.
    return std::make_unique<PhotoQuarn>(raw, file.GetBytes(0, 34), file.GetBytes(34, 14), file.GetBytes(48, 20),
                                        file.GetBytes(68, 12));
}

Bytes rawJp2OfCard(const std::string& card) {
    // Copied by value, because the PhotoQuarn is a temporary that is destroyed at the end of this
    // statement.
    const CByteArray raw = *photoOfCard(card)->getPhotoRaw();
    return Bytes(raw.GetBytes(), raw.GetBytes() + raw.Size());
}

DecodedPng decode(const CByteArray& png) {
    DecodedPng decoded;
    // ASSERT needs a function returning void, so a failure is just recorded here; the callers
    // assert the dimensions and sample count before they index into the result.
    EXPECT_TRUE(JurnTest::DecodePng(png.GetBytes(), png.Size(), decoded));
    return decoded;
}

// Owns a fresh folder for the lifetime of the object, so it is removed on normal return and also
// when the code using it throws.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/jurn-photo.XXXXXX";
        // mkdtemp replaces the six X in place, so it needs the writable buffer, and the path can
        // be stored only after the call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        // The overload with an error code reports file system errors without throwing; an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// OpenJPEG's own command-line decoder, as an outside reference.
JurnTest::PpmImage decodeWithOpjDecompress(const Bytes& jp2) {
    TempFolder folder;
    const std::string in = folder.path() + "/photo.jp2", out = folder.path() + "/photo.ppm";
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the decoder starts.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(jp2.data()), static_cast<long>(jp2.size()));
    const std::string command = "opj_decompress -quiet -i '" + in + "' -o '" + out + "' >/dev/null 2>&1";
    // A shell that cannot find the decoder also returns non-zero, so a machine without
    // opj_decompress fails the test instead of skipping the comparison.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("opj_decompress failed");
    // The picture is read into memory before the folder goes out of scope and is deleted.
    return JurnTest::ReadPpm(out);
}

std::vector<std::string> cardsWithPhoto() {
    std::vector<std::string> cards;
    // Card images without a photo file are left out, so the caller has to check that enough
    // remain.
    for (const std::string& card : JurnTest::CardImageNames())
        if (JurnTest::FileExists(JurnTest::CardFilePath(card, kPhotoPath)))
            cards.push_back(card);
    return cards;
}

TEST(PhotoOfCardImages, DecodesToThePixelsTheGeneratorEncoded) {
    const std::vector<std::string> cards = cardsWithPhoto();
    // Without a lower bound, an empty or wrong image folder would make the loop below pass without
    // testing anything.
    ASSERT_GE(cards.size(), 10u);
    for (const std::string& card : cards) {
        SCOPED_TRACE(card);
        std::unique_ptr<PhotoQuarn> photo = photoOfCard(card);
        const DecodedPng png = decode(*photo->getPhotoPNG());
        const JurnTest::PpmImage source =
            JurnTest::ReadPpm(JurnTest::CardImagesDir() + "/cards/" + card + "/photo.ppm");
        ASSERT_EQ(png.width, source.width);
        ASSERT_EQ(png.height, source.height);
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.significantColour, 8);
        ASSERT_EQ(png.samples.size(), source.rgb.size());

        // Exactly the samples of OpenJPEG's reference decoder...
        const JurnTest::PpmImage reference = decodeWithOpjDecompress(rawJp2OfCard(card));
        EXPECT_TRUE(std::equal(png.samples.begin(), png.samples.end(), reference.rgb.begin()));
        // ...and, JPEG 2000 being lossy here, close to the picture before compression.
        double squares = 0;
        for (size_t i = 0; i < png.samples.size(); ++i) {
            const double d = double(png.samples[i]) - source.rgb[i];
            squares += d * d;
        }
        // Peak signal-to-noise ratio in decibels. A mean squared error of 20 gives 10 *
        // log10(65025 / 20), about 35.1, and passes; 21 gives about 34.9 and fails. The lower
        // bound of 1 keeps identical pictures from dividing by zero.
        const double psnr = 10 * std::log10(255.0 * 255.0 * png.samples.size() / std::max(squares, 1.0));
        EXPECT_GT(psnr, 35.0);
    }
}

TEST(PhotoQuarn, KeepsThePartsAndConvertsOnce) {
    const CByteArray file = JurnTest::ReadBytes(JurnTest::CardFilePath("chip1-vob", kPhotoPath));
    std::unique_ptr<PhotoQuarn> photo = photoOfCard("chip1-vob");
    EXPECT_TRUE(photo->getCbeff()->Equals(file.GetBytes(0, 34)));
    EXPECT_TRUE(photo->getFacialrechdr()->Equals(file.GetBytes(34, 14)));
    EXPECT_TRUE(photo->getFacialinfo()->Equals(file.GetBytes(48, 20)));
    EXPECT_TRUE(photo->getImageinfo()->Equals(file.GetBytes(68, 12)));
    EXPECT_EQ(photo->getPhotoRaw()->GetByte(photo->getPhotoRaw()->Size() - 1), 0xD9) << "ends with the EOC marker";

    CByteArray* png = photo->getPhotoPNG();
    ASSERT_GT(png->Size(), 0u);
    // A copy of the content, since the pointer alone could not show whether a second call rewrote
    // the same array.
    const CByteArray first = *png;
    // The same pointer and the same bytes: the PNG is kept in the object and not handed out as a
    // new array per call.
    EXPECT_EQ(photo->getPhotoPNG(), png);
    EXPECT_TRUE(photo->getPhotoPNG()->Equals(first));

    // Without parts the part getters return null, yet getPhotoPNG still returns an array, an empty
    // one, so its result can be used without a null check.
    PhotoQuarn empty;
    EXPECT_EQ(empty.getPhotoRaw(), nullptr);
    EXPECT_EQ(empty.getCbeff(), nullptr);
    EXPECT_EQ(empty.getFacialrechdr(), nullptr);
    EXPECT_EQ(empty.getFacialinfo(), nullptr);
    EXPECT_EQ(empty.getImageinfo(), nullptr);
    ASSERT_NE(empty.getPhotoPNG(), nullptr);
    EXPECT_EQ(empty.getPhotoPNG()->Size(), 0u);
}

TEST(PhotoQuarn, AnInvalidatedPhotoIsNeverShownOrConverted) {
    // Invalidated before the first request: nothing is converted.
    std::unique_ptr<PhotoQuarn> unconverted = photoOfCard("chip1-vob-sod-bad-photo");
    unconverted->invalidate();
    EXPECT_TRUE(unconverted->isInvalidated());
    // After invalidation the getters give empty arrays rather than null, unlike a
    // default-constructed photo, so callers holding the object can go on reading sizes.
    EXPECT_EQ(unconverted->getPhotoPNG()->Size(), 0u);
    EXPECT_EQ(unconverted->getPhotoRaw()->Size(), 0u);

    // Invalidated after a conversion: the kept PNG and every part go too, on every later call.
    std::unique_ptr<PhotoQuarn> converted = photoOfCard("chip1-vob-sod-bad-photo");
    // The conversion has to happen before invalidate() here, so that there is a finished PNG to
    // clear.
    CByteArray* png = converted->getPhotoPNG();
    ASSERT_GT(png->Size(), 0u);
    converted->invalidate();
    for (int call = 0; call < 2; ++call) {
        // The array is emptied in place: the pointer taken before the invalidation stays valid and
        // shows nothing.
        EXPECT_EQ(converted->getPhotoPNG(), png);
        EXPECT_EQ(converted->getPhotoPNG()->Size(), 0u);
        EXPECT_EQ(converted->getPhotoRaw()->Size(), 0u);
        EXPECT_EQ(converted->getCbeff()->Size(), 0u);
        EXPECT_EQ(converted->getFacialrechdr()->Size(), 0u);
        EXPECT_EQ(converted->getFacialinfo()->Size(), 0u);
        EXPECT_EQ(converted->getImageinfo()->Size(), 0u);
    }
}

// Test pictures: every sample known, lossless.

struct LayoutCase {
    const char* name;
    unsigned components;
    uint32_t precision;
    bool isSigned;
    // Widths of 7 and 13 leave the last byte of a packed row partly filled: 13 samples of 2 bits
    // take 26 bits, that is 3 bytes and 2 bits.
    uint32_t width;
    int colourType;
    int depth;
};

Jp2Component component(uint32_t precision, bool isSigned, uint32_t width, uint32_t height, unsigned index) {
    Jp2Component c;
    c.precision = precision;
    c.isSigned = isSigned;
    // For 8 bits the range is 256, so samples run from 0 to 255 unsigned or from -128 to 127
    // signed.
    const int64_t range = int64_t(1) << precision;
    const int64_t low = isSigned ? -range / 2 : 0;
    // From the third sample on, the index shifts the values, so swapped channels are noticed: at 8
    // bits, sample 2 is 98 in component 0 and 51 in component 1. No random source is used, so a
    // failure repeats.
    for (uint32_t i = 0; i < width * height; ++i) {
        // The extremes first, then a spread over the whole range.
        const int64_t offset = i == 0 ? 0 : i == 1 ? range - 1 : (int64_t(i) * 2654435761u + index * 977) % range;
        c.samples.push_back(static_cast<int32_t>(low + offset));
    }
    return c;
}

// What the PNG holds for one input sample: rescaled to the depth and shifted to unsigned.
uint32_t expectedSample(int32_t sample, uint32_t precision, bool isSigned, int depth) {
    // Signed samples are scaled by a power of two and then moved up by half the output range. From
    // 12 to 16 bits, -2048 becomes -32768 + 32768 = 0, and 2047 becomes 32752 + 32768 = 65520, not
    // 65535.
    if (isSigned) {
        const int64_t scaled = int64_t(sample) * (int64_t(1) << (depth - 1)) / (int64_t(1) << (precision - 1));
        return static_cast<uint32_t>(scaled + (int64_t(1) << (depth - 1)));
    }
    // Unsigned samples map full scale to full scale, rounding down. From 3 to 4 bits, 7 becomes 7
    // * 15 / 7 = 15 and 3 becomes 45 / 7 = 6; a plain shift would give 14 for the largest value.
    return static_cast<uint32_t>(uint64_t(sample) * ((uint64_t(1) << depth) - 1) / ((uint64_t(1) << precision) - 1));
}

class PhotoLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PhotoLayoutTest, GivesThePngDepthColourAndSamples) {
    const LayoutCase& c = GetParam();
    const uint32_t height = 5;
    std::vector<Jp2Component> components;
    for (unsigned i = 0; i < c.components; ++i)
        components.push_back(component(c.precision, c.isSigned, c.width, height, i));
    const Bytes jp2 = JurnTest::EncodeJp2(c.width, height, components);

    PhotoQuarn photo(bytes(jp2), CByteArray(), CByteArray(), CByteArray(), CByteArray());
    const DecodedPng png = decode(*photo.getPhotoPNG());
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, height);
    EXPECT_EQ(png.colourType, c.colourType);
    ASSERT_EQ(png.bitDepth, c.depth);
    // The significant bits follow the PNG's depth, not the input's precision: a 12-bit input
    // expects 16 here.
    EXPECT_EQ(png.significantColour, c.depth);
    EXPECT_EQ(png.significantAlpha, (c.colourType & PNG_COLOR_MASK_ALPHA) ? c.depth : 0);
    // A PNG holds at most four channels, so a fifth component is dropped and the first four are
    // compared.
    const unsigned used = std::min(c.components, 4u);
    ASSERT_EQ(png.channels, static_cast<int>(used));
    ASSERT_EQ(png.samples.size(), size_t(c.width) * height * used);
    // The PNG interleaves the channels while the components are separate arrays: with three
    // channels, pixel 2 of channel 1 is PNG sample 7. ASSERT stops at the first difference instead
    // of printing one for each pixel.
    for (size_t pixel = 0; pixel < size_t(c.width) * height; ++pixel)
        for (unsigned k = 0; k < used; ++k)
            ASSERT_EQ(png.samples[pixel * used + k],
                      expectedSample(components[k].samples[pixel], c.precision, c.isSigned, c.depth))
                << "pixel " << pixel << " channel " << k;
}

// PNG knows the depths 1, 2, 4, 8 and 16, so 3 bits go up to 4, 5 to 8, and 10 or 12 to 16. Depths
// below 8 are not allowed with an alpha channel, which is why 4-bit grey with alpha becomes 8.
INSTANTIATE_TEST_SUITE_P(Layouts, PhotoLayoutTest,
                         testing::Values(
                             // name, components, precision, signed, width, PNG colour type, PNG depth
                             LayoutCase{"Rgb8", 3, 8, false, 7, PNG_COLOR_TYPE_RGB, 8},
                             LayoutCase{"Rgba8", 4, 8, false, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8},
                             LayoutCase{"GreyAlpha8", 2, 8, false, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                             LayoutCase{"FiveComponentsUseFour", 5, 8, false, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8},
                             LayoutCase{"Grey12To16", 1, 12, false, 7, PNG_COLOR_TYPE_GRAY, 16},
                             LayoutCase{"Grey16", 1, 16, false, 7, PNG_COLOR_TYPE_GRAY, 16},
                             LayoutCase{"Rgb10To16", 3, 10, false, 7, PNG_COLOR_TYPE_RGB, 16},
                             LayoutCase{"Grey5To8", 1, 5, false, 7, PNG_COLOR_TYPE_GRAY, 8},
                             LayoutCase{"Grey3To4", 1, 3, false, 7, PNG_COLOR_TYPE_GRAY, 4},
                             LayoutCase{"Grey4", 1, 4, false, 7, PNG_COLOR_TYPE_GRAY, 4},
                             LayoutCase{"Grey2PackedFourToAByte", 1, 2, false, 13, PNG_COLOR_TYPE_GRAY, 2},
                             LayoutCase{"Grey1PackedEightToAByte", 1, 1, false, 13, PNG_COLOR_TYPE_GRAY, 1},
                             LayoutCase{"GreyAlpha4To8", 2, 4, false, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                             LayoutCase{"SignedGrey8", 1, 8, true, 7, PNG_COLOR_TYPE_GRAY, 8},
                             LayoutCase{"SignedRgb12To16", 3, 12, true, 7, PNG_COLOR_TYPE_RGB, 16}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PhotoConversion, ComponentsThatDifferAreRefused) {
    const uint32_t width = 8, height = 6;
    std::vector<Jp2Component> subsampled = {component(8, false, width, height, 0)};
    Jp2Component half = component(8, false, width / 2, height / 2, 1);
    // A step of 2 in both directions makes the 4 x 3 samples cover the same 8 x 6 area, so the
    // file is valid and just the subsampling differs.
    half.dx = half.dy = 2;
    subsampled.push_back(half);
    subsampled.push_back(half);

    std::vector<Jp2Component> depths = {component(8, false, width, height, 0), component(8, false, width, height, 1),
                                        component(12, false, width, height, 2)};
    std::vector<Jp2Component> signs = {component(8, false, width, height, 0), component(8, true, width, height, 1)};

    // The three sets differ in one property each: subsampling, precision and sign. A PNG has one
    // size and one depth for all channels, so an empty result is expected rather than a guess.
    for (const auto* components : {&subsampled, &depths, &signs}) {
        PhotoQuarn photo(bytes(JurnTest::EncodeJp2(width, height, *components)), CByteArray(), CByteArray(),
                         CByteArray(), CByteArray());
        // Started before getPhotoPNG, because that call does the conversion; messages printed to
        // stderr by a library on the way would be caught here.
        testing::internal::CaptureStderr();
        EXPECT_EQ(photo.getPhotoPNG()->Size(), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the reason goes to the log";
    }
}

// Damaged and absurd files.

size_t codeStreamStart(const Bytes& jp2) {
    // The start marker together with the size marker that must follow it directly; two bytes alone
    // could match elsewhere more easily.
    const Bytes soc = {0xFF, 0x4F, 0xFF, 0x51};
    const auto at = std::search(jp2.begin(), jp2.end(), soc.begin(), soc.end());
    // Stops the test, since an offset past the end would make the callers patch or cut at a
    // meaningless place.
    if (at == jp2.end())
        throw std::runtime_error("no code stream");
    return static_cast<size_t>(at - jp2.begin());
}

// Overwrites four bytes in place, highest byte first, as JPEG 2000 stores numbers: 60000 becomes
// 00 00 EA 60. There is no range check, so at + 4 must not exceed the size.
void put32(Bytes& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// SIZ fields, from the start of the code stream.
const size_t kXsiz = 8, kYsiz = 12, kXTsiz = 24, kYTsiz = 28;

// The file is taken by value, so the caller's picture stays intact for the next case. Offsets
// count from the start marker, two bytes each for both markers, the length and the capabilities
// coming before the width at 8.
Bytes sizChanged(Bytes jp2, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
    const size_t start = codeStreamStart(jp2);
    for (const auto& field : fields)
        put32(jp2, start + field.first, field.second);
    return jp2;
}

// The length must not exceed the size of the input, as the end iterator is not checked.
Bytes cutTo(const Bytes& b, size_t length) { return Bytes(b.begin(), b.begin() + static_cast<long>(length)); }

TEST(PhotoConversion, DamagedOrAbsurdFilesGiveAnEmptyPng) {
    const Bytes jp2 = rawJp2OfCard("chip1-vob");
    const size_t cs = codeStreamStart(jp2);
    Bytes flippedSignature = jp2;
    // Byte 4 is the first byte of the box type, behind the four length bytes, so one changed bit
    // leaves the length right and the type wrong.
    flippedSignature[4] ^= 0x20;
    Bytes noComponents = jp2;
    // The component count takes two bytes at offset 40, behind eight 4-byte fields that start at
    // offset 8.
    noComponents[cs + 40] = noComponents[cs + 41] = 0;

    // The cuts sit on both sides of a boundary: the signature box is 12 bytes long, so 11 leaves
    // it incomplete and 12 leaves nothing after it. The changed sizes keep the small picture data
    // and just announce more than it holds.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"part of the signature box", cutTo(jp2, 11)},
        {"only the signature box", cutTo(jp2, 12)},
        {"a wrong signature", flippedSignature},
        {"a bare code stream", Bytes(jp2.begin() + static_cast<long>(cs), jp2.end())},
        {"cut inside the header boxes", cutTo(jp2, cs - 10)},
        {"cut inside the size segment", cutTo(jp2, cs + 20)},
        {"cut in half", cutTo(jp2, jp2.size() / 2)},
        {"no components", noComponents},
        {"60000 x 60000 pixels", sizChanged(jp2, {{kXsiz, 60000}, {kYsiz, 60000}})},
        {"4096 x 4096 pixels in three components", sizChanged(jp2, {{kXsiz, 4096}, {kYsiz, 4096}})},
        {"tiles of one pixel", sizChanged(jp2, {{kXTsiz, 1}, {kYTsiz, 1}})},
        {"tiles of zero pixels", sizChanged(jp2, {{kXTsiz, 0}})},
    };
    for (const auto& c : cases) {
        PhotoQuarn photo(bytes(c.second), CByteArray(), CByteArray(), CByteArray(), CByteArray());
        testing::internal::CaptureStderr();
        EXPECT_EQ(photo.getPhotoPNG()->Size(), 0u) << c.first;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.first << ": the reason goes to the log";
    }
}

// The header limits on hand-made files: box structure and size segment.

Bytes be32(uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}
Bytes be16(uint16_t v) { return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }

// Empty parts add nothing, so optional content can be passed as an empty list.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The length counts the 8 bytes of its own header: three bytes of content give a length of 11. The
// type must have at least four characters.
Bytes box(const char* type, const Bytes& content) {
    return join({be32(static_cast<uint32_t>(8 + content.size())), Bytes(type, type + 4), content});
}

// The defaults describe an acceptable photo in a single tile, so a test case changes just the
// fields it is about.
struct Siz {
    uint32_t width = 120, height = 150, tileWidth = 120, tileHeight = 150;  // Xsiz, Ysiz, XTsiz, YTsiz
    uint32_t imageOffsetX = 0, imageOffsetY = 0;                            // XOsiz, YOsiz
    uint16_t components = 3;
    unsigned char dx = 1;
    // Added to the correct segment length, to announce a length that does not fit the component
    // count.
    int lengthDelta = 0;
};

Bytes codeStream(const Siz& s) {
    // The segment length covers itself, the capabilities, eight 4-byte fields and the component
    // count, 2 + 2 + 32 + 2 = 38, plus 3 for each component: 47 for three. The marker before it is
    // not counted.
    Bytes out = join({{0xFF, 0x4F, 0xFF, 0x51},
                      be16(static_cast<uint16_t>(38 + 3 * s.components + s.lengthDelta)),
                      be16(0),
                      be32(s.width),
                      be32(s.height),
                      be32(s.imageOffsetX),
                      be32(s.imageOffsetY),
                      be32(s.tileWidth),
                      be32(s.tileHeight),
                      be32(0),
                      be32(0),
                      be16(s.components)});
    // Three bytes for each component: the precision less one, so 7 means 8 bits unsigned, then the
    // horizontal and the vertical subsampling.
    for (unsigned c = 0; c < s.components; ++c)
        out = join({out, {0x07, s.dx, 0x01}});
    // The marker of the next segment follows without content, which is enough for a header check
    // but not for decoding.
    return join({out, {0xFF, 0x52}});
}

const Bytes kSignatureBox = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

// The code stream box comes last, so tests find its length field at the file size minus the stream
// minus 8. The image header content is all zeros and the file must still be accepted, so the
// limits have to come from the code stream's size segment.
Bytes jp2File(const Siz& siz, const Bytes& headerContent = {}) {
    return join({kSignatureBox, box("ftyp", join({Bytes{'j', 'p', '2', ' '}, be32(0), Bytes{'j', 'p', '2', ' '}})),
                 box("jp2h", join({box("ihdr", Bytes(14, 0)), headerContent})), box("jp2c", codeStream(siz))});
}

// Applies one change to the defaults and returns the result, which lets a case be written as a
// single expression. Lambdas passed here cannot capture, as the parameter is a plain function
// pointer.
Siz siz(void (*change)(Siz&)) {
    Siz s;
    change(s);
    return s;
}

TEST(PhotoHeaderLimits, HoldWhatTheFileAnnouncesToAPhotoSize) {
    // A palette box starts with a two-byte entry count, here 256, and a one-byte channel count,
    // here 255.
    const Bytes palette255 = box("pclr", {0x01, 0x00, 0xFF});
    const Bytes palette3 = box("pclr", {0x01, 0x00, 0x03});
    Bytes extendedLength = jp2File(Siz());
    // The code stream box in the 16-byte header form.
    const Bytes stream = codeStream(Siz());
    // A box length of 1 means that the real length follows the type as eight bytes. The header
    // then takes 16 bytes, hence 16 plus the stream size; the ordinary box with its 8-byte header
    // is cut off first.
    extendedLength =
        join({cutTo(extendedLength, extendedLength.size() - stream.size() - 8), be32(1), Bytes{'j', 'p', '2', 'c'},
              be32(0), be32(static_cast<uint32_t>(16 + stream.size())), stream});
    Bytes streamBoxPastEnd = jp2File(Siz());
    // Just the announced length grows, not the file. The table expects this to be accepted for the
    // code stream box but refused for the header box below.
    put32(streamBoxPastEnd, streamBoxPastEnd.size() - stream.size() - 8, 100000);
    Bytes headerBoxPastEnd = jp2File(Siz());
    // The signature box takes 12 bytes and the file type box 8 + 12 = 20, so offset 32 is the
    // length field of the header box.
    put32(headerBoxPastEnd, 12 + 20, 100000);
    Bytes boxTooShort = jp2File(Siz());
    // A box cannot be shorter than its own 8-byte header, so 7 is the largest impossible length
    // apart from the special values.
    put32(boxTooShort, 12 + 20, 7);

    // The flag tells whether the header must be accepted. Tiles of 8 x 5 give 15 * 30 = 450, or
    // 1350 with three components, and pass; tiles of 4 x 3 give 30 * 50 = 1500, or 4500, and fail.
    // A 1024 x 1024 image in one component is below the accepted 4096 x 1024, so it is the 255
    // palette channels that make it too large.
    const std::vector<std::pair<const char*, std::pair<Bytes, bool>>> cases = {
        {"a photo", {jp2File(Siz()), true}},
        {"4096 x 1024, one component",
         {jp2File(siz([](Siz& s) { s.width = s.tileWidth = 4096, s.height = s.tileHeight = 1024, s.components = 1; })),
          true}},
        {"4097 pixels wide", {jp2File(siz([](Siz& s) { s.width = s.tileWidth = 4097, s.components = 1; })), false}},
        {"4097 pixels high", {jp2File(siz([](Siz& s) { s.height = s.tileHeight = 4097, s.components = 1; })), false}},
        {"more samples than the limit",
         {jp2File(siz([](Siz& s) { s.width = s.tileWidth = s.height = s.tileHeight = 4096; })), false}},
        {"450 tiles of three components", {jp2File(siz([](Siz& s) { s.tileWidth = 8, s.tileHeight = 5; })), true}},
        {"1500 tiles of three components", {jp2File(siz([](Siz& s) { s.tileWidth = 4, s.tileHeight = 3; })), false}},
        // 2^31 x 2^31 tiles of one pixel over a 120 x 150 image far from the origin: four components
        // make 2^64 tile-components, which a 64-bit product wraps to 0.
        {"2^64 tile-components",
         {jp2File(siz([](Siz& s) {
              // The image area still measures 120 x 150, so a limit on pixels alone would let this
              // through; the number of tiles has to be what refuses it.
              s.width = s.height = 1u << 31, s.imageOffsetX = (1u << 31) - 120, s.imageOffsetY = (1u << 31) - 150;
              s.tileWidth = s.tileHeight = 1, s.components = 4;
          })),
          false}},
        {"no components", {jp2File(siz([](Siz& s) { s.components = 0; })), false}},
        {"a size segment of the wrong length", {jp2File(siz([](Siz& s) { s.lengthDelta = 3; })), false}},
        {"a component subsampled by 0", {jp2File(siz([](Siz& s) { s.dx = 0; })), false}},
        {"a palette of 3 channels", {jp2File(Siz(), palette3), true}},
        {"a palette of 255 channels on a large image",
         {jp2File(siz([](Siz& s) { s.width = s.tileWidth = s.height = s.tileHeight = 1024, s.components = 1; }),
                  palette255),
          false}},
        {"a short palette box", {jp2File(Siz(), box("pclr", {0x01, 0x00})), false}},
        {"the 16-byte box header", {extendedLength, true}},
        {"a code stream box longer than the file", {streamBoxPastEnd, true}},
        {"a header box longer than the file", {headerBoxPastEnd, false}},
        {"a box shorter than its header", {boxTooShort, false}},
        {"no code stream box", {cutTo(jp2File(Siz()), jp2File(Siz()).size() - stream.size() - 8), false}},
        {"a code stream box without its size segment",
         {join({cutTo(jp2File(Siz()), jp2File(Siz()).size() - stream.size() - 8),
                box("jp2c", {0xFF, 0x4F, 0xFF, 0x90})}),
          false}},
    };
    // Calls the header check directly, as these files have no coded picture and a conversion would
    // fail whatever the header says.
    for (const auto& c : cases)
        EXPECT_EQ(jp2HeaderWithinLimits(c.second.first.data(), c.second.first.size()), c.second.second) << c.first;
}

}  // namespace
