/*
 * Puts simulated cards into the reader for the tests and gives them the means to talk to a card
 * and to judge its answers. insertCard() swaps the image and opens a connection, on which tx(),
 * statusOf() and readWholeFile() then work. readWholeFile() selects and reads the way each chip
 * version demands, and its result can be compared with cardFile(), the same file taken from disk.
 * verifiesWith() and rootKeyModulus() use OpenSSL on PEM files to check signatures and keys. The
 * image paths depend on the environment variable JURN_CARDSIM_IMAGES.
 */
#include "national_card.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace cardsim::test {

// The list is static, so profile() can return a reference into it. The number is the chip version
// that steers readWholeFile(); -1 keeps an image out of nationalProfiles().
const std::vector<Profile>& allProfiles() {
    static const std::vector<Profile> profiles = {{"chip0-vob", 0, false}, {"chip0-kal", 0, true},
                                                  {"chip1-vob", 1, false}, {"chip1-kal", 1, true},
                                                  {"gemsafe", 0, false},   {"blank", -1, false}};
    return profiles;
}

std::vector<Profile> nationalProfiles() {
    std::vector<Profile> out;
    for (const Profile& p : allProfiles())
        if (p.chip >= 0)
            out.push_back(p);
    return out;
}

const Profile& profile(const std::string& image) {
    for (const Profile& p : allProfiles())
        if (p.image == image)
            return p;
    throw std::invalid_argument("no profile " + image);
}

std::string imagesDir() {
    const char* dir = std::getenv("JURN_CARDSIM_IMAGES");
    // An empty value counts as unset; otherwise the paths would silently start at /cards in the
    // file system's root.
    if (!dir || !*dir)
        throw std::runtime_error("JURN_CARDSIM_IMAGES is not set");
    return dir;
}

std::string imagePath(const std::string& card) { return imagesDir() + "/cards/" + card + "/image.json"; }

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes cardFile(const std::string& card, const std::string& path) {
    return readFile(imagesDir() + "/cards/" + card + "/files/" + path + ".bin");
}

// The commands announce 8 bytes, so a shorter PIN is filled with FF: "1234" becomes
// 31323334FFFFFFFF. A longer one would be cut to 8.
std::string pinBlock(const std::string& pin) {
    Bytes block(pin.begin(), pin.end());
    block.resize(8, 0xFF);
    return toHex(block);
}

std::string tx(CardConnection& card, const std::string& commandHex) {
    return toHex(card.transmit(fromHex(commandHex)));
}

// The status is the last two bytes, four hex digits. A shorter answer makes substr throw
// std::out_of_range.
std::string statusOf(CardConnection& card, const std::string& commandHex) {
    std::string answer = tx(card, commandHex);
    return answer.substr(answer.size() - 4);
}

std::string selectApplet(const Profile& p) { return p.kal ? "00A4040C07604632FF005503" : "00A4040C07604632FF005502"; }

