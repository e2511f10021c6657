// What a JPEG picture's headers say about it, read without decoding it: enough to describe it as a
// PDF image (size, colour components) or to refuse it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Velna::pdfsign {

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;      // 1 grey, 3 colour, 4 CMYK
    bool adobeCmyk = false;  // an Adobe marker: CMYK values are stored inverted
};

// The picture's header facts, or nothing when the bytes are not a JPEG that a PDF image can hold
// (8-bit baseline or progressive, 1, 3 or 4 components); *why then says what is wrong.
std::optional<JpegInfo> readJpegInfo(const unsigned char* data, size_t length, std::string* why = nullptr);

}  // namespace Velna::pdfsign
