// APL_EidFile_PersoData: one of the three personal-notes files (3F005F00EF05 public notes,
// 3F005F00EF06 private notes, 3F005F00EF07): up to 1000 bytes of text; the first 1000 bytes
// without trailing spaces, read as a C string (it ends at the first zero byte).
#ifndef JURN_APPLAYER_NOTESFILE_H
#define JURN_APPLAYER_NOTESFILE_H

#include "applayer/card/EidFile.h"

#include <string>

namespace Velna {

class APL_EidFile_PersoData : public APL_EidFile {
public:
    APL_EidFile_PersoData(APL_EIDCard* card, const char* csPath);
    ~APL_EidFile_PersoData() override;

    const char* getNotes() const { return m_notes.c_str(); }
    // The bytes held are mapped again at the next load (the card is not read again).
    void remap();

protected:
    tCardFileStatus VerifyFile() override;
    bool parseFields() override;
    void clearFields() override;

private:
    std::string m_notes;
};

}  // namespace Velna

#endif
