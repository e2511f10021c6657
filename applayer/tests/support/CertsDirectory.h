#pragma once
// A certificates directory for one test: a fresh folder that the certificates directory setting
// (per-user store) names, filled with certificates of the test PKI or any bytes; and the owner
// names of certificates, to compare lists.
#include "common/ByteArray.h"
#include "common/tests/TempFolder.h"

#include <string>
#include <vector>

namespace Velna {
class APL_Certif;
}

namespace JurnTest {

class CertsDirectory {
public:
    // Names the folder in the setting of the test mode when testMode is true.
    explicit CertsDirectory(bool testMode = false);

    // Copies <pki>/<name>.der as fileName (default: <name>.der); fileName may hold sub-folders.
    void Add(const std::string& pkiName, const std::string& fileName = "");
    void Write(const std::string& fileName, const Velna::CByteArray& bytes);
    const std::string& Path() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
};

std::vector<std::string> OwnerNames(const std::vector<Velna::APL_Certif*>& certs);

}  // namespace JurnTest
