// The card's fingerprint file: up to two WSQ images, left then right, found by their start
// (FF A0) and end (FF A1) markers. The four bytes AB CD AB CD at the start mean no fingerprints;
// a first byte AB means that the left image is absent.
#ifndef JURN_EIDLIB_SDKFINGERPRINTFILE_H
#define JURN_EIDLIB_SDKFINGERPRINTFILE_H

#include "common/ByteArray.h"

namespace Velna {
namespace sdk {

struct tFingerprintImages {
    CByteArray left;
    CByteArray right;
};

// True for a file that starts with the no-fingerprints mark.
bool HoldsNoFingerprints(const CByteArray& start);
// The images of the whole file; an image whose markers are not both found stays empty.
tFingerprintImages SplitFingerprintFile(const CByteArray& file);

}  // namespace sdk
}  // namespace Velna

#endif
