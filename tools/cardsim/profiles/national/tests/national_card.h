#pragma once
// What the national card tests share: the generated images, a card inserted into the bench's first
// reader (a plain one) with a PC/SC connection to it, and the test cards' secrets.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/pcsc_client.h"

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
const Profile& profile(const std::string& image);

std::string imagesDir();
std::string imagePath(const std::string& card);
Bytes cardFile(const std::string& card, const std::string& path);
Bytes readFile(const std::string& path);

// VERIFY data: the PIN's ASCII digits padded with FF to 8 bytes, in hexadecimal.
std::string pinBlock(const std::string& pin);

// The card's answer in hexadecimal; the command in hexadecimal, blanks allowed.
std::string tx(CardConnection& card, const std::string& commandHex);
// Only the status word of the answer.
std::string statusOf(CardConnection& card, const std::string& commandHex);

// The applet selection of the profile's document kind (P2 0C).
std::string selectApplet(const Profile& p);

// Reads a whole file as the card layer does: SELECT by path (a path walk on chip version 0; the
// applet and then one SELECT 09 on chip version 1), then READ BINARY in chunks until a short
// answer or 6B00 (and the repeat that a 6Cxx asks for). Throws std::runtime_error on any other
// answer.
Bytes readWholeFile(CardConnection& card, const Profile& p, const std::string& path);

class NationalCardTest : public BenchTest {
protected:
    static constexpr std::size_t kReader = 0;
    // Inserts the generated card into the first reader and connects to it.
    CardConnection& insertCard(const std::string& card, DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1);
    ControlClient& reader();

private:
    std::unique_ptr<CardConnection> connection_;
    std::optional<ControlClient> control_;
    std::string name_;
};

// RSASSA-PKCS1-v1_5 check by OpenSSL against the public key of a PEM certificate: with a digest
// name the signature must carry the DigestInfo of `message`'s hash; without one, `message` itself.
bool verifiesWith(const std::string& certPem, const Bytes& signature, const Bytes& message, const char* digest);

// The modulus (128 bytes) of the test PKI's card-verifiable root key, the key of GET DATA.
Bytes rootKeyModulus();

}  // namespace cardsim::test
