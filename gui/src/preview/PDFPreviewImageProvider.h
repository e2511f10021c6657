// A page of a PDF for the signature pages, under "image://pdfpreview_imageprovider/<path>?page=<n>"
// (the path percent-encoded where the URL needs it, pages counted from 1).
//
// Each document is opened once and kept until it is closed, so that paging through a file does not
// parse it again. The page's size at 120 dpi and in points goes to the interface through
// signalPdfSourceChanged; the page is drawn once per request, at no more pixels than the size the
// interface asked for needs (and never more than a fixed number of them), so that a page of any
// size is shown quickly and in bounded memory. A file poppler cannot open, a page that does not exist and a page that
// cannot be drawn give an empty pixmap and a log line. All calls come on the GUI thread.
#ifndef FASKO_GUI_PREVIEW_PDFPREVIEWIMAGEPROVIDER_H
#define FASKO_GUI_PREVIEW_PDFPREVIEWIMAGEPROVIDER_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QQuickImageProvider>

#include <memory>

namespace Poppler {
class Document;
class Page;
}  // namespace Poppler

class PDFPreviewImageProvider : public QObject, public QQuickImageProvider {
    Q_OBJECT

public:
    PDFPreviewImageProvider();
    ~PDFPreviewImageProvider() override;

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The page of the current document at 120 dpi, unscaled (or at the resolution that keeps it
    // within the pixel limit); a null image when there is none or it cannot be drawn.
    QImage renderPDFPage(int page);
    // That page at the size, keeping its aspect ratio (one side 0 or less: scaled by the other;
    // both: unscaled), within the pixel limit.
    QImage renderPdf(int page, const QSize& size);
    // The page of the current document in points; an empty size when there is no such page.
    QSize getPageSize(int page);
    void closePdfPreview(const QString& path);
    void closeAllPdfPreviews();

signals:
    // The page just asked for: its size at 120 dpi (whole pixels), and in points as viewers show it,
    // which the seal's rule takes (0 by 0 for a page that does not exist).
    void signalPdfSourceChanged(int pdfWidth, int pdfHeight, qreal pageWidthPoints, qreal pageHeightPoints);

private:
    Poppler::Document* currentDocument();
    // The page (counted from 1) of the current document; null, and a log line, when there is none.
    std::unique_ptr<Poppler::Page> currentPage(int page);
    // That page drawn at the size, as renderPdf says.
    QImage render(Poppler::Page& pdfPage, const QSize& size);
    // Opens the document under the path unless it is open; false when poppler cannot open it.
    bool openDocument(const QByteArray& path);

    QHash<QByteArray, std::shared_ptr<Poppler::Document>> m_documents;
    QByteArray m_currentPath;
};

#endif
