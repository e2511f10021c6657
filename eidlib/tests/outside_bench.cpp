/*
 * Implements the bench on which outside callers of the SDK are tested. Each case starts with
 * emptied readers and freshly installed CA files, then works on two sides: the control side puts
 * card images into simulated readers or takes them out, and the SDK side looks up the same reader
 * by a part of its name. When the case ends, the SDK is released before the readers are emptied
 * again. The free functions judge results independently of the SDK, with OpenSSL and plain file
 * reads.
 */
#include "OutsideBench.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <PCSC/winscard.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace Velna;

namespace outside_test {

std::string ImageFile(const std::string& relative) {
    const char* images = std::getenv("JURN_CARDSIM_IMAGES");
    // A null pointer must not reach the std::string constructor, so an unset variable ends in an
    // exception that names it.
    if (images == nullptr)
        throw std::runtime_error("JURN_CARDSIM_IMAGES is not set");
    return std::string(images) + "/" + relative;
}

// The generated test PKI's stand in for an installation's; the citizen CA comes from the card.
void InstallCertificates() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr)
        throw std::runtime_error("XDG_DATA_HOME is not set");
    const std::filesystem::path folder = std::filesystem::path(data) / "eidstore" / "certs";
    std::filesystem::create_directories(folder);
    // This runs before each case, so from the second case on the files already exist; without
    // overwrite_existing copy_file would throw.
    for (const char* name : {"root-ca.der", "sod-ca.der"})
        std::filesystem::copy_file(ImageFile(std::string("pki/certs/") + name), folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
}

void OutsideTest::SetUp() {
    // No window of the PIN dialogs here: PINs come from the test or the simulated PIN pad's keypad.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable);
    // TearDown empties the readers too, but a run that aborted on a hang never got there, so each
    // case clears them for itself.
    m_bench.reset();
    InstallCertificates();
}

void OutsideTest::TearDown() {
    QUARN_ReleaseSDK();
    m_bench.reset();
}

cardsim::ControlClient OutsideTest::Control(const std::string& readerPart) {
    return m_bench.control(m_bench.reader(readerPart));
}

void OutsideTest::Insert(const std::string& card, const std::string& readerPart) {
    // A card "chip1-vob" is read from cards/chip1-vob/image.json under the images folder.
    Control(readerPart).insert(ImageFile("cards/" + card + "/image.json"));
}

void OutsideTest::Remove(const std::string& readerPart) { Control(readerPart).remove(); }

std::unique_ptr<cardsim::ServiceOutage> OutsideTest::StopService() {
    return std::make_unique<cardsim::ServiceOutage>(m_bench);
}

QUARN_ReaderContext& OutsideTest::Reader(const std::string& readerPart) {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    // The list ends with a null entry and may itself be null; both lead to the exception below.
    // The first name holding the text wins, so a part that fits several readers picks the
    // earliest.
    for (const char* const* name = readers.readerList(); name != nullptr && *name != nullptr; name++) {
        if (std::string(*name).find(readerPart) != std::string::npos)
            return readers.getReaderByName(*name);
    }
    throw std::runtime_error("no reader named like " + readerPart);
}

QUARN_EIDCard& OutsideTest::InsertEIDCard(const std::string& card, const std::string& readerPart) {
    // The card has to be in before getEIDCard is asked for it.
    Insert(card, readerPart);
    return Reader(readerPart).getEIDCard();
}

void OutsideTest::ResetByAnotherProgram(const std::string& readerPart) {
    const std::string reader = Reader(readerPart).getName();
    struct tContext {
        // The destructor releases the context on every way out, including the throws below.
        SCARDCONTEXT handle = 0;
        ~tContext() { SCardReleaseContext(handle); }
    } context;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    // Shared mode lets this connection exist beside one the SDK may hold to the same card.
    if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context.handle) != SCARD_S_SUCCESS ||
        SCardConnect(context.handle, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                     &protocol) != SCARD_S_SUCCESS)
        throw std::runtime_error("cannot connect to the card in " + reader);
    if (SCardDisconnect(card, SCARD_RESET_CARD) != SCARD_S_SUCCESS)
        throw std::runtime_error("cannot reset the card in " + reader);
}

bool RaisesWithin(std::chrono::milliseconds limit, const std::function<void()>& call) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        try {
            call();
        } catch (QUARN_Exception&) {
            return true;
        }
        // The time is checked only after a call, so even a limit of zero makes one attempt. A call
        // that blocks is not cut short, and exceptions of other types pass through.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool VerifiesWithCertificate(const QUARN_ByteArray& certificateDer, const unsigned char* hash,
                             const QUARN_ByteArray& signature) {
    // d2i_X509 moves the pointer it is given past what it parsed, so it gets a local copy.
    const unsigned char* der = certificateDer.GetBytes();
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &der, static_cast<long>(certificateDer.Size())),
                                                     X509_free);
    if (!cert)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(X509_get_pubkey(cert.get()), EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    // A key that could not be read gives no context and so false. EVP_PKEY_verify returns 0 for a
    // wrong signature and may return a negative value on errors, hence the comparison with 1. The
    // hash must hold 32 bytes, the length of SHA-256.
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_verify(ctx.get(), signature.GetBytes(), signature.Size(), hash, 32) == 1;
}

std::string AllLogs() {
    const std::string folder = QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString();
    std::string all;
    // The directory order is unspecified, so callers can search the text but not rely on which
    // file comes first.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

std::string DerOfPemFile(const std::string& path) {
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr), X509_free);
    if (!cert)
        throw std::runtime_error("no certificate in " + path);
    // Given a null pointer, i2d_X509 allocates the buffer itself; the bytes are copied out before
    // OPENSSL_free returns it.
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

}  // namespace outside_test
