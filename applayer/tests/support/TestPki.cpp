/*
 * Joins names to the compiled-in test PKI directory and reads whole files as bytes; the path
 * functions don't look at the disk, so a missing file shows only when it is read.
 */
#include "TestPki.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace JurnTest {

std::string TestPkiPath(const std::string& name) { return std::string(JURN_TEST_PKI_DIR) + "/" + name; }

std::string CardFilePath(const std::string& card, const std::string& file) {
    // The cards folder lies beside the PKI folder.
    return std::string(JURN_TEST_PKI_DIR) + "/../cards/" + card + "/files/" + file + ".bin";
}

Velna::CByteArray ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Velna::CByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace JurnTest
