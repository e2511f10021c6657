// The user's own picture for the signature seal, taken from a file of the person's: its size read
// from the file's header first, a picture larger than the limit refused before any of it is
// decoded, any other decoded already at the seal's size, so that a picture of many megapixels never
// fills the memory.
#ifndef FASKO_GUI_PREVIEW_SEALPICTURE_H
#define FASKO_GUI_PREVIEW_SEALPICTURE_H

#include <QImage>
#include <QSize>
#include <QString>

namespace preview {

// The seal's picture as the signature draws it.
constexpr QSize kSealPictureSize(185, 41);
// The largest picture taken, in pixels on each side: far more than a seal shows, and what a
// format that cannot decode at a smaller size (BMP, an interlaced PNG) decodes within ~100 MiB.
constexpr int kSealPictureMaxSide = 5000;

enum class SealPictureOutcome { Taken, TooLarge, Unusable };

struct SealPicture {
    SealPictureOutcome outcome = SealPictureOutcome::Unusable;
    // When taken: kSealPictureSize, the picture in its middle at the largest size that fits,
    // transparent around it.
    QImage image;
};

// Reads the picture in the file at the seal's size. Unusable: no such file, not a picture, or a
// picture that cannot be decoded whole (a damaged file).
SealPicture ReadSealPicture(const QString& path);

}  // namespace preview

#endif
