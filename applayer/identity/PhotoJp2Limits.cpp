// OpenJPEG allocates for what a file announces (tiles while it reads the header, samples while it
// decodes, palette channels after), so a few bytes can ask for gigabytes. The header is read here
// first, every offset checked against the file, and the announced sizes held to the photo limits.
#include "applayer/identity/PhotoPng.h"

namespace Velna {

namespace {

uint32_t boxType(const char (&name)[5]) {
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) | (uint32_t(uint8_t(name[2])) << 8) |
           uint32_t(uint8_t(name[3]));
}

uint64_t readBig(const unsigned char* data, unsigned bytes) {
    uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value = (value << 8) | data[i];
    return value;
}

struct Box {
    uint32_t type = 0;
    const unsigned char* content = nullptr;
    size_t length = 0;
};

// Reads boxes one after the other from a range of bytes.
class BoxReader {
public:
    BoxReader(const unsigned char* data, size_t length) : m_data(data), m_left(length) {}

    // false at the end or on a malformed box (then failed() is true). Only the code stream box may
    // announce more than the file holds: it is read up to the end.
    bool next(Box& box) {
        if (m_left == 0)
            return false;
        if (m_left < 8)
            return fail();
        uint64_t length = readBig(m_data, 4);
        box.type = static_cast<uint32_t>(readBig(m_data + 4, 4));
        size_t header = 8;
        if (length == 1) {
            if (m_left < 16)
                return fail();
            length = readBig(m_data + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = m_left;
        }
        if (length < header)
            return fail();
        if (length > m_left) {
            if (box.type != boxType("jp2c"))
                return fail();
            length = m_left;
        }
        box.content = m_data + header;
        box.length = static_cast<size_t>(length) - header;
        m_data += length;
        m_left -= static_cast<size_t>(length);
        return true;
    }

    bool failed() const { return m_failed; }

private:
    bool fail() {
        m_failed = true;
        return false;
    }

    const unsigned char* m_data;
    size_t m_left;
    bool m_failed = false;
};

uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// a * b <= limit, also where the product does not fit 64 bits (a crafted header's tile counts may
// wrap it to a small number).
bool productAtMost(uint64_t a, uint64_t b, uint64_t limit) {
    uint64_t product = 0;
    return !__builtin_mul_overflow(a, b, &product) && product <= limit;
}

bool sizeWithinLimits(uint64_t width, uint64_t height, uint64_t samples) {
    return width > 0 && height > 0 && width <= kPhotoMaxSide && height <= kPhotoMaxSide && samples <= kPhotoMaxSamples;
}

// The SIZ segment that must follow the start of the code stream (FF4F FF51).
bool codeStreamWithinLimits(const unsigned char* data, size_t length, uint64_t paletteChannels) {
    const size_t fixedPart = 42;  // markers, Lsiz to Csiz
    if (length < fixedPart || readBig(data, 2) != 0xFF4F || readBig(data + 2, 2) != 0xFF51)
        return false;
    const uint64_t segmentLength = readBig(data + 4, 2);
    const uint64_t xsiz = readBig(data + 8, 4), ysiz = readBig(data + 12, 4);
    const uint64_t xosiz = readBig(data + 16, 4), yosiz = readBig(data + 20, 4);
    const uint64_t xtsiz = readBig(data + 24, 4), ytsiz = readBig(data + 28, 4);
    const uint64_t xtosiz = readBig(data + 32, 4), ytosiz = readBig(data + 36, 4);
    const uint64_t components = readBig(data + 40, 2);
    if (components == 0 || components > 16384 || segmentLength != 38 + 3 * components ||
        length < fixedPart + 3 * components)
        return false;
    if (xsiz <= xosiz || ysiz <= yosiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz || ytosiz > yosiz)
        return false;
    const uint64_t width = xsiz - xosiz, height = ysiz - yosiz;
    if (width > kPhotoMaxSide || height > kPhotoMaxSide)
        return false;
    const uint64_t tiles = ceilDiv(xsiz - xtosiz, xtsiz) * ceilDiv(ysiz - ytosiz, ytsiz);  // < 2^64: both < 2^32
    if (!productAtMost(tiles, components, kPhotoMaxTileComponents))
        return false;
    for (uint64_t c = 0; c < components; ++c) {
        const unsigned char* entry = data + fixedPart + 3 * c;
        if (entry[1] == 0 || entry[2] == 0)
            return false;
    }
    // A component never holds more samples than the image has pixels; a palette makes channels of
    // the size of a component.
    return sizeWithinLimits(width, height, (components + paletteChannels) * width * height);
}

// The number of channels a palette box (pclr) inside the header box adds; false when malformed.
bool paletteChannels(const Box& header, uint64_t& channels) {
    BoxReader reader(header.content, header.length);
    Box box;
    while (reader.next(box)) {
        if (box.type == boxType("pclr")) {
            if (box.length < 3)
                return false;
            channels += box.content[2];
        }
    }
    return !reader.failed();
}

}  // namespace

bool jp2HeaderWithinLimits(const unsigned char* data, size_t length) {
    BoxReader reader(data, length);
    Box box;
    uint64_t channels = 0;
    while (reader.next(box)) {
        if (box.type == boxType("jp2h") && !paletteChannels(box, channels))
            return false;
        if (box.type == boxType("jp2c"))
            return codeStreamWithinLimits(box.content, box.length, channels);
    }
    return false;
}

bool jp2ImageWithinLimits(const opj_image_t& image) {
    if (image.numcomps == 0 || !image.comps || image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    // Sides first, so that the sum below stays far from 64 bits.
    if (image.x1 - image.x0 > kPhotoMaxSide || image.y1 - image.y0 > kPhotoMaxSide)
        return false;
    uint64_t samples = 0;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx == 0 || comp.dy == 0)
            return false;
        samples += ceilDiv(image.x1 - image.x0, comp.dx) * ceilDiv(image.y1 - image.y0, comp.dy);
    }
    return sizeWithinLimits(image.x1 - image.x0, image.y1 - image.y0, samples);
}

}  // namespace Velna
