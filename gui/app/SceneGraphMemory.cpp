#include "SceneGraphMemory.h"

#include <QByteArray>
#include <QSurfaceFormat>
#include <QtGlobal>

namespace {

// The scene graph packs the interface's small pictures into one texture of 1024 x 1024 pixels
// (4 MiB) unless told otherwise, and they fill less than a quarter of it. A picture that does not
// fit gets a texture of its own, as large pictures always do.
void LimitPictureAtlas() {
    for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");
    }
}

// Each typeface's glyphs lie in a texture that grows as text with new characters appears. In a
// compatibility context Qt copies the old texture into the grown one through a temporary texture
// four times its size (RGBA); in a core profile context it blits it, with no temporary. The start
// grows them several times, while the identity data appears (about 6 MiB less at the peak). The
// window system falls back to a compatibility context where the driver has no core profile.
void PreferCoreProfile() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.majorVersion() < 3 || (format.majorVersion() == 3 && format.minorVersion() < 2))
        format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
}

}  // namespace

void LimitSceneGraphMemory() {
    LimitPictureAtlas();
    PreferCoreProfile();
}
