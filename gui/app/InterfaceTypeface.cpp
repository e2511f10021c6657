#include "InterfaceTypeface.h"

#include <QByteArray>
#include <QDebug>
#include <QFontDatabase>
#include <QResource>
#include <QString>

namespace {
const char kTypefaceResource[] = ":/fonts/lato/Lato-Regular.ttf";
}

// Registered by its resource path, the font file would be read into memory three times: once for
// the font database, then once for each thread that draws text (the GUI thread lays it out, the
// render thread fills the glyph caches), since Qt gives each thread a face of its own and a
// resource path is no file FreeType can open. The resources keep the file uncompressed (it
// shrinks too little for the resource compiler to pack it): registered from that data, the font
// database and every face read it in place, in the program's mapped image.
void RegisterInterfaceTypeface() {
    const QResource resource(QString::fromLatin1(kTypefaceResource));
    int id = -1;
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), static_cast<int>(resource.size())));
    else
        id = QFontDatabase::addApplicationFont(QString::fromLatin1(kTypefaceResource));
    if (id < 0)
        qWarning() << "The interface's typeface could not be registered:" << kTypefaceResource;
}
