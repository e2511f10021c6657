#pragma once
// Pictures for the photo tests: JPEG 2000 (JP2) files made losslessly with OpenJPEG's encoder, so
// that every sample is known, and PNG files read back with libpng, sample by sample.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace JurnTest {

struct Jp2Component {
    uint32_t precision = 8;
    bool isSigned = false;
    uint32_t dx = 1;
    uint32_t dy = 1;
    // ceil(width / dx) * ceil(height / dy) samples, row by row.
    std::vector<int32_t> samples;
};

// A lossless JP2 file of the components; throws std::runtime_error when OpenJPEG refuses them.
std::vector<unsigned char> EncodeJp2(uint32_t width, uint32_t height, const std::vector<Jp2Component>& components);

struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int channels = 0;
    // Significant bits as the sBIT chunk gives them: grey (or red), and alpha when there is an alpha
    // channel; 0 without the chunk.
    int significantColour = 0;
    int significantAlpha = 0;
    // channels samples per pixel, row by row, as stored (no scaling of low depths).
    std::vector<uint32_t> samples;
};

// false when libpng refuses the bytes.
bool DecodePng(const unsigned char* data, size_t length, DecodedPng& out);

// A binary PPM (P6, maxval 255): width, height and the RGB bytes; throws when it is not one.
struct PpmImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgb;
};
PpmImage ReadPpm(const std::string& path);

}  // namespace JurnTest
