// Build tool: writes a copy of a TrueType typeface with a table ("qtdf") that tells Qt Quick how
// wide to make the textures of the typeface's glyph cache, and nothing else: no glyphs.
//
//   fasko-glyph-cache-layout INPUT.ttf OUTPUT.ttf TEXTURE_SIZE
//
// Qt Quick draws text from distance fields of its glyphs, kept in textures that it lays out as rows
// across the widest texture the OpenGL driver allows (16384 pixels with Mesa's software renderer)
// and grows as new glyphs come: a row of every glyph the interface shows, under the tallest one,
// with each new row as wide as the longest. A typeface that carries this table, as Qt's distance
// field generator writes it with glyphs generated beforehand, gets textures of TEXTURE_SIZE rows of
// that width instead. The table gives the resolution of the glyphs too: the same as Qt chooses
// for the typeface without it, taken from Qt itself, so that the glyphs look the same.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QRawFont>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

// Qt's own choice of a typeface's distance field resolution (QtGui, qdistancefield_p.h).
bool qt_fontHasNarrowOutlines(const QRawFont& font);
int QT_DISTANCEFIELD_BASEFONTSIZE(bool narrowOutlineFont);
int QT_DISTANCEFIELD_SCALE(bool narrowOutlineFont);
int QT_DISTANCEFIELD_HIGHGLYPHCOUNT();

namespace {

// The padding around each glyph that Qt Quick's OpenGL glyph cache is built with.
constexpr quint8 kGlyphPadding = 2;
// Each typeface's glyph cache has up to three textures.
constexpr quint32 kTextures = 3;

struct TableRecord {
    quint32 tag;
    quint32 checksum;
    quint32 offset;
    quint32 length;
};

template <typename T>
void Append(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

quint32 Tag(const char* name) { return qFromBigEndian<quint32>(name); }

quint32 Checksum(const QByteArray& table) {
    QByteArray padded = table;
    padded.append((4 - padded.size() % 4) % 4, '\0');
    quint32 sum = 0;
    for (int i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

// The table: its header, an empty area allocator for textures of textureSize pixels each way,
// the textures' records, no glyphs.
QByteArray LayoutTable(quint16 referencePixelSize, quint32 textureSize, bool doubleResolution) {
    QByteArray table;
    Append<quint8>(table, 5);  // format 5.12
    Append<quint8>(table, 12);
    Append<quint16>(table, referencePixelSize);
    Append<quint32>(table, textureSize);
    Append<quint8>(table, doubleResolution ? 1 : 0);
    Append<quint8>(table, kGlyphPadding);
    Append<quint32>(table, 0);  // glyphs
    Append<quint8>(table, 5);   // the area allocator, format 5.12
    Append<quint8>(table, 12);
    Append<quint32>(table, textureSize);
    Append<quint32>(table, kTextures * textureSize);
    Append<qint32>(table, 0);  // its one node, free: split, split type, flags
    Append<quint32>(table, 0);
    Append<quint8>(table, 0);
    for (quint32 i = 0; i < kTextures; ++i) {
        for (int field = 0; field < 4; ++field)  // the area taken: none
            Append<quint32>(table, 0);
        Append<quint8>(table, kGlyphPadding);
    }
    return table;
}

// The typeface with the table added, or empty when the typeface's table directory is not sound.
QByteArray WithTable(const QByteArray& font, quint32 tag, const QByteArray& table) {
    if (font.size() < 12)
        return QByteArray();
    const char* data = font.constData();
    const quint16 tables = qFromBigEndian<quint16>(data + 4);
    const qint64 directoryEnd = 12 + 16 * qint64(tables);
    if (directoryEnd > font.size())
        return QByteArray();
    std::vector<TableRecord> records;
    for (int i = 0; i < tables; ++i) {
        const char* record = data + 12 + 16 * i;
        TableRecord r{qFromBigEndian<quint32>(record), qFromBigEndian<quint32>(record + 4),
                      qFromBigEndian<quint32>(record + 8), qFromBigEndian<quint32>(record + 12)};
        if (r.tag == tag || r.offset < directoryEnd || qint64(r.offset) + r.length > font.size())
            return QByteArray();
        records.push_back(r);
    }
    // The tables keep their places, 16 bytes further on behind the longer directory; the new
    // table goes at the end, on a 4-byte boundary.
    QByteArray rest = font.mid(int(directoryEnd));
    rest.append((4 - (directoryEnd + 16 + rest.size()) % 4) % 4, '\0');
    for (TableRecord& r : records)
        r.offset += 16;
    const quint32 added = quint32(directoryEnd + 16 + rest.size());
    records.push_back({tag, Checksum(table), added, quint32(table.size())});
    std::sort(records.begin(), records.end(), [](const TableRecord& a, const TableRecord& b) { return a.tag < b.tag; });

    const quint16 count = quint16(records.size());
    quint16 power = 1, selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray out = font.left(4);  // the font's version
    Append<quint16>(out, count);
    Append<quint16>(out, quint16(power * 16));
    Append<quint16>(out, selector);
    Append<quint16>(out, quint16(count * 16 - power * 16));
    for (const TableRecord& r : records) {
        Append<quint32>(out, r.tag);
        Append<quint32>(out, r.checksum);
        Append<quint32>(out, r.offset);
        Append<quint32>(out, r.length);
    }
    return out + rest + table;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool sizeOk = false;
    const quint32 textureSize = argc == 4 ? QByteArray(argv[3]).toUInt(&sizeOk) : 0;
    if (argc != 4 || !sizeOk || textureSize == 0) {
        std::fprintf(stderr, "usage: fasko-glyph-cache-layout INPUT.ttf OUTPUT.ttf TEXTURE_SIZE\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fasko-glyph-cache-layout: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray font = input.readAll();
    const QRawFont raw(font, QT_DISTANCEFIELD_BASEFONTSIZE(false));
    const QByteArray maxp = raw.fontTable("maxp");
    if (!raw.isValid() || maxp.size() < 6) {
        std::fprintf(stderr, "fasko-glyph-cache-layout: %s is no TrueType typeface\n", argv[1]);
        return 1;
    }
    // As Qt Quick's glyph cache decides it for the typeface.
    const int glyphs = qFromBigEndian<quint16>(maxp.constData() + 4);
    const bool doubleResolution = qt_fontHasNarrowOutlines(raw) && glyphs < QT_DISTANCEFIELD_HIGHGLYPHCOUNT();
    const int referencePixelSize =
        QT_DISTANCEFIELD_BASEFONTSIZE(doubleResolution) * QT_DISTANCEFIELD_SCALE(doubleResolution);
    const QByteArray out =
        WithTable(font, Tag("qtdf"), LayoutTable(quint16(referencePixelSize), textureSize, doubleResolution));
    if (out.isEmpty()) {
        std::fprintf(stderr, "fasko-glyph-cache-layout: the table directory of %s is not sound\n", argv[1]);
        return 1;
    }
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(out) != out.size() || !output.commit()) {
        std::fprintf(stderr, "fasko-glyph-cache-layout: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
