/*
 * Reads the generated card list, files and test certificates from the image folder fixed at build
 * time, afresh at each call and without shared state.
 */
#include "CardImageFiles.h"
#include "TestPki.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace JurnTest {

std::string CardImagesDir() { return JURN_CARDSIM_IMAGES_DIR; }

std::vector<std::string> CardImageNames() {
    std::ifstream in(CardImagesDir() + "/cards.tsv");
    if (!in)
        throw std::runtime_error("no cards.tsv in " + CardImagesDir());
    std::vector<std::string> names;
    // The name is the text before the first tab; a line without a tab counts whole, since substr
    // takes npos as its length.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line.substr(0, line.find('\t')));
    return names;
}

std::vector<unsigned char> LoadFile(const std::string& path) {
    const Velna::CByteArray bytes = ReadBytes(path);
    return std::vector<unsigned char>(bytes.GetBytes(), bytes.GetBytes() + bytes.Size());
}

std::vector<Velna::CByteArray> CertificatesDirectory() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(CardImagesDir() + "/pki/certs"))
        paths.push_back(entry.path().string());
    // directory_iterator promises no order, so sorting is what makes the list the same on each
    // run.
    std::sort(paths.begin(), paths.end());
    std::vector<Velna::CByteArray> certificates;
    for (const std::string& path : paths)
        certificates.push_back(ReadBytes(path));
    return certificates;
}

}  // namespace JurnTest
