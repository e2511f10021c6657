// APL_EidFile_Photo: the photo file (3F005F00EF01): a CBEFF header (34 bytes), the facial record
// header (14), the facial information (20), the image information (12) and, from byte 80, the
// JPEG 2000 photo (at most 12,920 bytes, trailing zero bytes removed). With the check against the
// security object on, the file's bytes without trailing zeros must hash to the security object's
// photo hash (VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE).
//
// A photo is handed out only from bytes that loaded and passed the check: a failed check wipes the
// bytes and empties the photo object handed out before (PhotoQuarn::invalidate), and the next
// request reads and checks the file again instead of converting what failed.
#ifndef JURN_APPLAYER_PHOTOFILE_H
#define JURN_APPLAYER_PHOTOFILE_H

#include "applayer/card/EidFile.h"

#include <memory>
#include <vector>

namespace Velna {

class PhotoQuarn;

const char* const PHOTO_FILE_PATH = "3F005F00EF01";

class APL_EidFile_Photo : public APL_EidFile {
public:
    explicit APL_EidFile_Photo(APL_EIDCard* card);
    ~APL_EidFile_Photo() override;

    void doSODCheck(bool check) override { storeSODCheck(check); }

    // Loads (and checks) the file, then returns the photo object, made from the file's parts on the
    // first call that finds the file OK. The check's exceptions pass; a file that cannot be read
    // gives VELNA_ERR_PARAM_RANGE. Owned by the file.
    PhotoQuarn* getPhotoObj();

protected:
    tCardFileStatus VerifyFile() override;
    bool parseFields() override { return true; }
    void clearFields() override;
    void bytesChanged() override;

private:
    // Earlier photo objects stay alive (emptied when their bytes failed): callers may still hold them.
    void retirePhoto(bool invalidate);

    std::unique_ptr<PhotoQuarn> m_photo;
    std::vector<std::unique_ptr<PhotoQuarn>> m_retired;
};

}  // namespace Velna

#endif
