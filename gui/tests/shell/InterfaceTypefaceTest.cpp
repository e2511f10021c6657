// The interface's typeface as the program carries it: Lato, every table of the font file unchanged,
// and the table that lays out its glyph cache in textures 1024 pixels wide, which Qt Quick follows.
#include "GuiHarness.h"

#include <QByteArray>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QQuickWindow>
#include <QRawFont>
#include <QResource>
#include <QtEndian>

#include <atomic>
#include <map>
#include <string>
#include <vector>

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

// The widths of the single-channel textures of the current OpenGL context that hold an image: the
// glyph cache's (the pictures are in colour). Texture names are small numbers counted from 1.
std::vector<int> GlyphTextureWidths() {
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    GLint bound = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::vector<int> widths;
    for (GLuint name = 1; name < 4096; ++name) {
        if (!gl->glIsTexture(name))
            continue;
        gl->glBindTexture(GL_TEXTURE_2D, name);
        GLint format = 0, width = 0;
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        if (width > 0 && (format == GL_R8 || format == GL_ALPHA || format == GL_RED))
            widths.push_back(width);
    }
    gl->glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return widths;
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

    // What the scene graph made of it: the glyph cache of the shown page in textures at most that
    // wide (each as wide as its longest row; without the table a row holds every glyph shown).
    std::vector<int> widths;
    std::atomic<bool> taken{false}, looked{false};
    const QMetaObject::Connection rendered = QObject::connect(
        program.window(), &QQuickWindow::afterRendering, program.window(),
        [&] {
            if (taken.exchange(true))
                return;
            widths = GlyphTextureWidths();
            looked.store(true);
        },
        Qt::DirectConnection);
    program.window()->update();
    const bool seen = program.waitFor([&] { return looked.load(); });
    QObject::disconnect(rendered);
    ASSERT_TRUE(seen);
    ASSERT_FALSE(widths.empty()) << "no glyph texture";
    for (int width : widths)
        EXPECT_LE(width, 1024);
}
