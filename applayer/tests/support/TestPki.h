#pragma once
// The project's test PKI and card images (tools/cardsim/cardgen), as files for tests.
#include "common/ByteArray.h"

#include <string>

namespace JurnTest {

// <images>/pki/<name>
std::string TestPkiPath(const std::string& name);
// <images>/cards/<card>/files/<file>.bin: a card file as the card holds it (certificates padded).
std::string CardFilePath(const std::string& card, const std::string& file);
Velna::CByteArray ReadBytes(const std::string& path);

}  // namespace JurnTest
