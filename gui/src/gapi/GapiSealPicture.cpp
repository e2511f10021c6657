// The user's own seal picture taken from a file the person chose: read and scaled in a task, so
// that a large picture never holds the window, then kept in the cache folder, where the signing
// and the pages find it. A refused file leaves the picture kept before as it was.
#include "gapi/GAPI.h"
#include "preview/SealPicture.h"

#include <QDebug>
#include <QSaveFile>

namespace {

QString KeptPicturePath(const QString& cacheFolder) { return cacheFolder + "/CustomSignPicture.png"; }

// Written whole or not at all: the picture kept before stays until the new one is complete.
bool Keep(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit();
}

}  // namespace

void GAPI::startTakingSealPicture(QUrl file) {
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    const QString kept = KeptPicturePath(getCachePath());
    const bool started = runTask([this, path, kept] {
        const preview::SealPicture picture = preview::ReadSealPicture(path);
        if (picture.outcome == preview::SealPictureOutcome::TooLarge) {
            emit signalSealPictureRefused(SealPictureTooLarge);
        } else if (picture.outcome != preview::SealPictureOutcome::Taken) {
            emit signalSealPictureRefused(SealPictureUnusable);
        } else if (!Keep(picture.image, kept)) {
            qDebug() << "The seal picture could not be written to the cache folder";
            emit signalSealPictureRefused(SealPictureUnusable);
        } else {
            emit signalSealPictureTaken();
        }
    });
    if (!started)
        emit signalSealPictureRefused(SealPictureUnusable);
}

int GAPI::getSealPictureMaxSide() { return preview::kSealPictureMaxSide; }
