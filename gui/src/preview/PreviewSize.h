// The sizes of a page preview: the page's size at the preview resolution (what the interface is
// told the page measures), and the size of the picture drawn for a request, which is never more than
// the request needs and never more than a fixed number of pixels, whatever the page's size.
#ifndef FASKO_GUI_PREVIEW_PREVIEWSIZE_H
#define FASKO_GUI_PREVIEW_PREVIEWSIZE_H

#include <QSize>
#include <QSizeF>

namespace preview {

// The resolution the interface works in: the page size it is told is the page at this resolution.
constexpr double kPreviewDpi = 120.0;
// The most pixels one picture of a page may have (16 MiB at 32 bits a pixel): a poster-sized page
// is drawn at a lower resolution rather than filling the memory.
constexpr qint64 kMaxPicturePixels = qint64(1) << 22;

// The page (in points) at the resolution, rounded as poppler sizes its pictures (at least 1 × 1).
QSize SizeAtDpi(const QSizeF& points, double dpi);

// The picture for a request: the page's size at the preview resolution scaled to the requested
// size keeping its shape (a side of 0 or less follows the other; both: the page's size), then
// made smaller, keeping its shape, until it holds at most kMaxPicturePixels.
QSize PictureSize(const QSize& atPreviewDpi, const QSize& requested);

// The resolution that draws the page (in points) at least as large as the picture, and never
// above the preview resolution: a larger picture is the page at that resolution, scaled up.
double DrawingDpi(const QSizeF& points, const QSize& picture);

}  // namespace preview

#endif