Bytes readWholeFile(CardConnection& card, const Profile& p, const std::string& path) {
    const int chip = p.chip;
    auto expect9000 = [](const Bytes& r, const std::string& what) {
        if (r.size() < 2 || r[r.size() - 2] != 0x90 || r.back() != 0x00)
            throw std::runtime_error(what + " answered " + toHex(r));
    };
    const Bytes fids = fromHex(path);
    if (chip == 0) {
        // Chip 0 is walked down from 3F00 with one SELECT per identifier, without selecting the
        // applet first.
        for (std::size_t i = 0; i < fids.size(); i += 2)
            expect9000(card.transmit(Bytes{0x00, 0xA4, 0x00, 0x0C, 0x02, fids[i], fids[i + 1]}), "SELECT");
    } else {
        expect9000(card.transmit(fromHex(selectApplet(p))), "SELECT applet");
        Bytes select(fids);  // the path without 3F00, behind the header
        select.erase(select.begin(), select.begin() + 2);
        // 3F005F00EF0D becomes 00A4090C04 followed by 5F00EF0D; the length byte is the path's 6
        // bytes less the 2 removed.
        select.insert(select.begin(), {0x00, 0xA4, 0x09, 0x0C, static_cast<std::uint8_t>(fids.size() - 2)});
        expect9000(card.transmit(select), "SELECT");
    }
    // What one READ BINARY yields at most. The offset advances by this amount, so it must match
    // what the card really returns for a full read.
    const std::size_t chunk = chip == 0 ? 256 : 231;
    Bytes out;
    for (std::size_t offset = 0;; offset += chunk) {
        Bytes read{0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset), 0x00};
        Bytes r = card.transmit(read);
        // Each read first asks with Le 00. Chip 1 answers 6CE7, and the same read is repeated with
        // the length it named.
        if (r.size() == 2 && r[0] == 0x6C) {
            read[4] = r[1];
            r = card.transmit(read);
        }
        // A file whose length is a multiple of the chunk ends here: 1024 bytes on chip 0 take four
        // full reads, and the fifth at offset 1024 answers 6B00. At offset 0 the same status is an
        // error and throws below.
        if (r.size() == 2 && r[0] == 0x6B && r[1] == 0x00 && offset > 0)
            break;
        expect9000(r, "READ BINARY");
        out.insert(out.end(), r.begin(), r.end() - 2);
        // r still includes the two status bytes, so on chip 0 up to 253 data bytes end the loop
        // here; 254 to 256 lead to one more read, which has to answer 6B00.
        if (r.size() < chunk)
            break;
    }
    return out;
}

CardConnection& NationalCardTest::insertCard(const std::string& card, DWORD protocols) {
    // The old connection is closed before its card is taken out, so a reference returned by an
    // earlier call is no longer valid.
    connection_.reset();
    std::string status;
    reader().request("status", &status);
    if (status.find("card=present") != std::string::npos) {
        reader().remove();
        // Let pcscd see the card go before the next one comes, or it may hand out a stale state.
        if (!waitForPresence(context(), name_, false, std::chrono::seconds(5)))
            throw std::runtime_error("pcscd did not see the card leave " + name_);
    }
    name_ = insert(kReader, imagePath(card));
    connection_ = std::make_unique<CardConnection>(context(), name_, protocols);
    return *connection_;
}

// The control connection is opened on first use and then reused.
ControlClient& NationalCardTest::reader() {
    if (!control_)
        control_.emplace(control(kReader));
    return *control_;
}

namespace {
// These deleters let unique_ptr own the OpenSSL objects, so that every throw and return below
// releases them.
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct BnFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
}  // namespace

// With a digest name the message is hashed here. With null it is compared directly with what the
// PKCS#1 padding encloses, so it must already be the exact signed content, including any
// DigestInfo. False means a mismatch as well as an OpenSSL error.
bool verifiesWith(const std::string& certPem, const Bytes& signature, const Bytes& message, const char* digest) {
    Bytes pem = readFile(certPem);
    // The BIO reads straight from pem without copying it, so pem must outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert)
        throw std::runtime_error("cannot read " + certPem);
    std::unique_ptr<EVP_PKEY, PkeyFree> key(X509_get_pubkey(cert.get()));
    if (digest) {
        std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
        return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_get_digestbyname(digest), nullptr, key.get()) == 1 &&
               EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    return EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_verify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

// Takes only the modulus from the private key's file, as 128 big-endian bytes.
Bytes rootKeyModulus() {
    Bytes pem = readFile(imagesDir() + "/pki/keys/cvca.key.pem");
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    BIGNUM* raw = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &raw) != 1)
        throw std::runtime_error("cannot read the root CA key");
    // OpenSSL allocated this number because raw was null, so it has to be freed here.
    std::unique_ptr<BIGNUM, BnFree> n(raw);
    Bytes out(128);
    // A modulus that needs more than 128 bytes makes BN_bn2binpad return -1, which leads to the
    // throw.
    if (BN_bn2binpad(n.get(), out.data(), 128) != 128)
        throw std::runtime_error("the root CA key is no RSA-1024 key");
    return out;
}

}  // namespace cardsim::test
