/*
 * Turns an image request into a drawn PDF page: the id is split into path and page number, the
 * document is opened or found among those already open, the page's size is announced, and the page
 * is drawn. requestPixmap also sets m_currentPath, and the other page methods work on the document
 * under that path. They therefore find no page before a request has opened a document, or once
 * that document has been closed.
 */
#include "preview/PDFPreviewImageProvider.h"

#include "preview/PreviewSize.h"

#include "eidlib.h"

#include <poppler-qt5.h>

#include <QDebug>
#include <QPixmap>
#include <QUrl>

namespace {

void LogFailure(const char* what, const QByteArray& path) {
    qDebug() << what << path;
    Velna::QUARN_LOG(Velna::QUARN_LOG_LEVEL_ERROR, "eidgui", "PDF preview: %s %s", what, path.constData());
}

}  // namespace

PDFPreviewImageProvider::PDFPreviewImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

PDFPreviewImageProvider::~PDFPreviewImageProvider() = default;

QPixmap PDFPreviewImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    qDebug() << "PDFPreviewImageProvider received request for (width height): " << requestedSize.width() << " - "
             << requestedSize.height();
    // For "a%20b.pdf?page=3" the path part is "a%20b.pdf" and the page 3; the parameter's name is
    // not looked at. Without a readable number the page is 0, which currentPage refuses. The path
    // is decoded only after the split, so a "%3F" in a file name does not end it.
    const int question = id.indexOf('?');
    const QString encodedPath = question < 0 ? id : id.left(question);
    const QString query = question < 0 ? QString() : id.mid(question + 1);
    const int equals = query.indexOf('=');
    const int page = equals < 0 ? 0 : query.mid(equals + 1).toInt();
    m_currentPath = QUrl::fromPercentEncoding(encodedPath.toUtf8()).toUtf8();

    // m_currentPath already names the new file, so after a failure currentDocument gives null and
    // not the document shown before.
    if (!openDocument(m_currentPath))
        return QPixmap();

    // The page's size at the preview resolution, whatever size the picture is drawn at, and in
    // points, exactly: the seal is placed and judged by the points, never by whole pixels.
    const std::unique_ptr<Poppler::Page> pdfPage = currentPage(page);
    // A page it cannot find has no size (-1 x -1); one whose crop box lies outside its media box
    // has a size of 0.
    const QSizeF points = pdfPage ? pdfPage->pageSizeF() : QSizeF();
    const QSize fullSize = pdfPage ? preview::SizeAtDpi(points, preview::kPreviewDpi) : QSize(0, 0);
    qDebug() << "PDFPreviewImageProvider sending signal signalPdfSourceChanged width : " << fullSize.width()
             << " - height : " << fullSize.height();
    // Sent before the drawing, so the interface learns the page's size even when the drawing then
    // fails.
    emit signalPdfSourceChanged(fullSize.width(), fullSize.height(), points.width(), points.height());
    // SizeAtDpi gives at least 1 × 1, so an empty size means that there is no page; past this line
    // pdfPage is not null.
    if (fullSize.isEmpty())
        return QPixmap();

    const QImage result = render(*pdfPage, requestedSize);
    if (result.isNull())
        return QPixmap();
    if (size != nullptr)
        *size = result.size();
    return QPixmap::fromImage(result);
}

bool PDFPreviewImageProvider::openDocument(const QByteArray& path) {
    if (m_documents.contains(path))
        return true;
    std::shared_ptr<Poppler::Document> document(Poppler::Document::load(QString::fromUtf8(path)));
    // A document that needs a password loads but stays locked, and is refused like one that did
    // not load. Neither is kept, so the next request tries the file again.
    if (!document || document->isLocked()) {
        LogFailure("Failed to load PDF file", path);
        return false;
    }
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderBackend(Poppler::Document::SplashBackend);
    m_documents.insert(path, std::move(document));
    return true;
}

// The pointer belongs to m_documents and must not be used after the document has been closed.
Poppler::Document* PDFPreviewImageProvider::currentDocument() {
    const auto it = m_documents.constFind(m_currentPath);
    return it == m_documents.constEnd() ? nullptr : it->get();
}

std::unique_ptr<Poppler::Page> PDFPreviewImageProvider::currentPage(int page) {
    Poppler::Document* document = currentDocument();
    // Poppler counts pages from 0, the callers from 1.
    std::unique_ptr<Poppler::Page> pdfPage(
        document != nullptr && page >= 1 && page <= document->numPages() ? document->page(page - 1) : nullptr);
    if (!pdfPage)
        LogFailure(QString("Failed to get page object: %1").arg(page).toUtf8().constData(), m_currentPath);
    return pdfPage;
}

QImage PDFPreviewImageProvider::renderPDFPage(int page) { return renderPdf(page, QSize()); }

QImage PDFPreviewImageProvider::renderPdf(int page, const QSize& size) {
    const std::unique_ptr<Poppler::Page> pdfPage = currentPage(page);
    return pdfPage ? render(*pdfPage, size) : QImage();
}

QImage PDFPreviewImageProvider::render(Poppler::Page& pdfPage, const QSize& size) {
    const QSizeF points = pdfPage.pageSizeF();
    // A page of 595 × 842 points measures 992 × 1403 at 120 dpi. Asked for at width 496 and height
    // 0, the picture is 496 × 702, and the page is drawn at about 60 dpi.
    const QSize picture = preview::PictureSize(preview::SizeAtDpi(points, preview::kPreviewDpi), size);
    const double dpi = preview::DrawingDpi(points, picture);
    const QImage drawn = pdfPage.renderToImage(dpi, dpi);
    // Poppler answers a picture it cannot make with an empty or a tiny one.
    const QSize expected = preview::SizeAtDpi(points, dpi);
    // One pixel of difference is let through as rounding; anything more counts as a failed
    // drawing.
    if (drawn.isNull() || qAbs(drawn.width() - expected.width()) > 1 || qAbs(drawn.height() - expected.height()) > 1) {
        LogFailure("Error rendering PDF page to image!", m_currentPath);
        return QImage();
    }
    // The picture already has the page's shape to the nearest pixel, so the aspect ratio can be
    // ignored to hit its size exactly.
    return drawn.size() == picture ? drawn : drawn.scaled(picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize PDFPreviewImageProvider::getPageSize(int page) {
    Poppler::Document* document = currentDocument();
    if (document == nullptr || page < 1 || page > document->numPages())
        return QSize();
    std::unique_ptr<Poppler::Page> pdfPage(document->page(page - 1));
    return pdfPage ? pdfPage->pageSize() : QSize();
}

// The path must be the decoded one, since the documents are kept under it.
void PDFPreviewImageProvider::closePdfPreview(const QString& path) { m_documents.remove(path.toUtf8()); }

void PDFPreviewImageProvider::closeAllPdfPreviews() {
    qDebug() << "closeAllPdfPreviews";
    m_documents.clear();
}
