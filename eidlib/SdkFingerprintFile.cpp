/*
 * Cuts the raw bytes of a fingerprint file into its images by scanning for two-byte markers; the
 * image data between them is not parsed. The caller tests the first bytes with
 * HoldsNoFingerprints, then hands the whole file to SplitFingerprintFile. That looks at the first
 * byte to choose between the layouts with and without a left image, lets FindMarker locate each
 * end and start, and has Image copy the range. Nothing here throws for a missing marker: the image
 * concerned stays empty.
 */
#include "eidlib/SdkFingerprintFile.h"

#include "common/Log.h"

#include <cstring>

namespace Velna {
namespace sdk {

namespace {

const unsigned char MARKER = 0xFF;
const unsigned char START_OF_IMAGE = 0xA0;
const unsigned char END_OF_IMAGE = 0xA1;
const unsigned char ABSENT = 0xAB;
// Cannot clash with a real offset: FindMarker returns at most size - 2.
const unsigned long NOT_FOUND = ~0UL;

// The first offset at or after from where the two bytes FF and kind stand.
unsigned long FindMarker(const unsigned char* bytes, unsigned long size, unsigned long from, unsigned char kind) {
    // Written as i + 1 < size, not i < size - 1, which would wrap round for size 0.
    for (unsigned long i = from; i + 1 < size; i++) {
        if (bytes[i] == MARKER && bytes[i + 1] == kind)
            return i;
    }
    return NOT_FOUND;
}

// The bytes from the start marker through the end marker, both included; empty unless both were
// found in that order.
CByteArray Image(const unsigned char* bytes, unsigned long start, unsigned long end) {
    if (start == NOT_FOUND || end == NOT_FOUND || end < start)
        return CByteArray();
    // end is the offset of the marker's FF, so 2 takes in both its bytes: start 0 and end 10 give
    // 12 bytes.
    return CByteArray(bytes + start, end + 2 - start);
}

}  // namespace

bool HoldsNoFingerprints(const CByteArray& start) {
    const unsigned char mark[] = {0xAB, 0xCD, 0xAB, 0xCD};
    // The size is tested first, so memcmp never reads past a shorter array.
    return start.Size() >= sizeof(mark) && std::memcmp(start.GetBytes(), mark, sizeof(mark)) == 0;
}

tFingerprintImages SplitFingerprintFile(const CByteArray& file) {
    tFingerprintImages images;
    const unsigned long size = file.Size();
    // The first byte is read below, so an empty file must leave here.
    if (size == 0)
        return images;
    const unsigned char* bytes = file.GetBytes();

    if (bytes[0] == ABSENT) {
        // No left image: its place holds AB CD.
        const unsigned long end = FindMarker(bytes, size, 2, END_OF_IMAGE);
        if (end == NOT_FOUND)
            return images;
        MWLOG(LEV_DEBUG, MOD_SDK, "Found right fingerprint file until offset %lu", end);
        const unsigned long start = FindMarker(bytes, size, 2, START_OF_IMAGE);
        images.right = Image(bytes, start, end);
        if (images.right.Size() > 0)
            MWLOG(LEV_DEBUG, MOD_SDK, "Adding data to rightFP from offset %lu size %lu. Total filesize: %lu", start,
                  images.right.Size(), size);
        return images;
    }

    // Both searches begin at 0; should the first end stand before the first start, the left image
    // stays empty but the right one is still sought.
    const unsigned long leftStart = FindMarker(bytes, size, 0, START_OF_IMAGE);
    const unsigned long leftEnd = FindMarker(bytes, size, 0, END_OF_IMAGE);
    images.left = Image(bytes, leftStart, leftEnd);
    if (images.left.Size() > 0)
        MWLOG(LEV_DEBUG, MOD_SDK, "Found left fingerprint file with %ld bytes", static_cast<long>(images.left.Size()));
    // The search for the right image begins after the left one's end; without that end neither
    // image is returned.
    if (leftEnd == NOT_FOUND)
        return images;

    // Skips both bytes of the end marker: an end at 500 gives 502. It is at most size, as the
    // marker lay wholly inside the file.
    const unsigned long from = leftEnd + 2;
    const unsigned long rightEnd = FindMarker(bytes, size, from, END_OF_IMAGE);
    if (rightEnd == NOT_FOUND)
        return images;
    MWLOG(LEV_DEBUG, MOD_SDK, "Found right fingerprint EOI at offset %lu", rightEnd);
    // Searched from the same offset as the end; a start found only behind that end makes Image
    // return an empty array.
    const unsigned long rightStart = FindMarker(bytes, size, from, START_OF_IMAGE);
    images.right = Image(bytes, rightStart, rightEnd);
    if (images.right.Size() > 0) {
        MWLOG(LEV_DEBUG, MOD_SDK, "Right fingerprint file with %lu bytes", images.right.Size());
        MWLOG(LEV_DEBUG, MOD_SDK, "Adding data to rightFP from offset %lu size %lu. Total filesize: %lu", rightStart,
              images.right.Size(), size);
    }
    return images;
}

}  // namespace sdk
}  // namespace Velna
