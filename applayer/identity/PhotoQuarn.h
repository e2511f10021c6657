// The holder's photo as the photo file holds it: the parts of its CBEFF structure (kept as bytes,
// never interpreted) and the JPEG 2000 (JP2) picture, which is turned into a PNG in memory on the
// first request.
#ifndef JURN_APPLAYER_PHOTOQUARN_H
#define JURN_APPLAYER_PHOTOQUARN_H

#include "common/ByteArray.h"

#include <memory>

namespace Velna {

class PhotoQuarn {
public:
    // Every part null.
    PhotoQuarn();
    // Copies each part.
    PhotoQuarn(const CByteArray& photoRaw, const CByteArray& cbeff, const CByteArray& facialrechdr,
               const CByteArray& facialinfo, const CByteArray& imageinfo);
    virtual ~PhotoQuarn();
    PhotoQuarn(const PhotoQuarn&) = delete;
    PhotoQuarn& operator=(const PhotoQuarn&) = delete;

    // The owned parts; null after the default constructor.
    CByteArray* getPhotoRaw();
    CByteArray* getCbeff();
    CByteArray* getFacialrechdr();
    CByteArray* getFacialinfo();
    CByteArray* getImageinfo();

    // The photo as PNG, converted on the first call and kept (an empty array when the picture is not
    // a JP2 file that converts). Never null. Not thread-safe: callers serialise use of one card.
    CByteArray* getPhotoPNG();

    // For a photo whose bytes failed their check after this object was handed out: wipes every part
    // and the PNG, so that no later call shows or converts them. The arrays stay valid (empty).
    void invalidate();
    bool isInvalidated() const;

private:
    std::unique_ptr<CByteArray> m_cbeff;
    std::unique_ptr<CByteArray> m_facialrechdr;
    std::unique_ptr<CByteArray> m_facialinfo;
    std::unique_ptr<CByteArray> m_imageinfo;
    std::unique_ptr<CByteArray> m_photoPNG;
    std::unique_ptr<CByteArray> m_photoRAW;
    bool m_invalidated = false;
};

}  // namespace Velna

#endif
