/*
 * Makes JPEG 2000 test pictures, and reads PNG and PPM pictures back as plain samples. EncodeJp2
 * checks the sample counts, copies the samples into an OpenJPEG image and lets the encoder write
 * through three callbacks into a MemoryOutput. DecodePng feeds libpng from a MemoryInput and keeps
 * the objects that need destroying outside readPng, the function libpng errors jump back to.
 * ReadPpm parses the bytes that LoadFile returns. Bad PNG data gives false, whereas the encoder
 * and the PPM reader throw.
 */
#include "Jp2PngImages.h"

#include "CardImageFiles.h"

#include <openjpeg.h>
#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace JurnTest {

namespace {

// The encoder seeks back to fill in box lengths, so the output is a file in memory.
struct MemoryOutput {
    std::vector<unsigned char> bytes;
    size_t position = 0;
};

// Overwrites from position and grows the buffer only past its end: with 10 bytes held and position
// 4, writing 3 bytes replaces bytes 4 to 6, leaves the size at 10 and moves position to 7.
OPJ_SIZE_T writeOutput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    if (out->bytes.size() < out->position + count)
        out->bytes.resize(out->position + count);
    std::memcpy(out->bytes.data() + out->position, buffer, count);
    out->position += count;
    return count;
}

OPJ_OFF_T skipOutput(OPJ_OFF_T count, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    out->position += static_cast<size_t>(count);
    // Skipped bytes become zeros in the buffer, so its size covers the range even if nothing is
    // written there later.
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position);
    return count;
}

