// The card photo for the interface, under "image://myimageprovider/photo.png".
//
// The card tasks hand the photo over on a pool thread; pixmaps belong to the GUI thread, so the
// provider keeps the picture as an image and makes the pixmap when the engine asks (GUI thread).
#ifndef FASKO_GUI_PREVIEW_PHOTOIMAGEPROVIDER_H
#define FASKO_GUI_PREVIEW_PHOTOIMAGEPROVIDER_H

#include <QImage>
#include <QQuickImageProvider>

#include <mutex>

class PhotoImageProvider : public QQuickImageProvider {
public:
    PhotoImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Any thread.
    void setPhoto(const QImage& photo);
    QImage photo() const;

private:
    mutable std::mutex m_mutex;
    QImage m_photo;
};

#endif
