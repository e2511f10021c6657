// A page of a PDF for the signature pages, under "image://pdfpreview_imageprovider/<path>?page=<n>"
// (the path percent-encoded where the URL needs it, pages counted from 1).
//
// Each document is opened once and kept until it is closed, so that paging through a file does not
// parse it again. A page is rendered once per request, at 120 dpi; its size at that resolution goes
// to the interface through signalPdfSourceChanged, and the page is scaled to the size the interface
// asked for. A file poppler cannot open and a page that does not exist give an empty pixmap and a
// log line. All calls come on the GUI thread.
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
}

class PDFPreviewImageProvider : public QObject, public QQuickImageProvider {
    Q_OBJECT

public:
    PDFPreviewImageProvider();
    ~PDFPreviewImageProvider() override;

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The page of the current document at 120 dpi, unscaled; a null image when there is none.
    QImage renderPDFPage(int page);
    // That page scaled to the size, keeping its aspect ratio (one side 0 or less: scaled by the
    // other; both: unscaled).
    QImage renderPdf(int page, const QSize& size);
    // The page of the current document in points; an empty size when there is no such page.
    QSize getPageSize(int page);
    void closePdfPreview(const QString& path);
    void closeAllPdfPreviews();

signals:
    void signalPdfSourceChanged(int pdfWidth, int pdfHeight);

private:
    Poppler::Document* currentDocument();
    // Opens the document under the path unless it is open; false when poppler cannot open it.
    bool openDocument(const QByteArray& path);

    QHash<QByteArray, std::shared_ptr<Poppler::Document>> m_documents;
    QByteArray m_currentPath;
};

#endif
