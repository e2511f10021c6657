// The SDK as an outside developer uses it, through pcscd with the simulated readers and cards:
// readers, PINs, certificates, signatures checked with OpenSSL, card events.
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include <openssl/sha.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

const unsigned long PCSC_STATE_EMPTY = 0x10;
const unsigned long PCSC_STATE_PRESENT = 0x20;

using OutsideCard = OutsideTest;

TEST_F(OutsideCard, ListsTheReadersAndFindsTheCard) {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    ASSERT_GE(readers.readerCount(), 2UL);
    EXPECT_THROW(readers.getReaderByNum(readers.readerCount()), QUARN_ExParamRange);
    EXPECT_EQ(&readers.getReaderByNum(0), &readers.getReaderByNum(0)) << "an unchanged list gives the same object";

    Insert("chip1-kal", "PinPad B");
    QUARN_ReaderContext& pinpad = readers.getReader();
    EXPECT_NE(std::string(pinpad.getName()).find("PinPad B"), std::string::npos) << "the first reader with a card";
    EXPECT_TRUE(pinpad.isPinpad());
    EXPECT_EQ(pinpad.getCardType(), QUARN_CARDTYPE_KAL);
    QUARN_EIDCard& card = pinpad.getEIDCard();
    EXPECT_EQ(&pinpad.getEIDCard(), &card);
    EXPECT_EQ(card.getType(), QUARN_CARDTYPE_KAL);
    EXPECT_EQ(&readers.getReaderByCardSerialNumber(card.getVersionInfo().getSerialNumber()), &pinpad);
    EXPECT_THROW(readers.getReaderByCardSerialNumber("0000000000000000"), QUARN_ExParamRange);

    EXPECT_THROW(Reader("Reader A").getCardType(), QUARN_ExNoCardPresent);
    EXPECT_THROW(Reader("Reader A").getEIDCard(), QUARN_ExNoCardPresent);
    Insert("blank", "Reader A");
    EXPECT_THROW(Reader("Reader A").getEIDCard(), QUARN_ExCardTypeUnknown);
}

TEST_F(OutsideCard, VerifiesAndChangesAPin) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_Pins& pins = card.getPins();
    ASSERT_GE(pins.count(), 2UL);
    QUARN_Pin& auth = pins.getPinByPinRef(QUARN_Pin::AUTH_PIN);
    EXPECT_EQ(&pins.getPinByPinRef(QUARN_Pin::AUTH_PIN), &auth);
    EXPECT_EQ(auth.getPinRef(), QUARN_Pin::AUTH_PIN);
    EXPECT_EQ(pins.getPinByNumber(auth.getIndex()).getPinRef(), QUARN_Pin::AUTH_PIN);
    EXPECT_THROW(pins.getPinByPinRef(0x99), QUARN_ExParamRange);
    EXPECT_STREQ(auth.getLabelById(2), "Signature PIN");
    EXPECT_STREQ(auth.getLabelById(0xFFFFFFFF), "Unknown");

    unsigned long tries = 0;
    EXPECT_FALSE(auth.verifyPin("9999", tries, false));
    EXPECT_EQ(tries, 2UL);
    EXPECT_EQ(auth.getTriesLeft(), 2L);
    EXPECT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
    EXPECT_EQ(auth.getTriesLeft(), 3L);

    EXPECT_TRUE(auth.changePin(AUTH_PIN, "5678", tries, "", false));
    EXPECT_FALSE(auth.verifyPin(AUTH_PIN, tries, false));
    EXPECT_TRUE(auth.verifyPin("5678", tries, false));
    EXPECT_TRUE(auth.changePin("5678", AUTH_PIN, tries, "", false));
}

// On a PIN-pad reader, without a desktop to show the wrong-PIN notice in: a wrong PIN typed on the
// keypad is a wrong PIN with its tries left, not a cancelled entry. The reader tells it is a PIN
// pad before its card was asked for.
TEST_F(OutsideCard, AWrongPinOnThePinPadGivesItsTriesLeft) {
    Insert("chip1-vob", "PinPad B");
    EXPECT_TRUE(Reader("PinPad B").isPinpad()) << "before the card object was made";
    EXPECT_FALSE(Reader("Reader A").isPinpad());
    QUARN_Pin& auth = Reader("PinPad B").getEIDCard().getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
    unsigned long tries = 0;
    Control("PinPad B").keypad({"0000"});
    EXPECT_FALSE(auth.verifyPin("", tries));
    EXPECT_EQ(tries, 2UL);
    Control("PinPad B").keypad({AUTH_PIN});
    EXPECT_TRUE(auth.verifyPin("", tries));
    EXPECT_EQ(tries, 3UL);
}

