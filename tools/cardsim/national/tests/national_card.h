#pragma once
// What the national card tests share: the generated images, a card inserted into a simulated
// reader of the running bench and a PC/SC session to it, and the test cards' secrets.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "control/bench.h"
#include "pcsc_session.h"

namespace cardsim::test {

// The secrets of every generated card (tools/cardsim/README.md).
constexpr const char* kAuthPin = "1234";
constexpr const char* kSignPin = "123456";
constexpr const char* kAuthPuk = "12345678";
constexpr const char* kSignPuk = "87654321";
constexpr const char* kActivationCode = "4321";

struct Profile {
  std::string image;  // card name in the generated images
  int chip;           // 0 or 1; -1 for the blank card
  bool kal;
};

// The four profiles, the Gemsafe card and the blank card.
const std::vector<Profile>& allProfiles();
std::vector<Profile> nationalProfiles();  // every profile but the blank card

std::string imagesDir();
std::string imagePath(const std::string& card);
Bytes cardFile(const std::string& card, const std::string& path);
Bytes readPem(const std::string& path);

// "VERIFY data": the PIN's ASCII digits padded with FF to 8 bytes, as hexadecimal.
std::string pinBlock(const std::string& pin);

class NationalCardTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Inserts the card into the test's reader and connects to it.
  PcscSession& insert(const std::string& card, DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1);
  ControlClient& control();

  std::unique_ptr<Bench> bench_;
  std::unique_ptr<ControlClient> control_;
  std::string reader_;
  std::unique_ptr<PcscSession> session_;
};

// RSASSA-PKCS1-v1_5 check with OpenSSL against the public key of a PEM certificate: with a digest
// name the signature must carry the DigestInfo of `message`'s hash; without one, `message` itself.
bool verifiesWith(const std::string& certPem, const Bytes& signature, const Bytes& message, const char* digest);

// The modulus (128 bytes) of the test PKI's card-verifiable root key, the key of GET DATA.
Bytes rootKeyModulus();

}  // namespace cardsim::test
