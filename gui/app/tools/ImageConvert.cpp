// Build tool: writes a picture in the format that its output name asks for (a JPEG for the seal
// watermark, an icon file for the window icon), from a PNG that rsvg-convert rendered.
//
//   fasko-image-convert INPUT.png OUTPUT.{jpg,ico,png}
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fasko-image-convert INPUT OUTPUT\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "fasko-image-convert: cannot read %s\n", argv[1]);
        return 1;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setQuality(92);
    if (writer.format() == "jpg" || writer.format() == "jpeg")
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(image)) {
        std::fprintf(stderr, "fasko-image-convert: cannot write %s: %s\n", argv[2], qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