// Whatever the certificates folder holds - the card's CA besides the roots, as an installation has
// it, or nothing at all - the card's CA and root are found, and every certificate's chain ends in
// the built-in root.
TEST_F(OutsideCard, TheChainEndsInTheBuiltInRootWhateverTheFolderHolds) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "eidstore" / "certs";
    struct tFolder {
        const char* what;
        std::vector<const char*> files;
    } folders[] = {{"as installed, with the card's CA", {"citizen-ca.der", "root-ca.der", "sod-ca.der"}},
                   {"empty", {}}};
    const std::string rootDer = DerOfPemFile(ImageFile("pki/root-ca.pem"));
    for (const tFolder& state : folders) {
        SCOPED_TRACE(state.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* name : state.files)
            std::filesystem::copy_file(ImageFile(std::string("pki/certs/") + name), folder / name);
        QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
        QUARN_Certificate& ca = card.getCACert();
        EXPECT_EQ(ca.getType(), QUARN_CERTIF_TYPE_CA);
        EXPECT_EQ(&card.getCertificates().getCert(QUARN_CERTIF_TYPE_CA), &ca);
        QUARN_Certificate& root = card.getRootCert();
        EXPECT_TRUE(root.isRoot());
        EXPECT_EQ(&card.getCertificates().getCert(QUARN_CERTIF_TYPE_ROOT), &root);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.getCertData().GetBytes()), root.getCertData().Size()),
                  rootDer);
        EXPECT_TRUE(ca.getIssuer().getCertData().Equals(root.getCertData()));
        for (QUARN_Certificate* cert : {&card.getAuthenticationCert(), &card.getSignatureCert(), &ca, &root}) {
            EXPECT_TRUE(cert->isFromQuarnValidChain()) << cert->getLabel();
            EXPECT_FALSE(cert->isTest()) << cert->getLabel();
        }
        QUARN_ReleaseSDK();
        Remove();
    }
}

TEST_F(OutsideCard, ListsTheCertificatesWithTheirChain) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_Certificates& certs = card.getCertificates();
    EXPECT_GE(certs.countFromCard(), 3UL);
    EXPECT_THROW(certs.getCertFromCard(certs.countFromCard()), QUARN_ExParamRange);
    EXPECT_THROW(certs.getCert(static_cast<QUARN_CertifType>(5)), QUARN_ExBadUsage);

    QUARN_Certificate& auth = card.getAuthenticationCert();
    EXPECT_EQ(&certs.getCert(QUARN_CERTIF_TYPE_AUTHENTICATION), &auth);
    EXPECT_EQ(auth.getType(), QUARN_CERTIF_TYPE_AUTHENTICATION);
    EXPECT_EQ(auth.getID(), 0x45UL);
    const std::string pem = DerOfPemFile(ImageFile("cards/chip1-vob/auth.crt.pem"));
    const QUARN_ByteArray& der = auth.getCertData();
    ASSERT_EQ(der.Size(), pem.size());
    EXPECT_EQ(std::memcmp(der.GetBytes(), pem.data(), pem.size()), 0);
    EXPECT_THROW(const_cast<QUARN_ByteArray&>(der).Append(der), QUARN_ExBadUsage);
    QUARN_ByteArray formatted;
    auth.getFormattedData(formatted);
    EXPECT_TRUE(formatted.Equals(der));
    EXPECT_EQ(std::strlen(auth.getValidityEnd()), 10U);

    QUARN_Certificate& ca = auth.getIssuer();
    EXPECT_EQ(ca.getType(), QUARN_CERTIF_TYPE_CA);
    QUARN_Certificate& root = card.getRootCert();
    EXPECT_TRUE(root.isRoot());
    EXPECT_THROW(root.getIssuer(), QUARN_ExCertNoIssuer);
    EXPECT_EQ(std::string(ca.getIssuer().getOwnerName()), root.getOwnerName());

    // No responder for the test PKI runs here: a status comes back, never an exception.
    const QUARN_CertifStatus status = auth.getStatus();
    EXPECT_LE(status, QUARN_CERTIF_STATUS_EXPIRED);

    const unsigned long all = certs.countAll();
    QUARN_ByteArray rootDer = root.getCertData();
    EXPECT_EQ(certs.addCertificate(rootDer).getType(), QUARN_CERTIF_TYPE_ROOT);
    EXPECT_EQ(certs.countAll(), all) << "the same certificate again";
}

