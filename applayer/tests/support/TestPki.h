#pragma once
// The project's test PKI and card images (tools/cardsim/cardgen), as files for tests.
#include "common/ByteArray.h"

#include <string>

namespace JurnTest {

// <images>/pki/<name>
std::string TestPkiPath(const std::string& name);
// <images>/cards/<card>/files/<file>.bin: a card file as the card holds it (certificates padded).
std::string CardFilePath(const std::string& card, const std::string& file);
// <images>/cards/<card>/keys/<role>.key.pem: the private key of a card's "auth" or "sign" key.
std::string CardKeyPath(const std::string& card, const std::string& role);
// The whole file; throws std::runtime_error when it cannot be read.
Velna::CByteArray ReadBytes(const std::string& path);

}  // namespace JurnTest
