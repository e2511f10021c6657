/*
 * Turns a JP2 file held in memory into PNG bytes. convertJp2ToPng hands the input to decodeJp2,
 * which tests the signature and the announced sizes before OpenJPEG sees the data, then reads the
 * header, checks the sizes again and decodes; the image goes on to imagetopng. OpenJPEG pulls its
 * bytes through three callbacks that share one MemoryInput.
 */
#include "applayer/identity/PhotoPng.h"
#include "common/Log.h"

#include <cstring>
#include <memory>

namespace Velna {

namespace {

const OPJ_SIZE_T kStreamBufferSize = 1048576;
const unsigned char kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

// A cursor over bytes it does not own. The callbacks keep position between 0 and size, so the
// subtractions below cannot wrap.
struct MemoryInput {
    const unsigned char* data;
    size_t size;
    size_t position;
};

OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* input = static_cast<MemoryInput*>(user);
    // This value is OpenJPEG's mark for the end of the stream. Short reads are allowed before it:
    // with 10 bytes left, a request for 64 copies 10 and the next call reports the end.
    if (input->position >= input->size)
        return static_cast<OPJ_SIZE_T>(-1);
    const size_t left = input->size - input->position;
    const size_t copied = count < left ? count : left;
    std::memcpy(buffer, input->data + input->position, copied);
    input->position += copied;
    return copied;
}

OPJ_OFF_T skipInput(OPJ_OFF_T count, void* user) {
    auto* input = static_cast<MemoryInput*>(user);
    const OPJ_OFF_T position = static_cast<OPJ_OFF_T>(input->position);
    const OPJ_OFF_T size = static_cast<OPJ_OFF_T>(input->size);
    // Compares count with the distance to either end, so position + count is computed only when it
    // fits. At position 90 of 100, a count of 20 is refused and -90 goes back to the start.
    if (count > size - position || count < -position)
        return -1;
    input->position = static_cast<size_t>(position + count);
    return count;
}

OPJ_BOOL seekInput(OPJ_OFF_T position, void* user) {
    auto* input = static_cast<MemoryInput*>(user);
    // Seeking to exactly the size is allowed; the next read then reports the end.
    if (position < 0 || static_cast<uint64_t>(position) > input->size)
        return OPJ_FALSE;
    input->position = static_cast<size_t>(position);
    return OPJ_TRUE;
}

struct StreamFree {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct CodecFree {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct ImageFree {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};
using ImagePtr = std::unique_ptr<opj_image_t, ImageFree>;

void reportFailure(const char* reason) {
    MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to convert to png with error: %s", reason);
}

// The decoded image, or null with the reason in the log.
ImagePtr decodeJp2(const unsigned char* data, size_t length) {
    if (length < sizeof(kJp2Signature) || std::memcmp(data, kJp2Signature, sizeof(kJp2Signature)) != 0)
        return nullptr;
    if (!jp2HeaderWithinLimits(data, length)) {
        reportFailure("Image header damaged or image too large\n");
        return nullptr;
    }

    // Declared before the stream, which keeps its address, so it is destroyed after the stream.
    // For the same reason no free function is passed with the user data.
    MemoryInput input = {data, length, 0};
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(kStreamBufferSize, OPJ_TRUE));
    if (!stream)
        return nullptr;
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    // OpenJPEG cannot learn the total length from the callbacks.
    opj_stream_set_user_data_length(stream.get(), length);

    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(OPJ_CODEC_JP2));
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!codec || !opj_setup_decoder(codec.get(), &parameters)) {
        reportFailure("Failed to setup the decoder\n");
        return nullptr;
    }
    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    // Takes ownership before the result is tested, so whatever the header read left behind is
    // freed on failure too.
    ImagePtr image(header);
    if (!headerRead || !image) {
        reportFailure("Failed to read the header\n");
        return nullptr;
    }
    // Repeated on the values OpenJPEG itself parsed, because opj_decode allocates the samples from
    // these.
    if (!jp2ImageWithinLimits(*image)) {
        reportFailure("Image header damaged or image too large\n");
        return nullptr;
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        reportFailure("Failed to decode image!\n");
        return nullptr;
    }
    return image;
}

}  // namespace

bool convertJp2ToPng(const unsigned char* data, size_t length, std::vector<unsigned char>& png) {
    png.clear();
    ImagePtr image = data ? decodeJp2(data, length) : nullptr;
    if (!image) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Conversion between jp2 and png failed");
        return false;
    }
    return imagetopng(image.get(), png) == 0;
}

}  // namespace Velna
