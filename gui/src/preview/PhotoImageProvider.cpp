/*
 * Serves the latest card photo as a pixmap under one fixed id, while another thread may replace
 * the photo behind the mutex.
 */
#include "preview/PhotoImageProvider.h"

#include <QDebug>
#include <mutex>
#include <QPixmap>

QPixmap PhotoImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    if (id != "photo.png") {
        qDebug() << "PhotoImageProvider: wrong id requested - " << id;
        return QPixmap();
    }
    // One copy serves for both the size and the pixmap, so a setPhoto in between cannot mix two
    // pictures.
    const QImage picture = photo();
    if (!requestedSize.isValid() &&
        (requestedSize.height() > picture.height() || requestedSize.width() > picture.width())) {
        qDebug() << "PhotoImageProvider: Invalid requestedSize - " << requestedSize;
        return QPixmap();
    }
    if (size != nullptr)
        *size = picture.size();
    return QPixmap::fromImage(picture);
}

void PhotoImageProvider::setPhoto(const QImage& photo) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_photo = photo;
}

QImage PhotoImageProvider::photo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_photo;
}
