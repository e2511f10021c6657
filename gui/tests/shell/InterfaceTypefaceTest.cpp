// The interface's typeface as the program carries it: Lato, every table of the font file unchanged,
// and the table that lays out its glyph cache in textures 1024 pixels wide, which Qt reads.
#include "GuiHarness.h"

#include <QByteArray>
#include <QFile>
#include <QRawFont>
#include <QResource>
#include <QtEndian>

#include <map>
#include <string>

using namespace guitest;

namespace {

// The tables of a TrueType file by tag, or nothing when its table directory does not fit the file.
std::map<std::string, QByteArray> Tables(const QByteArray& font) {
    std::map<std::string, QByteArray> tables;
    if (font.size() < 12)
        return tables;
    const int count = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const char* record = font.constData() + 12 + 16 * i;
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        if (qint64(offset) + length > font.size())
            return {};
        tables[std::string(record, 4)] = font.mid(int(offset), int(length));
    }
    return tables;
}

}  // namespace

TEST(InterfaceTypeface, IsLatoWithTheLayoutOfItsGlyphCache) {
    GuiProgram program;  // the resources are the program's
    const QResource resource(QStringLiteral(":/fonts/lato/Lato-Regular.ttf"));
    ASSERT_TRUE(resource.isValid());
    // Uncompressed: the program registers it in place.
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray carried(reinterpret_cast<const char*>(resource.data()), int(resource.size()));
    QFile original(QStringLiteral(FASKO_LATO_REGULAR));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));

    std::map<std::string, QByteArray> tables = Tables(carried);
    const QByteArray layout = tables["qtdf"];
    tables.erase("qtdf");
    EXPECT_TRUE(tables == Tables(original.readAll()));
    // Format 5.12, textures of 1024 pixels, no glyphs of its own.
    ASSERT_GE(layout.size(), 14);
    EXPECT_EQ(layout.left(2), QByteArray("\x05\x0c", 2));
    EXPECT_EQ(qFromBigEndian<quint32>(layout.constData() + 4), 1024u);
    EXPECT_EQ(qFromBigEndian<quint32>(layout.constData() + 10), 0u);

    const QRawFont font(carried, 14);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName().toStdString(), "Lato");
    EXPECT_EQ(font.fontTable("qtdf"), layout);
}
