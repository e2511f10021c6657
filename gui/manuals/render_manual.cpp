// Renders one manual from its HTML source into a PDF file at build time:
// fasko-gui-render-manual <source.html> <output.pdf>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Reads the HTML as UTF-8, lays it out with QTextDocument and prints it as an A4 PDF whose title
// comes from the document itself. It ends with 64 for a wrong argument count, 1 when the source
// cannot be read or the output is empty, and 0 otherwise.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.html> <output.pdf>\n", argv[0]);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");  // no display at build time
    QGuiApplication application(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    // The default style sheet applies only to HTML set after it, so it comes before setHtml.
    document.setDefaultStyleSheet(QStringLiteral("pre, tt { font-family: 'DejaVu Sans Mono', monospace; }"));
    document.setHtml(QString::fromUtf8(source.readAll()));

    const QString output = QString::fromLocal8Bit(argv[2]);
    {
        // The inner block destroys the writer, and so finishes the file, before its size is
        // checked below.
        QPdfWriter writer(output);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);  // print() keeps 2 cm itself
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Torlanda eID"));
        document.print(&writer);
    }
    // A file that was never created also has size 0, so this covers an output path that cannot be
    // written.
    if (QFile(output).size() == 0) {
        std::fprintf(stderr, "nothing written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
