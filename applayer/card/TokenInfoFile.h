// APL_EidFile_TokenInfo: the PKCS#15 token information file (3F004F005032); its bytes 37, 38 and
// 39 are the graphical personalisation, the electrical personalisation and the electrical
// personalisation interface, each as two upper-case hexadecimal digits.
#ifndef JURN_APPLAYER_TOKENINFOFILE_H
#define JURN_APPLAYER_TOKENINFOFILE_H

#include "applayer/card/EidFile.h"

#include <string>

namespace Velna {

const char* const TOKEN_INFO_FILE_PATH = "3F004F005032";

class APL_EidFile_TokenInfo : public APL_EidFile {
public:
    explicit APL_EidFile_TokenInfo(APL_EIDCard* card);
    ~APL_EidFile_TokenInfo() override;

    const char* getGraphicalPersonalisation() const { return m_graphicalPersonalisation.c_str(); }
    const char* getElectricalPersonalisation() const { return m_electricalPersonalisation.c_str(); }
    const char* getElectricalPersonalisationInterface() const { return m_electricalPersonalisationInterface.c_str(); }

protected:
    tCardFileStatus VerifyFile() override { return CARDFILESTATUS_OK; }
    // VELNA_ERR_PARAM_RANGE for a file of fewer than 40 bytes.
    bool parseFields() override;
    void clearFields() override;

private:
    std::string m_graphicalPersonalisation;
    std::string m_electricalPersonalisation;
    std::string m_electricalPersonalisationInterface;
};

}  // namespace Velna

#endif
