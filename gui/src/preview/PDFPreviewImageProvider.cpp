#include "preview/PDFPreviewImageProvider.h"

#include "eidlib.h"

#include <poppler-qt5.h>

#include <QDebug>
#include <QPixmap>
#include <QUrl>

namespace {

constexpr double PREVIEW_DPI = 120.0;

void LogFailure(const char* what, const QByteArray& path) {
    qDebug() << what << path;
    Velna::QUARN_LOG(Velna::QUARN_LOG_LEVEL_ERROR, "eidgui", "PDF preview: %s %s", what, path.constData());
}

// Keeps the aspect ratio; a side of 0 or less follows the other, and with both so the page stays as
// rendered.
QImage ScaledTo(const QImage& image, const QSize& size) {
    if (image.isNull())
        return image;
    if (size.width() > 0 && size.height() > 0)
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size.width() > 0)
        return image.scaledToWidth(size.width(), Qt::SmoothTransformation);
    if (size.height() > 0)
        return image.scaledToHeight(size.height(), Qt::SmoothTransformation);
    return image;
}

}  // namespace

PDFPreviewImageProvider::PDFPreviewImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

PDFPreviewImageProvider::~PDFPreviewImageProvider() = default;

QPixmap PDFPreviewImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    qDebug() << "PDFPreviewImageProvider received request for (width height): " << requestedSize.width() << " - "
             << requestedSize.height();
    const int question = id.indexOf('?');
    const QString encodedPath = question < 0 ? id : id.left(question);
    const QString query = question < 0 ? QString() : id.mid(question + 1);
    const int equals = query.indexOf('=');
    const int page = equals < 0 ? 0 : query.mid(equals + 1).toInt();
    m_currentPath = QUrl::fromPercentEncoding(encodedPath.toUtf8()).toUtf8();

    if (!openDocument(m_currentPath))
        return QPixmap();

    const QImage unscaled = renderPDFPage(page);
    qDebug() << "PDFPreviewImageProvider sending signal signalPdfSourceChanged width : " << unscaled.width()
             << " - height : " << unscaled.height();
    emit signalPdfSourceChanged(unscaled.width(), unscaled.height());
    if (unscaled.isNull())
        return QPixmap();

    const QImage result = ScaledTo(unscaled, requestedSize);
    if (size != nullptr)
        *size = result.size();
    return QPixmap::fromImage(result);
}

bool PDFPreviewImageProvider::openDocument(const QByteArray& path) {
    if (m_documents.contains(path))
        return true;
    std::shared_ptr<Poppler::Document> document(Poppler::Document::load(QString::fromUtf8(path)));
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

Poppler::Document* PDFPreviewImageProvider::currentDocument() {
    const auto it = m_documents.constFind(m_currentPath);
    return it == m_documents.constEnd() ? nullptr : it->get();
}

QImage PDFPreviewImageProvider::renderPDFPage(int page) {
    Poppler::Document* document = currentDocument();
    std::unique_ptr<Poppler::Page> pdfPage(
        document != nullptr && page >= 1 && page <= document->numPages() ? document->page(page - 1) : nullptr);
    if (!pdfPage) {
        LogFailure(QString("Failed to get page object: %1").arg(page).toUtf8().constData(), m_currentPath);
        return QImage();
    }
    const QImage image = pdfPage->renderToImage(PREVIEW_DPI, PREVIEW_DPI);
    if (image.isNull())
        LogFailure("Error rendering PDF page to image!", m_currentPath);
    return image;
}

QImage PDFPreviewImageProvider::renderPdf(int page, const QSize& size) { return ScaledTo(renderPDFPage(page), size); }

QSize PDFPreviewImageProvider::getPageSize(int page) {
    Poppler::Document* document = currentDocument();
    if (document == nullptr || page < 1 || page > document->numPages())
        return QSize();
    std::unique_ptr<Poppler::Page> pdfPage(document->page(page - 1));
    return pdfPage ? pdfPage->pageSize() : QSize();
}

void PDFPreviewImageProvider::closePdfPreview(const QString& path) { m_documents.remove(path.toUtf8()); }

void PDFPreviewImageProvider::closeAllPdfPreviews() {
    qDebug() << "closeAllPdfPreviews";
    m_documents.clear();
}
