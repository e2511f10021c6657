#include "preview/PreviewSize.h"

#include <algorithm>
#include <cmath>

namespace preview {

namespace {

int AtLeastOne(double pixels) { return std::max(1, static_cast<int>(std::floor(pixels))); }

qint64 Area(const QSize& size) { return qint64(size.width()) * size.height(); }

}  // namespace

QSize SizeAtDpi(const QSizeF& points, double dpi) {
    // Poppler's own rounding: half a pixel and more counts as a pixel.
    return QSize(AtLeastOne(points.width() * dpi / 72.0 + 0.5), AtLeastOne(points.height() * dpi / 72.0 + 0.5));
}

QSize PictureSize(const QSize& atPreviewDpi, const QSize& requested) {
    const double width = atPreviewDpi.width();
    const double height = atPreviewDpi.height();
    double scale = 1.0;
    if (requested.width() > 0 && requested.height() > 0)
        scale = std::min(requested.width() / width, requested.height() / height);
    else if (requested.width() > 0)
        scale = requested.width() / width;
    else if (requested.height() > 0)
        scale = requested.height() / height;
    QSize picture(AtLeastOne(width * scale + 0.5), AtLeastOne(height * scale + 0.5));
    if (Area(picture) > kMaxPicturePixels) {
        const double shrink = std::sqrt(static_cast<double>(kMaxPicturePixels) / static_cast<double>(Area(picture)));
        picture = QSize(AtLeastOne(picture.width() * shrink), AtLeastOne(picture.height() * shrink));
    }
    return picture;
}

double DrawingDpi(const QSizeF& points, const QSize& picture) {
    const QSize atPreviewDpi = SizeAtDpi(points, kPreviewDpi);
    if (picture.width() >= atPreviewDpi.width() && picture.height() >= atPreviewDpi.height())
        return kPreviewDpi;
    const double across = picture.width() / points.width();
    const double down = picture.height() / points.height();
    // The larger scale covers the picture on both sides; on a page far longer than it is wide a
    // side of one pixel would make that too many pixels, and the smaller scale serves instead.
    double dpi = std::min(kPreviewDpi, 72.0 * std::max(across, down));
    if (Area(SizeAtDpi(points, dpi)) > kMaxPicturePixels)
        dpi = std::min(kPreviewDpi, 72.0 * std::min(across, down));
    return dpi;
}

}  // namespace preview
