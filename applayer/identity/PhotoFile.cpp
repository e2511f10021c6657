/*
 * Checks the photo file against the security object's hash and builds the photo object handed to
 * callers. getPhotoObj loads the file, cuts the bytes at fixed offsets and caches the result in
 * m_photo. When the bytes change or the check fails, retirePhoto moves that object to m_retired,
 * so the next successful request builds a new one.
 */
#include "applayer/identity/PhotoFile.h"

#include "applayer/card/EIDCard.h"
#include "applayer/identity/PhotoQuarn.h"
#include "applayer/identity/SodFile.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

namespace {

// The parts lie back to back: 34 + 14 = 48, 48 + 20 = 68, 68 + 12 = 80.
const unsigned long CBEFF_OFFSET = 0;
const unsigned long CBEFF_LENGTH = 34;
const unsigned long FACIAL_RECORD_HEADER_OFFSET = 34;
const unsigned long FACIAL_RECORD_HEADER_LENGTH = 14;
const unsigned long FACIAL_INFO_OFFSET = 48;
const unsigned long FACIAL_INFO_LENGTH = 20;
const unsigned long IMAGE_INFO_OFFSET = 68;
const unsigned long IMAGE_INFO_LENGTH = 12;
const unsigned long PHOTO_OFFSET = 80;
const unsigned long PHOTO_MAX_LENGTH = 12920;

// A part of the file; VELNA_ERR_PARAM_RANGE when the file ends before it starts.
CByteArray partOf(const CByteArray& file, unsigned long offset, unsigned long length) {
    // An offset equal to the size is refused too: a file of exactly 80 bytes has no photo part.
    if (offset >= file.Size())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    return file.GetBytes(offset, length);
}

}  // namespace

APL_EidFile_Photo::APL_EidFile_Photo(APL_EIDCard* card) : APL_EidFile(card, PHOTO_FILE_PATH) {}

APL_EidFile_Photo::~APL_EidFile_Photo() = default;

tCardFileStatus APL_EidFile_Photo::VerifyFile() {
    // With the check off m_verified is not set here, so a later call with the check on still
    // compares.
    if (!m_sodCheck || m_verified)
        return CARDFILESTATUS_OK;
    try {
        CByteArray photo = m_data;
        // Trims a copy, so m_data keeps its padding.
        photo.TrimRight(0x00);
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Performing SOD validation of picture data");
        checkHashOrThrow(*m_cryptoFwk, photo, eidCard()->getFileSod()->getPictureHash(),
                         "SOD_ERR_HASH_NO_MATCH_PICTURE", VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE);
    } catch (...) {
        // Must run while m_photo still holds the object: once retirePhoto(false) has moved it
        // away, this call would return at the null test without emptying it.
        retirePhoto(true);
        forgetUnchecked();
        throw;
    }
    m_verified = true;
    return CARDFILESTATUS_OK;
}

void APL_EidFile_Photo::clearFields() {
    m_mapped = false;
    m_verified = false;
}

void APL_EidFile_Photo::bytesChanged() { retirePhoto(false); }

void APL_EidFile_Photo::retirePhoto(bool invalidate) {
    if (!m_photo)
        return;
    if (invalidate)
        m_photo->invalidate();
    m_retired.push_back(std::move(m_photo));
}

PhotoQuarn* APL_EidFile_Photo::getPhotoObj() {
    CMutexGuard guard(&m_fileMutex);
    if (LoadData(m_data.Size() == 0) != CARDFILESTATUS_OK)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    if (m_photo)
        return m_photo.get();
    // This is the highest offset, so a file too short for one of the headers already throws here.
    CByteArray photo = partOf(m_data, PHOTO_OFFSET, PHOTO_MAX_LENGTH);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "photoRAW original file: %d", static_cast<int>(photo.Size()));
    photo.TrimRight(0x00);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "photoRAW with trailing zeros removed: %d", static_cast<int>(photo.Size()));
    m_photo = std::make_unique<PhotoQuarn>(photo, partOf(m_data, CBEFF_OFFSET, CBEFF_LENGTH),
                                           partOf(m_data, FACIAL_RECORD_HEADER_OFFSET, FACIAL_RECORD_HEADER_LENGTH),
                                           partOf(m_data, FACIAL_INFO_OFFSET, FACIAL_INFO_LENGTH),
                                           partOf(m_data, IMAGE_INFO_OFFSET, IMAGE_INFO_LENGTH));
    return m_photo.get();
}

}  // namespace Velna
