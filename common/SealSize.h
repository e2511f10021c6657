// The visible signature's seal: the space its appearance needs to be read whole, and the one rule
// that says whether a space holds it (a page as viewers show it, or a sector's box). Header only:
// the desktop program's preview and sign buttons ask the same rule as the signing library.
#ifndef JURN_COMMON_SEALSIZE_H
#define JURN_COMMON_SEALSIZE_H

namespace Velna {

// In points (1/72 inch).
constexpr double kSealWidth = 178;
constexpr double kSealHeight = 90;
constexpr double kSmallSealHeight = 45;

constexpr double SealHeight(bool small) { return small ? kSmallSealHeight : kSealHeight; }

// A page's size is the difference of its box's corners, which floating point may leave a
// millionth of a point short of the size written in the file; anything shorter is smaller.
constexpr double kSealSizeTolerance = 1e-6;

// Whether a space of that width and height (points) holds the whole seal, full or small.
constexpr bool SealFits(double width, double height, bool small) {
    return width >= kSealWidth - kSealSizeTolerance && height >= SealHeight(small) - kSealSizeTolerance;
}

}  // namespace Velna

#endif