// The card layer asks for the key's PIN before each signature: here it is typed on the PIN pad.
TEST_F(OutsideCard, SignsAHashWithEachKey) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    unsigned char hash[SHA256_DIGEST_LENGTH];
    const char message[] = "Torlanda: signed through the public SDK";
    SHA256(reinterpret_cast<const unsigned char*>(message), sizeof(message) - 1, hash);
    const QUARN_ByteArray toSign(hash, sizeof(hash));

    struct tKey {
        bool signatureKey;
        const char* pin;
    } keys[] = {{false, AUTH_PIN}, {true, SIGN_PIN}};
    for (const tKey& key : keys) {
        SCOPED_TRACE(key.signatureKey ? "signature key" : "authentication key");
        Control("PinPad B").keypad({key.pin, key.pin});
        const QUARN_ByteArray signature = card.Sign(toSign, key.signatureKey);
        QUARN_Certificate& cert = key.signatureKey ? card.getSignatureCert() : card.getAuthenticationCert();
        EXPECT_TRUE(VerifiesWithCertificate(cert.getCertData(), hash, signature));
        EXPECT_TRUE(card.SignSHA256(toSign, key.signatureKey).Equals(signature)) << "PKCS #1 v1.5 is deterministic";
        Control("PinPad B").request("keypad clear");
    }
}

// Another program resets the card (a PKCS#11 host's logout may): the card objects kept from before
// carry on with the same card, whatever their next call asks of it, with no new look at the reader
// in between, but what the card had verified is gone: a file that needs the PIN is refused until the
// PIN is verified again.
TEST_F(OutsideCard, CardObjectsCarryOnAfterAnotherProgramResetTheCard) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    cardsim::ControlClient pinPad = Control("PinPad B");
    QUARN_Pin& auth = card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
    unsigned char hash[SHA256_DIGEST_LENGTH];
    const char message[] = "signed after a reset";
    SHA256(reinterpret_cast<const unsigned char*>(message), sizeof(message) - 1, hash);
    const char* const FINGERPRINTS = "3F005F00EF03";  // read after the authentication PIN only
    struct tCall {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"tries left", [&] { EXPECT_EQ(auth.getTriesLeft(), 3L); }},
        {"PIN verification",
         [&] {
             unsigned long tries = 0;
             EXPECT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
         }},
        {"signature",
         [&] {
             pinPad.keypad({AUTH_PIN});
             const QUARN_ByteArray signature = card.SignSHA256(QUARN_ByteArray(hash, sizeof(hash)), false);
             EXPECT_TRUE(VerifiesWithCertificate(card.getAuthenticationCert().getCertData(), hash, signature));
         }},
        {"a file that needs the PIN verified before the reset",
         [&] {
             EXPECT_EQ(card.readFile(FINGERPRINTS).Size(), 0UL) << "the PIN verified before the reset still counts";
             unsigned long tries = 0;
             ASSERT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
             EXPECT_GT(card.readFile(FINGERPRINTS).Size(), 0UL);
         }},
    };
    for (const tCall& c : calls) {
        SCOPED_TRACE(c.what);
        unsigned long tries = 0;
        ASSERT_TRUE(auth.verifyPin(AUTH_PIN, tries, false));
        pinPad.clearLog();
        ResetByAnotherProgram("PinPad B");
        const std::vector<std::string> log = pinPad.log();
        ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("reset ", 0) == 0;
        })) << "the other program's reset did not reach the card";
        try {
            c.call();
        } catch (QUARN_Exception& e) {
            ADD_FAILURE() << "raised " << std::hex << e.GetError();
        }
        pinPad.request("keypad clear");
    }
}

