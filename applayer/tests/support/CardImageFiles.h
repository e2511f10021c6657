#pragma once
// The generated test PKI and card images (tools/cardsim/cardgen) as plain files, for tests that need
// no card service.
#include "common/ByteArray.h"
#include "common/tests/TempFolder.h"

#include <string>
#include <vector>

namespace JurnTest {

// <build>/cardsim-images
std::string CardImagesDir();
// Every card the generator made (cards.tsv), in its order.
std::vector<std::string> CardImageNames();
// The whole file; throws std::runtime_error when it cannot be read.
std::vector<unsigned char> LoadFile(const std::string& path);
Velna::CByteArray LoadFileBytes(const std::string& path);
// cards/<card>/files/<path>.bin, path from the MF as hexadecimal text ("3F005F00EF04").
std::string CardFilePathOf(const std::string& card, const std::string& path);
// The DER certificates of the middleware's certificates directory (pki/certs), by file name.
std::vector<Velna::CByteArray> CertificatesDirectory();

}  // namespace JurnTest
