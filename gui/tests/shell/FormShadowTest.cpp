// The form's boxes (fields, the photo, settings sections, the notes) draw their shadow and glow
// through the interface's FormShadow, one pass without frame buffers, in place of Qt's DropShadow
// and RectangularGlow with the form's constants (the DropShadow alone for a settings section): it
// draws what those draw, box by box, on whole and fractional pixels.
#include "GuiHarness.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace guitest;

namespace {

struct BoxCase {
    const char* name;
    QRectF box;  // in its column
    const char* background;
};

// Whole and fractional places and sizes, a box smaller than the blur, a box as tall as the photo;
// on the pages' white and on grey.
const BoxCase kBoxes[] = {
    {"whole", {20, 20, 300, 36}, "#FFFFFF"},
    {"fractionalWidth", {20, 90, 86.75, 28}, "#FFFFFF"},
    {"fractionalPlace", {20.5, 150.25, 120, 40}, "#FFFFFF"},
    {"fractionalHeight", {20, 220, 200, 53.5}, "#EDEDED"},
    {"small", {30, 310, 8, 6}, "#EDEDED"},
    {"photo", {200, 370, 120, 150}, "#FFFFFF"},
};
constexpr int kColumn = 400;  // the new drawing's column starts this far right of the old one's
constexpr int kMargin = 20;   // of each box's background, more than the shadow reaches

// What the form's boxes had beneath them: a DropShadow of the box named BOX, and around most of them
// (not a settings section) a RectangularGlow.
const char kDropShadow[] =
    "DropShadow { anchors.fill: BOX; source: BOX; horizontalOffset: Constants.FORM_SHADOW_H_OFFSET\n"
    "    verticalOffset: Constants.FORM_SHADOW_V_OFFSET; radius: Constants.FORM_SHADOW_RADIUS\n"
    "    samples: Constants.FORM_SHADOW_SAMPLES; color: Constants.COLOR_FORM_SHADOW\n"
    "    spread: Constants.FORM_SHADOW_SPREAD; opacity: Constants.FORM_SHADOW_OPACITY_FORM_EFFECT }\n";
const char kRectangularGlow[] =
    "RectangularGlow { anchors.fill: BOX; glowRadius: Constants.FORM_GLOW_RADIUS\n"
    "    spread: Constants.FORM_GLOW_SPREAD; color: Constants.COLOR_FORM_GLOW\n"
    "    cornerRadius: Constants.FORM_GLOW_CORNER_RADIUS; opacity: Constants.FORM_GLOW_OPACITY_FORM_EFFECT }\n";

struct EffectCase {
    const char* name;
    bool glow;
};
const EffectCase kEffects[] = {{"shadowAndGlow", true}, {"shadowOnly", false}};

QString OldEffects(const EffectCase& effects) {
    return QString::fromLatin1(kDropShadow) + (effects.glow ? QString::fromLatin1(kRectangularGlow) : QString());
}
QString NewEffect(const EffectCase& effects) {
    return effects.glow ? QStringLiteral("FormShadow { target: BOX }\n")
                        : QStringLiteral("FormShadow { target: BOX; glow: false }\n");
}

// A scene with each box twice, on its background: on the left above the effects the form used, on
// the right above FormShadow. The interface's resources are its base, so that it finds the
// component and the constants as the pages do.
QByteArray Scene(const EffectCase& effects) {
    QString qml = QStringLiteral(
        "import QtQuick 2.8\nimport QtGraphicalEffects 1.0\nimport \"components\"\n"
        "import \"scripts/Constants.js\" as Constants\nItem {\n");
    int boxes = 0;
    for (const BoxCase& c : kBoxes) {
        for (int column = 0; column < 2; ++column) {
            const QString box = QStringLiteral("box%1").arg(boxes++);
            const QRectF b = c.box.translated(column * kColumn, 0);
            qml += QStringLiteral("Rectangle { x: %1; y: %2; width: %3; height: %4; color: \"%5\" }\n")
                       .arg(column * kColumn)
                       .arg(b.y() - kMargin)
                       .arg(kColumn)
                       .arg(b.height() + 2 * kMargin)
                       .arg(QString::fromLatin1(c.background));
            qml += (column == 0 ? OldEffects(effects) : NewEffect(effects)).replace(QStringLiteral("BOX"), box);
            qml += QStringLiteral("Rectangle { id: %1; x: %2; y: %3; width: %4; height: %5; color: \"white\" }\n")
                       .arg(box)
                       .arg(b.x())
                       .arg(b.y())
                       .arg(b.width())
                       .arg(b.height());
        }
    }
    return (qml + QStringLiteral("}\n")).toUtf8();
}

int ChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The scene drawn over the program's window, as the window shows it.
QImage Draw(GuiProgram& program, const EffectCase& effects) {
    QQmlComponent component(&program.program().engine());
    component.setData(Scene(effects), QUrl(QStringLiteral("qrc:/FormShadowScene.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_NE(scene, nullptr) << component.errorString().toStdString();
    if (scene == nullptr)
        return QImage();
    scene->setParentItem(program.window()->contentItem());
    scene->setZ(1e6);
    return program.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(FormShadow, DrawsWhatTheGraphicalEffectsDrew) {
    GuiProgram program;
    for (const EffectCase& effects : kEffects) {
        SCOPED_TRACE(effects.name);
        const QImage image = Draw(program, effects);
        ASSERT_FALSE(image.isNull());
        for (const BoxCase& c : kBoxes) {
            SCOPED_TRACE(c.name);
            // Around the box, as far as the shadow reaches.
            const QRect area = c.box.toAlignedRect().adjusted(-12, -12, 12, 12);
            const QRgb background = QColor(QString::fromLatin1(c.background)).rgb();
            int darkest = 255, worst = 0, differing = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb old = image.pixel(x, y);
                    const int difference = ChannelDifference(old, image.pixel(x + kColumn, y));
                    worst = std::max(worst, difference);
                    differing += difference > 0 ? 1 : 0;
                    darkest = std::min(darkest, qRed(old));
                }
            }
            // The effects drew a shadow there at all.
            EXPECT_LT(darkest, qRed(background) - 8);
            // The two effects blend in turn, each rounded to the window's 8 bits, and sample their
            // frame buffers in the renderer's fixed point; FormShadow blends once and computes in
            // floating point: a level apart, two at a box's corner on fractional pixels.
            EXPECT_LE(worst, 2) << differing << " pixels differ";
        }
    }
}
