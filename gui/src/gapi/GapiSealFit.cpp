// Whether the seal fits a page, asked by the signature pages' preview and sign buttons with the
// rule that the signing library refuses a seal by: a page the preview draws the seal on is signed,
// and a page it says is too small is refused before the save dialog and the PIN.
#include "gapi/GAPI.h"

#include "common/SealSize.h"

#include <poppler-qt5.h>

#include <memory>

namespace {

// The page (counted from 1; 0: the last) of the PDF in points as viewers show it (its crop box,
// turned by its rotation, within its media box); invalid when the file cannot be read as a PDF or
// has no such page. A crop box wholly outside the media box leaves a page of no width or height.
QSizeF PageSizeInPoints(const QString& path, int page) {
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return QSizeF();
    const int index = page == 0 ? document->numPages() - 1 : page - 1;
    if (index < 0 || index >= document->numPages())
        return QSizeF();
    const std::unique_ptr<Poppler::Page> pdfPage(document->page(index));
    return pdfPage ? pdfPage->pageSizeF() : QSizeF();
}

}  // namespace

bool GAPI::sealFitsPage(qreal width, qreal height, bool small) { return Velna::SealFits(width, height, small); }

QString GAPI::sealDoesNotFitIn(QStringList paths, int page, bool small) {
    for (const QString& path : paths) {
        const QSizeF size = PageSizeInPoints(path, page);
        // An empty page is a page too small, not one that is unknown.
        if (size.isValid() && !sealFitsPage(size.width(), size.height(), small))
            return path;
    }
    return QString();
}
