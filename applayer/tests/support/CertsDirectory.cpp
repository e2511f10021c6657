/*
 * Points the certificates directory setting at a temporary folder and fills that folder with test
 * files, so that code reading the setting finds the certificates a test has put there.
 */
#include "CertsDirectory.h"

#include "TestPki.h"
#include "applayer/certificates/Certif.h"
#include "applayer/network/ConfigAccess.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace JurnTest {

CertsDirectory::CertsDirectory(bool testMode) {
    Velna::APL_Config setting(testMode ? Velna::CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST
                                       : Velna::CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR);
    setting.setString(m_folder.Path().c_str(), false);
}

void CertsDirectory::Add(const std::string& pkiName, const std::string& fileName) {
    Write(fileName.empty() ? pkiName + ".der" : fileName, ReadBytes(TestPkiPath(pkiName + ".der")));
}

void CertsDirectory::Write(const std::string& fileName, const Velna::CByteArray& bytes) {
    // Makes the parent folders from the outside in: for a/b/c.der first a, then a/b. A mkdir that
    // fails, as for a folder already there, is passed over; if a folder is really lacking, the
    // stream below cannot open and the flush check throws.
    for (size_t slash = fileName.find('/'); slash != std::string::npos; slash = fileName.find('/', slash + 1))
        mkdir((m_folder / fileName.substr(0, slash)).c_str(), 0700);
    std::ofstream out(m_folder / fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.GetBytes()), static_cast<std::streamsize>(bytes.Size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + (m_folder / fileName));
}

std::vector<std::string> OwnerNames(const std::vector<Velna::APL_Certif*>& certs) {
    std::vector<std::string> owners;
    for (Velna::APL_Certif* cert : certs)
        owners.push_back(cert->getOwnerName());
    return owners;
}

}  // namespace JurnTest
