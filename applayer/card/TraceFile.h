// APL_EidFile_Trace: the trace file (3F000003), whose byte 5 tells whether the document is active.
#ifndef JURN_APPLAYER_TRACEFILE_H
#define JURN_APPLAYER_TRACEFILE_H

#include "applayer/card/EidFile.h"

namespace Velna {

const char* const TRACE_FILE_PATH = "3F000003";

class APL_EidFile_Trace : public APL_EidFile {
public:
    explicit APL_EidFile_Trace(APL_EIDCard* card);
    ~APL_EidFile_Trace() override;

    // One of two constant texts (valid for the process's life), empty until mapped.
    const char* getValidation() const { return m_validation; }
    bool isActive() const { return m_active; }

protected:
    tCardFileStatus VerifyFile() override;
    // VELNA_ERR_PARAM_RANGE for a file of fewer than six bytes.
    bool parseFields() override;
    void clearFields() override;

private:
    const char* m_validation = "";
    bool m_active = false;
};

}  // namespace Velna

#endif
