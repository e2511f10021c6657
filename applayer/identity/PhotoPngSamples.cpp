/*
 * Integer arithmetic on samples for the PNG writer, which rescales whole components first and then
 * interleaves and packs row by row. Buffer sizes are not checked here, so the caller must supply
 * arrays that are large enough.
 */
#include "applayer/identity/PhotoPng.h"

namespace Velna {

void rescaleComponent(opj_image_comp_t& component, uint32_t precision) {
    const uint32_t from = component.prec;
    // A refused precision leaves the samples and prec as they were. The cap of 31 keeps the
    // largest unsigned result within int32_t.
    if (precision == from || from == 0 || from > 31 || precision == 0 || precision > 31)
        return;
    const size_t count = static_cast<size_t>(component.w) * component.h;
    int32_t* data = component.data;
    if (precision > from) {
        if (component.sgnd) {
            // Signed samples scale by a power of two: from 5 to 8 bits, -16 becomes -16 * 128 / 16
            // = -128 and 15 becomes 120.
            const int64_t newScale = int64_t(1) << (precision - 1);
            const int64_t oldScale = int64_t(1) << (from - 1);
            for (size_t i = 0; i < count; ++i)
                data[i] = static_cast<int32_t>(int64_t(data[i]) * newScale / oldScale);
        } else {
            // Unsigned samples scale by the ratio of the maxima, so the brightest value stays the
            // brightest: from 5 to 8 bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
            const uint64_t newMax = (uint64_t(1) << precision) - 1;
            const uint64_t oldMax = (uint64_t(1) << from) - 1;
            for (size_t i = 0; i < count; ++i)
                data[i] = static_cast<int32_t>(uint64_t(uint32_t(data[i])) * newMax / oldMax);
        }
    } else {
        // Lowering the precision drops the low bits: from 16 to 8 bits, 0xABCD becomes 0xAB.
        const uint32_t shift = from - precision;
        for (size_t i = 0; i < count; ++i) {
            if (component.sgnd)
                data[i] = data[i] >> shift;
            else
                data[i] = static_cast<int32_t>(uint32_t(data[i]) >> shift);
        }
    }
    component.prec = precision;
}

// Writes count * width values to out.
void interleaveSamples(const int32_t* const* rows, unsigned count, size_t width, int32_t adjust, int32_t* out) {
    for (size_t x = 0; x < width; ++x)
        for (unsigned c = 0; c < count; ++c)
            *out++ = rows[c][x] + adjust;
}

void packSamples(const int32_t* samples, size_t count, unsigned depth, unsigned char* out) {
    if (depth == 16) {
        for (size_t i = 0; i < count; ++i) {
            *out++ = static_cast<unsigned char>(samples[i] >> 8);
            *out++ = static_cast<unsigned char>(samples[i]);
        }
        return;
    }
    if (depth == 8) {
        for (size_t i = 0; i < count; ++i)
            *out++ = static_cast<unsigned char>(samples[i]);
        return;
    }
    // 1, 2 and 4 bits: the first sample in the most significant bits; a last partial byte is filled
    // from the top with its low bits zero.
    const unsigned perByte = 8 / depth;
    // At depth 2, the samples 1, 2, 3 give the bits 01 10 11 00, which is 0x6C.
    const unsigned mask = (1u << depth) - 1;
    for (size_t i = 0; i < count; i += perByte) {
        unsigned byte = 0;
        for (unsigned k = 0; k < perByte; ++k) {
            byte <<= depth;
            if (i + k < count)
                byte |= static_cast<unsigned>(samples[i + k]) & mask;
        }
        *out++ = static_cast<unsigned char>(byte);
    }
}

}  // namespace Velna