// Only a SHA-256 hash is signed: any other length is the caller's parameter error, raised before a
// PIN is asked (a PIN asked for would be cancelled on the keypad) and before the card gets a command.
TEST_F(OutsideCard, AHashOfAnotherLengthIsRefusedBeforeThePin) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    cardsim::ControlClient pinPad = Control("PinPad B");
    const std::vector<size_t> lengths = {0, 20, 31, 33, 48, 64};
    pinPad.keypad(std::vector<std::string>(lengths.size() * 4, "cancel"));
    pinPad.clearLog();
    const std::vector<unsigned char> bytes(64, 0x5A);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        const QUARN_ByteArray hash(bytes.data(), static_cast<unsigned long>(length));
        for (bool signatureKey : {false, true}) {
            EXPECT_EQ(ErrorOf([&] { card.Sign(hash, signatureKey); }), Code(VELNA_ERR_PARAM_BAD));
            EXPECT_EQ(ErrorOf([&] { card.SignSHA256(hash, signatureKey); }), Code(VELNA_ERR_PARAM_BAD));
        }
    }
    for (const std::string& line : pinPad.log())
        EXPECT_NE(line.rfind("apdu", 0), 0U) << "a command reached the card: " << line;
    pinPad.request("keypad clear");
}

// A failure below the SDK (the application layer refuses a second transaction) reaches the caller as
// an SDK exception with the reader's lock let go: a call from another thread goes through afterwards.
TEST_F(OutsideCard, AFailureBelowLeavesTheReaderFree) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_ReaderContext& reader = Reader();
    reader.BeginTransaction();
    EXPECT_THROW(reader.BeginTransaction(), QUARN_ExBadTransaction);
    QUARN_CardType seenByOther = QUARN_CARDTYPE_UNKNOWN;
    std::thread other([&] { seenByOther = card.getType(); });
    other.join();
    EXPECT_EQ(seenByOther, QUARN_CARDTYPE_VOB);
    reader.EndTransaction();
}

struct tEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<unsigned long> states;

    static void Callback(long /*lRet*/, unsigned long ulState, void* pvRef) {
        tEvents& events = *static_cast<tEvents*>(pvRef);
        std::lock_guard<std::mutex> lock(events.mutex);
        events.states.push_back(ulState);
        events.changed.notify_all();
    }
    // Waits for an event with the bit after the ones seen so far.
    void WaitFor(unsigned long bit, size_t& seen) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] {
            for (; seen < states.size(); seen++) {
                if ((states[seen] & bit) != 0) {
                    seen++;
                    return true;
                }
            }
            return false;
        });
    }
};

TEST_F(OutsideCard, FollowsCardEvents) {
    tEvents events;
    QUARN_ReaderContext& reader = Reader();
    const unsigned long handle = reader.SetEventCallback(&tEvents::Callback, &events);
    size_t seen = 0;
    events.WaitFor(PCSC_STATE_EMPTY, seen);  // the first report: the reader as it is

    Insert("chip0-vob");
    events.WaitFor(PCSC_STATE_PRESENT, seen);
    EXPECT_TRUE(reader.isCardPresent());
    Remove();
    events.WaitFor(PCSC_STATE_EMPTY, seen);
    EXPECT_FALSE(reader.isCardPresent());
    Insert("chip1-vob");
    events.WaitFor(PCSC_STATE_PRESENT, seen);
    reader.StopEventCallback(handle);
    EXPECT_EQ(reader.getEIDCard().getType(), QUARN_CARDTYPE_VOB);
}

TEST_F(OutsideCard, TransactionsAndReleases) {
    QUARN_ReaderContext& reader = Reader();
    Insert("chip1-vob");
    reader.BeginTransaction();
    EXPECT_THROW(reader.BeginTransaction(), QUARN_ExBadTransaction);
    EXPECT_EQ(reader.getEIDCard().getType(), QUARN_CARDTYPE_VOB);
    reader.EndTransaction();
    EXPECT_THROW(reader.EndTransaction(), QUARN_ExBadTransaction);

    // After the reader set let its readers go, objects still held fail instead of reaching freed ones.
    QUARN_EIDCard& card = reader.getEIDCard();
    QUARN_ReaderSet::instance().releaseReaders(false);
    EXPECT_THROW(reader.getName(), QUARN_ExReaderSetChanged);
    EXPECT_THROW(card.getType(), QUARN_ExReaderSetChanged);
    EXPECT_EQ(Reader().getEIDCard().getType(), QUARN_CARDTYPE_VOB) << "a new lookup works";
    QUARN_ReaderSet::instance().releaseReaders(true);
    EXPECT_EQ(Reader().getEIDCard().getType(), QUARN_CARDTYPE_VOB) << "and after the objects were freed";
}

}  // namespace
