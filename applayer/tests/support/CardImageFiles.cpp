#include "CardImageFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace JurnTest {

std::string CardImagesDir() { return JURN_CARDSIM_IMAGES_DIR; }

std::vector<std::string> CardImageNames() {
    std::ifstream in(CardImagesDir() + "/cards.tsv");
    if (!in)
        throw std::runtime_error("no cards.tsv in " + CardImagesDir());
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line.substr(0, line.find('\t')));
    return names;
}

std::vector<unsigned char> LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Velna::CByteArray LoadFileBytes(const std::string& path) {
    const std::vector<unsigned char> bytes = LoadFile(path);
    return Velna::CByteArray(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

std::string CardFilePathOf(const std::string& card, const std::string& path) {
    return CardImagesDir() + "/cards/" + card + "/files/" + path + ".bin";
}

std::vector<Velna::CByteArray> CertificatesDirectory() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(CardImagesDir() + "/pki/certs"))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<Velna::CByteArray> certificates;
    for (const std::string& path : paths)
        certificates.push_back(LoadFileBytes(path));
    return certificates;
}

}  // namespace JurnTest
