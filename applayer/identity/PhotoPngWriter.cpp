/*
 * Encodes a decoded OpenJPEG image as a PNG in memory through libpng. imagetopng validates the
 * components, clips and rescales them in place, works out the layout and allocates the row
 * buffers; writePng then sets the return point for libpng errors and writePngChunks makes the
 * calls. libpng reports an error by a long jump that runs no destructors, so the objects that need
 * one live in imagetopng, outside the jump. The bytes collect in a local vector that is swapped
 * into the caller's only on success.
 */
#include "applayer/identity/PhotoPng.h"
#include "common/Log.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <new>

namespace Velna {

namespace {

// Enough for RGB with alpha; components after the fourth are ignored.
const unsigned kMaxComponents = 4;

// What imagetopng settles before writing starts. The row buffers are sized from these values, so
// they must not change afterwards.
struct PngLayout {
    unsigned components;
    unsigned depth;
    int colourType;
    uint32_t width;
    uint32_t height;
    int32_t adjust;
    size_t rowBytes;
};

// Owns libpng's write and info structs; copying is disabled because two owners would free them
// twice. No error handler is given, so libpng's default one jumps to the point set in writePng.
class PngWriteStruct {
public:
    PngWriteStruct() : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    // If only the info struct could not be created, the write struct is still freed.
    ~PngWriteStruct() { png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    bool valid() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Grows the output by exactly what libpng hands over. Nothing with a destructor is alive when
// png_error jumps away.
void writeToBuffer(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->reserve(out->size() + length);
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        // The exception must not pass through libpng's C frames, so it is turned into a flag.
        // png_error is called only after the handler has ended, because jumping out of a catch
        // block would leave the exception unfinished.
        grown = false;
    }
    if (!grown)
        png_error(png, "Write Error");
}

// Has to be supplied although there is nothing to flush: given null, libpng falls back on its own
// function, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// Every libpng call of the conversion. A libpng error jumps back to writePng over this function, so
// it holds nothing that needs a destructor; the caller owns every buffer.
__attribute__((noinline)) bool writePngChunks(png_structp png, png_infop info, const PngLayout& layout,
                                              const opj_image_t& image, std::vector<unsigned char>* out,
                                              unsigned char* pngRow, int32_t* interleaved) {
    png_set_write_fn(png, out, writeToBuffer, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, layout.width, layout.height, static_cast<int>(layout.depth), layout.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The significant bits are those of the depth written, after any rescaling: 5-bit samples
    // stretched to 8 bits are declared as 8. This has to be set before png_write_info, which
    // writes the chunk.
    png_color_8 significant = {};
    const png_byte depth = static_cast<png_byte>(layout.depth);
    if (layout.colourType & PNG_COLOR_MASK_COLOR)
        significant.red = significant.green = significant.blue = depth;
    else
        significant.gray = depth;
    if (layout.colourType & PNG_COLOR_MASK_ALPHA)
        significant.alpha = depth;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);

    // libpng reads as many bytes per row as it computes itself, while pngRow holds
    // layout.rowBytes; a larger value on its side would read past the buffer.
    if (png_get_rowbytes(png, info) != layout.rowBytes) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Invalid PNG row size");
        return false;
    }
    const int32_t* rows[kMaxComponents] = {};
    for (uint32_t y = 0; y < layout.height; ++y) {
        // Rows lie one after the other in each component, so row y starts at y * width.
        for (unsigned c = 0; c < layout.components; ++c)
            rows[c] = image.comps[c].data + static_cast<size_t>(y) * layout.width;
        interleaveSamples(rows, layout.components, layout.width, layout.adjust, interleaved);
        packSamples(interleaved, static_cast<size_t>(layout.components) * layout.width, layout.depth, pngRow);
        png_write_row(png, pngRow);
    }
    png_write_end(png, info);
    return true;
}

bool writePng(png_structp png, png_infop info, const PngLayout& layout, const opj_image_t& image,
              std::vector<unsigned char>* out, unsigned char* pngRow, int32_t* interleaved) {
    // A libpng error comes back here with a nonzero value. The jump is valid only while this
    // function is still running, so the point is set in the caller of writePngChunks, before its
    // first libpng call.
    if (setjmp(png_jmpbuf(png)))
        return false;
    return writePngChunks(png, info, layout, image, out, pngRow, interleaved);
}

bool componentsAlike(const opj_image_t& image, unsigned count) {
    const opj_image_comp_t& first = image.comps[0];
    // Starts at 0 although that compares the first component with itself, because its data pointer
    // has to be tested too.
    for (unsigned c = 0; c < count; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        // The same size too: every row is read with the first component's width.
        if (comp.dx != first.dx || comp.dy != first.dy || comp.prec != first.prec || comp.sgnd != first.sgnd ||
            comp.w != first.w || comp.h != first.h || !comp.data)
            return false;
    }
    return true;
}

// Forces each sample into the range its precision allows, for 8 bits -128 to 127 when signed and 0
// to 255 when unsigned. The unsigned comparison sees a negative sample as a huge number, so it
// becomes the maximum. The precision must be at least 1, since the signed branch shifts by prec -
// 1.
void clipComponent(opj_image_comp_t& comp) {
    const size_t count = static_cast<size_t>(comp.w) * comp.h;
    if (comp.sgnd) {
        const int64_t high = (int64_t(1) << (comp.prec - 1)) - 1;
        const int64_t low = -(int64_t(1) << (comp.prec - 1));
        for (size_t i = 0; i < count; ++i) {
            if (comp.data[i] > high)
                comp.data[i] = static_cast<int32_t>(high);
            else if (comp.data[i] < low)
                comp.data[i] = static_cast<int32_t>(low);
        }
    } else if (comp.prec <= 31) {
        const uint32_t high = static_cast<uint32_t>((uint64_t(1) << comp.prec) - 1);
        for (size_t i = 0; i < count; ++i)
            if (static_cast<uint32_t>(comp.data[i]) > high)
                comp.data[i] = static_cast<int32_t>(high);
    }
}

// The PNG depth for the first component's precision, rescaling the components where needed; 0 when
// PNG has no such depth.
unsigned chooseDepth(opj_image_t& image, unsigned count) {
    // A single component of 3 bits goes to 4, one of 6 bits to 8 and one of 12 bits to 16, while
    // 1, 2, 4, 8 and 16 stay. From 17 bits up no rule applies and the result is 0.
    const uint32_t prec = image.comps[0].prec;
    uint32_t depth = prec;
    if (prec >= 9 && prec <= 15)
        depth = 16;
    else if (prec < 8 && count > 1)
        depth = 8;
    else if (prec == 3)
        depth = 4;
    else if (prec >= 5 && prec <= 7)
        depth = 8;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return 0;
    for (unsigned c = 0; c < count; ++c)
        rescaleComponent(image.comps[c], depth);
    return depth;
}

}  // namespace

int imagetopng(opj_image_t* image, std::vector<unsigned char>& png) {
    png.clear();
    if (!image || image->numcomps == 0 || !image->comps)
        return 1;
    const unsigned count = image->numcomps < kMaxComponents ? image->numcomps : kMaxComponents;
    if (!componentsAlike(*image, count)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              "imagetopng: All components shall have the same subsampling, same bit depth, same sign: aborting");
        return 1;
    }
    const uint32_t prec = image->comps[0].prec;
    // Has to come before the clipping and rescaling, whose shifts depend on a precision from 1 to
    // 31.
    if (prec == 0 || prec > 31) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "imagetopng: can not create wrong bit_depth %u", prec);
        return 1;
    }
    // Clipping precedes rescaling: a sample beyond its range would be scaled beyond the new range
    // too, and packSamples would then cut off its high bits.
    for (unsigned c = 0; c < count; ++c)
        clipComponent(image->comps[c]);
    const unsigned depth = chooseDepth(*image, count);
    if (depth == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "imagetopng: can not create wrong bit_depth %u", prec);
        return 1;
    }

    PngLayout layout;
    layout.components = count;
    layout.depth = depth;
    // An even count means that the last component is alpha: 1 is grey, 2 grey with alpha, 3 RGB
    // and 4 RGB with alpha.
    layout.colourType =
        (count >= 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY) | (count % 2 == 0 ? PNG_COLOR_MASK_ALPHA : 0);
    layout.width = image->comps[0].w;
    layout.height = image->comps[0].h;
    // PNG samples are unsigned, so signed ones are moved up by half the range: at depth 8, adding
    // 128 turns -128 to 127 into 0 to 255. It uses the depth after rescaling, since the samples
    // already have it.
    layout.adjust = image->comps[0].sgnd ? (int32_t(1) << (depth - 1)) : 0;
    // Rounded up to whole bytes: one 1-bit component 10 pixels wide needs (10 + 7) / 8 = 2 bytes,
    // three 8-bit components 100 pixels wide need 300.
    layout.rowBytes = (static_cast<size_t>(count) * depth * layout.width + 7) / 8;
    if (layout.width == 0 || layout.height == 0)
        return 1;

    PngWriteStruct writer;
    if (!writer.valid())
        return 1;
    std::vector<unsigned char> pngRow;
    std::vector<int32_t> interleaved;
    try {
        pngRow.resize(layout.rowBytes);
    } catch (const std::bad_alloc&) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Can't allocate memory for PNG row");
        return 1;
    }
    try {
        interleaved.resize(static_cast<size_t>(count) * layout.width);
    } catch (const std::bad_alloc&) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Can't allocate memory for interleaved 32s row");
        return 1;
    }
    std::vector<unsigned char> out;
    if (!writePng(writer.png(), writer.info(), layout, *image, &out, pngRow.data(), interleaved.data()))
        return 1;
    png.swap(out);
    return 0;
}

}  // namespace Velna
