// The PDF preview provider on real documents (Debian's documentation PDFs and the signing tests'
// fixtures), compared with pdftoppm -r 120 of the same page; and what it gives for files and pages
// it cannot show.
#include "preview/PDFPreviewImageProvider.h"

#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace {

using Velna::pdftest::fixture;

// What the interface asks for: the path, percent-encoded where a URL needs it, and the page.
QString RequestId(const QString& path, int page) {
    return QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) + "?page=" + QString::number(page);
}

// pdftoppm's rendering of the page at 120 dpi.
QImage Pdftoppm(const QString& path, int page, const QString& folder) {
    const QString prefix = folder + "/ppm";
    const std::string command = "pdftoppm -r 120 -png -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " " + Velna::pdftest::quoted(path.toStdString()) + " " +
                                Velna::pdftest::quoted(prefix.toStdString());
    const Velna::pdftest::CommandResult result = Velna::pdftest::runCommand(command);
    EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.output;
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// The same rendering: sizes that differ by at most the rounding of the page's last pixel (pdftoppm
// rounds a fractional size up, poppler-qt5 down), and in the common part few pixels whose channels
// differ by more than a few levels (anti-aliasing may round differently).
void ExpectSameRendering(const QImage& a, const QImage& b) {
    ASSERT_LE(std::abs(a.width() - b.width()), 1) << a.width() << " " << b.width();
    ASSERT_LE(std::abs(a.height() - b.height()), 1) << a.height() << " " << b.height();
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    long differing = 0;
    for (int y = 0; y < height; y++) {
        const QRgb* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < width; x++) {
            const QRgb pa = lineA[x];
            const QRgb pb = lineB[x];
            if (std::abs(qRed(pa) - qRed(pb)) > 8 || std::abs(qGreen(pa) - qGreen(pb)) > 8 ||
                std::abs(qBlue(pa) - qBlue(pb)) > 8)
                differing++;
        }
    }
    EXPECT_LT(static_cast<double>(differing) / (static_cast<double>(width) * height), 0.01);
}

bool Blue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60; }
bool White(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) > 200; }

class PdfPreview : public ::testing::Test {
protected:
    PDFPreviewImageProvider provider;
    QTemporaryDir folder;

    // The page as the interface gets it, with the size the provider announced.
    QImage Request(const QString& path, int page, QSize requested = QSize(), QSize* announced = nullptr) {
        QSize announcedSize(-1, -1);
        auto connection = QObject::connect(&provider, &PDFPreviewImageProvider::signalPdfSourceChanged,
                                           [&](int width, int height) { announcedSize = QSize(width, height); });
        QSize size;
        const QPixmap pixmap = provider.requestPixmap(RequestId(path, page), &size, requested);
        QObject::disconnect(connection);
        if (announced != nullptr)
            *announced = announcedSize;
        if (!pixmap.isNull()) {
            EXPECT_EQ(size, pixmap.size());
        }
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A copy of a fixture under a name of the case's own.
    QString Copy(const std::string& fixtureName, const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(fixture(fixtureName)), path));
        return path;
    }
};

TEST_F(PdfPreview, PagesAsPdftoppmRendersThem) {
    struct tCase {
        const char* fixture;
        int page;
    };
    const tCase cases[] = {
        {"debian-libtasn1", 1},
        {"debian-libtasn1", 2},
        {"debian-shared-mime-info", 1},
        {"debian-shared-mime-info", 3},
        {"debian-texgyre-heros", 1},
        {"debian-zlib-crc-doc", 1},
        {"classic", 1},
        {"xref-stream", 1},
        {"linearized", 1},
        {"encrypted", 1},
        {"broken-xref", 1},
        {"debian-libtasn1-linearized", 2},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(std::string(row.fixture) + " page " + std::to_string(row.page));
        const QString path = QString::fromStdString(fixture(row.fixture));
        QSize announced;
        const QImage page = Request(path, row.page, QSize(), &announced);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(announced, page.size());
        ExpectSameRendering(page, Pdftoppm(path, row.page, folder.path()));
        const QSize points = provider.getPageSize(row.page);
        EXPECT_NEAR(points.width() * 120.0 / 72.0, page.width(), 2.0);
        EXPECT_NEAR(points.height() * 120.0 / 72.0, page.height(), 2.0);
    }
}