OPJ_BOOL seekOutput(OPJ_OFF_T position, void* user) {
    static_cast<MemoryOutput*>(user)->position = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// OpenJPEG objects have to go back through the library's matching destroy function; unique_ptr
// does not call these deleters for null.
struct ImageFree {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};
struct CodecFree {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct StreamFree {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};

// Rounds up, so that a subsampled component still covers the last column: 5 pixels at a step of 2
// give (5 + 2 - 1) / 2 = 3 samples. b must not be 0.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

struct PngReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReadStruct() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct MemoryInput {
    const unsigned char* data;
    size_t length;
    size_t position;
};

void readInput(png_structp png, png_bytep out, size_t count) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // position stays within length, so the subtraction cannot wrap, whereas position + count
    // could. png_error does not return.
    if (count > in->length - in->position)
        png_error(png, "read past the end");
    std::memcpy(out, in->data + in->position, count);
    in->position += count;
}

// Every libpng call; only trivially destructible locals, because a libpng error jumps back here.
bool readPng(png_structp png, png_infop info, MemoryInput* input, DecodedPng* out, std::vector<unsigned char>* row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, readInput);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    out->colourType = png_get_color_type(png, info);
    out->channels = png_get_channels(png, info);
    png_color_8p significant = nullptr;
    if (png_get_sBIT(png, info, &significant) & PNG_INFO_sBIT) {
        out->significantColour = (out->colourType & PNG_COLOR_MASK_COLOR) ? significant->red : significant->gray;
        // libpng fills the fields the chunk has no byte for; alpha counts only with an alpha channel.
        if (out->colourType & PNG_COLOR_MASK_ALPHA)
            out->significantAlpha = significant->alpha;
    }
    // Unpacks 1, 2 and 4-bit samples to one byte each without scaling, so a 1-bit pixel reads 0 or
    // 1. The row size has to be asked after png_read_update_info, which takes this change into
    // account.
    if (out->bitDepth < 8)
        png_set_packing(png);
    png_read_update_info(png, info);
    row->resize(png_get_rowbytes(png, info));
    const size_t perRow = static_cast<size_t>(out->width) * out->channels;
    out->samples.reserve(perRow * out->height);
    for (uint32_t y = 0; y < out->height; ++y) {
        png_read_row(png, row->data(), nullptr);
        // PNG stores 16-bit samples high byte first: 0x12 0x34 becomes 0x1234.
        for (size_t i = 0; i < perRow; ++i)
            out->samples.push_back(out->bitDepth == 16 ? (uint32_t((*row)[2 * i]) << 8) | (*row)[2 * i + 1]
                                                       : (*row)[i]);
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<unsigned char> EncodeJp2(uint32_t width, uint32_t height, const std::vector<Jp2Component>& components) {
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    for (size_t c = 0; c < components.size(); ++c) {
        opj_image_cmptparm_t& p = parameters[c];
        std::memset(&p, 0, sizeof(p));
        p.dx = components[c].dx;
        p.dy = components[c].dy;
        p.w = ceilDiv(width, p.dx);
        p.h = ceilDiv(height, p.dy);
        p.prec = components[c].precision;
        p.sgnd = components[c].isSigned;
        // The memcpy below writes into buffers OpenJPEG sizes from w and h, so this check is what
        // keeps it in bounds.
        if (components[c].samples.size() != size_t(p.w) * p.h)
            throw std::runtime_error("component " + std::to_string(c) + " has the wrong number of samples");
    }
    const OPJ_COLOR_SPACE space = components.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    std::unique_ptr<opj_image_t, ImageFree> image(
        opj_image_create(static_cast<OPJ_UINT32>(components.size()), parameters.data(), space));
    if (!image)
        throw std::runtime_error("opj_image_create failed");
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    for (size_t c = 0; c < components.size(); ++c)
        std::memcpy(image->comps[c].data, components[c].samples.data(), components[c].samples.size() * sizeof(int32_t));

    opj_cparameters_t encoding;
    opj_set_default_encoder_parameters(&encoding);
    encoding.tcp_numlayers = 1;
    encoding.tcp_rates[0] = 0;  // lossless
    encoding.cp_disto_alloc = 1;
    // Without a colour transform the components stay independent, as they must when their dx or dy
    // differ.
    encoding.tcp_mct = 0;
    encoding.numresolution = 2;
    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_compress(OPJ_CODEC_JP2));
    MemoryOutput output;
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(1 << 16, OPJ_FALSE));
    opj_stream_set_write_function(stream.get(), writeOutput);
    opj_stream_set_skip_function(stream.get(), skipOutput);
    opj_stream_set_seek_function(stream.get(), seekOutput);
    // The null free function leaves output owned by this function.
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    // The encoder needs these calls in this order, and output.bytes is a complete file only after
    // opj_end_compress.
    if (!opj_setup_encoder(codec.get(), &encoding, image.get()) ||
        !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        throw std::runtime_error("OpenJPEG could not encode the test image");
    return output.bytes;
}

bool DecodePng(const unsigned char* data, size_t length, DecodedPng& out) {
    out = DecodedPng();
    PngReadStruct reader;
    if (!reader.png || !reader.info)
        return false;
    // input and row live here, outside readPng, so that they are destroyed normally after a libpng
    // error. When the result is false, out may still hold header values and some samples.
    MemoryInput input = {data, length, 0};
    std::vector<unsigned char> row;
    return readPng(reader.png, reader.info, &input, &out, &row);
}

PpmImage ReadPpm(const std::string& path) {
    const std::vector<unsigned char> bytes = LoadFile(path);
    // Header: "P6", width, height, maxval, separated by white space, with "#" comments to the line end.
    size_t pos = 0;
    std::vector<std::string> fields;
    while (fields.size() < 4 && pos < bytes.size()) {
        if (bytes[pos] == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n')
                ++pos;
        } else if (std::isspace(bytes[pos])) {
            ++pos;
        } else {
            std::string token;
            while (pos < bytes.size() && !std::isspace(bytes[pos]))
                token += static_cast<char>(bytes[pos++]);
            fields.push_back(token);
        }
    }
    // Skipping further white space would be wrong, because the first sample may itself have the
    // value of a space or line break.
    ++pos;  // the one white-space byte before the samples
    if (fields.size() != 4 || fields[0] != "P6" || fields[3] != "255")
        throw std::runtime_error(path + " is not a binary 8-bit PPM");
    PpmImage image;
    image.width = static_cast<uint32_t>(std::stoul(fields[1]));
    image.height = static_cast<uint32_t>(std::stoul(fields[2]));
    // A 2 x 3 picture after an 11-byte header needs 11 + 2 * 3 * 3 = 29 bytes; both shorter and
    // longer files are refused.
    if (bytes.size() != pos + size_t(image.width) * image.height * 3)
        throw std::runtime_error(path + " has the wrong size");
    image.rgb.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
    return image;
}

}  // namespace JurnTest
