/*
 * Walks the marker segments of a JPEG from its first bytes to the first frame header and takes the
 * picture's size and component count from there. An Adobe segment met on the way is remembered
 * until the frame header shows whether the picture has four components. Each refusal goes through
 * one helper that stores the reason, if the caller wants it, and returns nothing. No picture data
 * is decoded, and nothing after the frame header is looked at.
 */
#include "pdfsign/JpegInfo.h"

#include <cstring>

namespace Velna::pdfsign {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kAdobe = 0xEE;  // APP14

std::optional<JpegInfo> refuse(std::string* why, const char* reason) {
    if (why) {
        *why = reason;
    }
    return std::nullopt;
}

// Markers that stand alone, without a length: the restart markers and TEM.
bool standsAlone(unsigned char marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

bool isStartOfFrame(unsigned char marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

unsigned readU16(const unsigned char* at) { return static_cast<unsigned>(at[0]) << 8 | at[1]; }

}  // namespace

std::optional<JpegInfo> readJpegInfo(const unsigned char* data, size_t length, std::string* why) {
    if (!data || length < 4 || data[0] != kMarker || data[1] != kStartOfImage) {
        return refuse(why, "not a JPEG picture");
    }
    JpegInfo info;
    size_t at = 2;
    while (at < length) {
        if (data[at] != kMarker) {
            return refuse(why, "damaged JPEG picture: a marker was expected");
        }
        // Several FF bytes may stand before a marker code: FF FF C0 is read as marker C0.
        while (at < length && data[at] == kMarker) {
            ++at;  // fill bytes
        }
        if (at >= length) {
            break;
        }
        const unsigned char marker = data[at++];
        if (standsAlone(marker)) {
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage || marker == kStartOfImage) {
            return refuse(why, "JPEG picture without a frame header");
        }
        if (at + 2 > length) {
            break;
        }
        const unsigned segmentLength = readU16(data + at);
        // The length counts its own two bytes, so 00 11 (17) means 15 bytes of payload. A value
        // below 2 would make the subtraction below wrap round to a huge size.
        if (segmentLength < 2 || at + segmentLength > length) {
            return refuse(why, "damaged JPEG picture: a segment runs past its end");
        }
        const unsigned char* segment = data + at + 2;
        const size_t segmentSize = segmentLength - 2;
        if (marker == kAdobe && segmentSize >= 12 && std::memcmp(segment, "Adobe", 5) == 0) {
            info.adobeCmyk = true;
        } else if (isStartOfFrame(marker)) {
            if (marker > 0xC2) {
                return refuse(why, "JPEG picture coded in a way PDF does not carry (lossless or arithmetic)");
            }
            if (segmentSize < 6) {
                return refuse(why, "damaged JPEG picture: short frame header");
            }
            // The payload starts with precision (1 byte), height (2), width (2) and component
            // count (1), which is why six bytes are required. For example 08 01 E0 02 80 03 gives
            // 8 bits, height 480, width 640 and 3 components.
            info.height = static_cast<int>(readU16(segment + 1));
            info.width = static_cast<int>(readU16(segment + 3));
            info.components = segment[5];
            if (segment[0] != 8) {
                return refuse(why, "JPEG picture with other than 8 bits per sample");
            }
            if (info.width == 0 || info.height == 0) {
                return refuse(why, "JPEG picture without a size in its frame header");
            }
            if (info.components != 1 && info.components != 3 && info.components != 4) {
                return refuse(why, "JPEG picture with an unusual number of colour components");
            }
            // The flag only has a meaning for four components, so it is dropped for grey and
            // three-colour pictures.
            info.adobeCmyk = info.adobeCmyk && info.components == 4;
            return info;
        }
        at += segmentLength;
    }
    return refuse(why, "damaged JPEG picture: it ends before its frame header");
}

}  // namespace Velna::pdfsign
