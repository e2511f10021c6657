// Inside the photo conversion: JPEG 2000 (JP2) decoding with OpenJPEG, the size limits checked before
// OpenJPEG allocates, and the PNG writer with its sample routines. PhotoQuarn is the only user; the
// tests reach the pieces here.
#ifndef JURN_APPLAYER_PHOTOPNG_H
#define JURN_APPLAYER_PHOTOPNG_H

#include <openjpeg.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velna {

// A card photo is a few hundred pixels wide and its file at most 12,920 bytes; an image announcing
// more than this is damaged or hostile and is refused before anything is allocated for it.
const uint32_t kPhotoMaxSide = 4096;
const uint64_t kPhotoMaxSamples = 16u << 20;  // over all components (and palette channels)
const uint64_t kPhotoMaxTileComponents = 4096;

// The JP2 file converted to PNG; false (and png empty) when it is not a JP2 file, OpenJPEG refuses it,
// its size is out of bounds or the PNG writer rejects its components. Reasons go to the log.
bool convertJp2ToPng(const unsigned char* data, size_t length, std::vector<unsigned char>& png);

// Checks what the JP2 file's header boxes and code stream size segment announce against the limits
// above; false when they exceed them or cannot be read.
bool jp2HeaderWithinLimits(const unsigned char* data, size_t length);
// The same limits on the image header as OpenJPEG read it.
bool jp2ImageWithinLimits(const opj_image_t& image);

// The decoded image as PNG: 0 with the bytes in png, 1 on failure (reason in the log).
// Clips and rescales the image's samples in place.
int imagetopng(opj_image_t* image, std::vector<unsigned char>& png);

// Changes one component's precision in place (see the PNG depth rules of imagetopng).
void rescaleComponent(opj_image_comp_t& component, uint32_t precision);
// One interleaved row from one row of each of count (1 to 4) components, adjust added to each sample.
void interleaveSamples(const int32_t* const* rows, unsigned count, size_t width, int32_t adjust, int32_t* out);
// A row of samples packed for a PNG bit depth of 1, 2, 4, 8 or 16 (most significant bits first).
void packSamples(const int32_t* samples, size_t count, unsigned depth, unsigned char* out);

}  // namespace Velna

#endif
