/*
 * Fits a picture file into the seal's fixed canvas: the size is checked first, then the picture is
 * decoded at the fitted size and drawn in the middle. An early return leaves the outcome at
 * Unusable unless it was set to TooLarge.
 */
#include "preview/SealPicture.h"

#include <QImageReader>
#include <QPainter>

namespace preview {

SealPicture ReadSealPicture(const QString& path) {
    SealPicture result;
    QImageReader reader(path);
    // Only the header is read here; a name's suffix never makes a file a picture.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return result;
    if (size.width() > kSealPictureMaxSide || size.height() > kSealPictureMaxSide) {
        result.outcome = SealPictureOutcome::TooLarge;
        return result;
    }
    // A 1000 × 1000 picture becomes 41 × 41 and is drawn at x = 72. One of 5000 × 10 would get a
    // height of 0, which expandedTo raises to 1.
    const QSize fitted = size.scaled(kSealPictureSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(fitted);
    const QImage picture = reader.read();
    if (picture.isNull())
        return result;
    QImage seal(kSealPictureSize, QImage::Format_ARGB32_Premultiplied);
    seal.fill(Qt::transparent);
    {
        QPainter painter(&seal);
        painter.drawImage((kSealPictureSize.width() - picture.width()) / 2,
                          (kSealPictureSize.height() - picture.height()) / 2, picture);
    }
    result.outcome = SealPictureOutcome::Taken;
    result.image = seal;
    return result;
}

}  // namespace preview