TEST_F(PdfPreview, ScaledToTheSizeAskedForKeepingTheShape) {
    const QString path = QString::fromStdString(fixture("debian-libtasn1"));
    QSize announced;
    const QImage full = Request(path, 1, QSize(), &announced);
    ASSERT_FALSE(full.isNull());
    struct tCase {
        QSize requested;
        QSize expected;
    };
    const tCase cases[] = {
        {QSize(full.width() / 2, full.height()), QSize(full.width() / 2, qRound(full.height() / 2.0))},
        {QSize(300, 0), QSize(300, qRound(300.0 * full.height() / full.width()))},
        {QSize(0, 400), QSize(qRound(400.0 * full.width() / full.height()), 400)},
        {QSize(-1, -1), full.size()},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(row.requested.width()).arg(row.requested.height()).toStdString());
        QSize again;
        const QImage scaled = Request(path, 1, row.requested, &again);
        EXPECT_NEAR(scaled.width(), row.expected.width(), 1);
        EXPECT_NEAR(scaled.height(), row.expected.height(), 1);
        EXPECT_EQ(again, announced) << "the announced size is the unscaled page's";
    }
}

TEST_F(PdfPreview, APercentEncodedBlankInThePath) {
    const QString path = Copy("debian-libtasn1", "with blank é.pdf");
    const QImage second = Request(path, 2);
    ASSERT_FALSE(second.isNull());
    ExpectSameRendering(second, Pdftoppm(path, 2, folder.path()));
}

TEST_F(PdfPreview, WhatCannotBeShownGivesAnEmptyPicture) {
    const QString good = QString::fromStdString(fixture("classic"));
    struct tCase {
        const char* what;
        QString path;
        int page;
    };
    const tCase cases[] = {
        {"a damaged file", QString::fromStdString(fixture("damaged")), 1},
        {"a file that is not there", folder.filePath("missing.pdf"), 1},
        {"not a PDF", QString::fromStdString(fixture("classic")) + ".none", 1},
        {"page 0", good, 0},
        {"a page past the last", good, 2},
        {"a negative page", good, -3},
    };
    QFile junk(cases[2].path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no PDF at all");
    junk.close();
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.what);
        QSize announced(-1, -1);
        EXPECT_TRUE(Request(row.path, row.page, QSize(200, 200), &announced).isNull());
        if (row.path == good) {
            EXPECT_EQ(announced, QSize(0, 0)) << "a page that does not exist has no size";
            EXPECT_EQ(provider.getPageSize(row.page), QSize());
        }
    }
    EXPECT_FALSE(Request(good, 1).isNull()) << "the provider still works";
}

// A page of any size is drawn at the size asked for, or within the pixel limit when none is asked;
// the size announced is the page's at 120 dpi all the same (a 14400-point page is 24000 pixels
// wide there, more than poppler draws at all).
TEST_F(PdfPreview, LargePagesAreDrawnAtTheSizeAskedFor) {
    struct tCase {
        const char* what;
        int width, height;  // points
        QSize requested;
        QSize expected;
    };
    const tCase cases[] = {
        {"the largest page, square", 14400, 14400, QSize(400, 560), QSize(400, 400)},
        {"a large page, wide", 14400, 7200, QSize(400, 560), QSize(400, 200)},
        {"a large page, tall, by its height", 7200, 14400, QSize(0, 560), QSize(280, 560)},
        {"the largest page, no size asked", 14400, 14400, QSize(), QSize(2048, 2048)},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.what);
        const QString path = folder.filePath(QStringLiteral("large-%1x%2.pdf").arg(row.width).arg(row.height));
        Velna::pdftest::writeFile(path.toStdString(), Velna::pdftest::halfBluePage(row.width, row.height));
        QSize announced;
        const QImage page = Request(path, 1, row.requested, &announced);
        EXPECT_EQ(announced, QSize(qRound(row.width * 120.0 / 72), qRound(row.height * 120.0 / 72)));
        ASSERT_EQ(page.size(), row.expected);
        EXPECT_TRUE(Blue(page.pixel(page.width() / 4, page.height() / 2)));
        EXPECT_TRUE(White(page.pixel(page.width() * 3 / 4, page.height() / 2)));
        provider.closeAllPdfPreviews();
    }
}

// A document is opened once: a later page comes from the open document even after the file went;
// once closed, the next request opens the file again.
TEST_F(PdfPreview, DocumentsStayOpenUntilClosed) {
    for (const bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "closeAllPdfPreviews" : "closePdfPreview");
        const QString path = Copy("debian-shared-mime-info", closeAll ? "all.pdf" : "one.pdf");
        ASSERT_FALSE(Request(path, 1).isNull());
        const QString moved = path + ".moved";
        ASSERT_TRUE(QFile::rename(path, moved));
        EXPECT_FALSE(Request(path, 2).isNull()) << "not opened again";
        if (closeAll)
            provider.closeAllPdfPreviews();
        else
            provider.closePdfPreview(path);
        EXPECT_TRUE(Request(path, 2).isNull()) << "opened again, and the file is gone";
        ASSERT_TRUE(QFile::rename(moved, path));
        EXPECT_FALSE(Request(path, 2).isNull());
    }
}

}  // namespace
