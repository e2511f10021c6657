/*
 * Gives the national card tests their image paths, card sessions and OpenSSL checks. The fixture
 * reaches the bench on first use; insert drops the old PC/SC session, has the control client put
 * the image into the reader and then opens a new session, and TearDown closes the session before
 * removing the card. The signature and modulus helpers read PEM files into memory and keep the
 * OpenSSL objects they create in unique_ptrs.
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

const std::vector<Profile>& allProfiles() {
  // Built on the first call, so the list can be used even while static objects of other files are
  // being initialised.
  static const std::vector<Profile> profiles = {
      {"chip0-vob", 0, false}, {"chip0-kal", 0, true}, {"chip1-vob", 1, false},
      {"chip1-kal", 1, true},  {"gemsafe", 0, false},  {"blank", -1, false}};
  return profiles;
}

std::vector<Profile> nationalProfiles() {
  std::vector<Profile> out;
  // gemsafe has chip 0 and stays in, so five of the six entries are returned.
  for (const Profile& p : allProfiles())
    if (p.chip >= 0) out.push_back(p);
  return out;
}

std::string imagesDir() {
  const char* dir = std::getenv("JURN_CARDSIM_IMAGES");
  // An empty variable counts as unset; otherwise the image paths would start at /cards in the root
  // directory.
  if (!dir || !*dir) throw std::runtime_error("JURN_CARDSIM_IMAGES is not set");
  return dir;
}

// The national card tests use the first reader, a plain one.
const char* const kReader = "0";

std::string imagePath(const std::string& card) { return imagesDir() + "/cards/" + card + "/image.json"; }

static Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes cardFile(const std::string& card, const std::string& path) {
  return readAll(imagesDir() + "/cards/" + card + "/files/" + path + ".bin");
}

Bytes readPem(const std::string& path) { return readAll(path); }

std::string pinBlock(const std::string& pin) {
  // PIN 1234 becomes the bytes 31 32 33 34 FF FF FF FF; the resize would cut a PIN of more than
  // eight characters.
  Bytes block(pin.begin(), pin.end());
  block.resize(8, 0xFF);
  return toHex(block);
}

void NationalCardTest::TearDown() {
  session_.reset();
  if (control_) {
    try {
      control_->remove();
    } catch (const std::exception&) {
      // Nothing was inserted or the bench is gone; the next test inserts its own card.
    }
  }
}

ControlClient& NationalCardTest::control() {
  // control_ is set last, so if reaching the bench throws, the next call starts again from the
  // environment.
  if (!control_) {
    bench_ = std::make_unique<Bench>(Bench::fromEnvironment());
    const BenchReader& reader = bench_->reader(kReader);
    reader_ = reader.name;
    control_ = std::make_unique<ControlClient>(bench_->control(reader));
  }
  return *control_;
}

PcscSession& NationalCardTest::insert(const std::string& card, DWORD protocols) {
  session_.reset();
  // control() also fills reader_, so this has to come before the session is opened with that name.
  control().insert(imagePath(card));
  session_ = std::make_unique<PcscSession>(reader_, protocols);
  return *session_;
}

namespace {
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

bool verifiesWith(const std::string& certPem, const Bytes& signature, const Bytes& message, const char* digest) {
  Bytes pem = readPem(certPem);
  // The BIO reads straight from pem without copying it, so pem must outlive the BIO.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) throw std::runtime_error("cannot read " + certPem);
  std::unique_ptr<EVP_PKEY, PkeyFree> key(X509_get_pubkey(cert.get()));
  // With a digest name OpenSSL hashes message itself. Without one, message is compared as it
  // stands with the content inside the padding, so a caller checking an ordinary signature this
  // way has to pass the finished DigestInfo.
  if (digest) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_get_digestbyname(digest), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
  }
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  return EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_verify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

Bytes rootKeyModulus() {
  Bytes pem = readPem(imagesDir() + "/pki/keys/cvca.key.pem");
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  BIGNUM* raw = nullptr;
  if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &raw) != 1)
    throw std::runtime_error("cannot read the root CA key");
  // OpenSSL allocated this number because raw was null, so it has to be freed here.
  std::unique_ptr<BIGNUM, BnFree> n(raw);
  Bytes out(128);
  // Pads with leading zeros up to 128 bytes and returns -1 when the modulus needs more.
  if (BN_bn2binpad(n.get(), out.data(), 128) != 128) throw std::runtime_error("the root CA key is no RSA-1024 key");
  return out;
}

}  // namespace cardsim::test
