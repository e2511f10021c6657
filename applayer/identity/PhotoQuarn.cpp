/*
 * Keeps its own copies of the photo's parts and turns the picture into a PNG on demand. The result
 * is cached in m_photoPNG, so later requests return the same array. Invalidation overwrites and
 * empties the parts in place, and the flag it sets keeps a later PNG request away from the
 * converter.
 */
#include "applayer/identity/PhotoQuarn.h"

#include "applayer/identity/PhotoPng.h"

#include <new>
#include <vector>

namespace Velna {

namespace {

std::unique_ptr<CByteArray> copyOf(const CByteArray& bytes) { return std::make_unique<CByteArray>(bytes); }

// Empties the array but keeps the object, since callers may still hold the raw pointer a getter
// gave them. A part that was never set is skipped.
void wipe(std::unique_ptr<CByteArray>& bytes) {
    if (!bytes)
        return;
    // Overwrite before emptying: the photo is personal data.
    for (unsigned long i = 0; i < bytes->Size(); ++i)
        bytes->SetByte(0, i);
    bytes->ClearContents();
}

}  // namespace

PhotoQuarn::PhotoQuarn() {}

PhotoQuarn::PhotoQuarn(const CByteArray& photoRaw, const CByteArray& cbeff, const CByteArray& facialrechdr,
                       const CByteArray& facialinfo, const CByteArray& imageinfo)
    : m_cbeff(copyOf(cbeff)),
      m_facialrechdr(copyOf(facialrechdr)),
      m_facialinfo(copyOf(facialinfo)),
      m_imageinfo(copyOf(imageinfo)),
      m_photoRAW(copyOf(photoRaw)) {}

PhotoQuarn::~PhotoQuarn() {}

CByteArray* PhotoQuarn::getPhotoRaw() { return m_photoRAW.get(); }
CByteArray* PhotoQuarn::getCbeff() { return m_cbeff.get(); }
CByteArray* PhotoQuarn::getFacialrechdr() { return m_facialrechdr.get(); }
CByteArray* PhotoQuarn::getFacialinfo() { return m_facialinfo.get(); }
CByteArray* PhotoQuarn::getImageinfo() { return m_imageinfo.get(); }

CByteArray* PhotoQuarn::getPhotoPNG() {
    if (m_photoPNG)
        return m_photoPNG.get();
    std::vector<unsigned char> png;
    if (!m_invalidated && m_photoRAW && m_photoRAW->Size() > 0) {
        try {
            convertJp2ToPng(m_photoRAW->GetBytes(), m_photoRAW->Size(), png);
        } catch (const std::bad_alloc&) {
            // Drops whatever was written before memory ran out, so that no partial PNG is kept.
            png.clear();
        }
    }
    // Kept also when empty: a photo that does not convert is not tried again.
    m_photoPNG = std::make_unique<CByteArray>(png.data(), static_cast<unsigned long>(png.size()));
    return m_photoPNG.get();
}

void PhotoQuarn::invalidate() {
    m_invalidated = true;
    wipe(m_cbeff);
    wipe(m_facialrechdr);
    wipe(m_facialinfo);
    wipe(m_imageinfo);
    wipe(m_photoRAW);
    wipe(m_photoPNG);
    // If no PNG was ever requested, wipe() had nothing to empty; the empty array makes
    // getPhotoPNG() return at its first check.
    if (!m_photoPNG)
        m_photoPNG = std::make_unique<CByteArray>();
}

bool PhotoQuarn::isInvalidated() const { return m_invalidated; }

}  // namespace Velna
