// The card holder's personal notes and fingerprint data, built here on the card's raw files.
//
// A notes file is 1000 bytes: the text from its start, then zero bytes; it reads as the text up
// to the first zero byte. The card writes at most a few hundred bytes per command, so a write
// that stops half-way (the card pulled, a transmission error) would leave the start of the new
// notes followed by the rest of the earlier ones, which reads as a valid text. The write runs in
// an order that rules this out: first a zero byte at the start (the file now reads as empty),
// then every byte after the first, and last the first byte. Whatever step fails, the card holds
// the earlier notes whole, empty notes, or the new notes whole.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkFingerprintFile.h"
#include "eidlib/SdkInternal.h"

#include "applayer/card/EIDCard.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/card/NotesFile.h"
#include "applayer/card/Pins.h"
#include "common/Log.h"

namespace Velna {

namespace {

const unsigned long NOTES_FILE_SIZE = 1000;
const unsigned long AUTH_PIN_REF = 0x81;
const char FINGERPRINT_FILE[] = "3F005F00EF03";

APL_EIDCard& Card(void* impl) { return *static_cast<APL_EIDCard*>(impl); }

// VELNA_ERR_PARAM_BAD for a value outside the enumeration.
const char* NotesPath(QUARN_Notes notes) {
    switch (notes) {
    case QUARN_NOTES_PUBLIC:
        return "3F005F00EF05";
    case QUARN_NOTES_PRIVATE:
        return "3F005F00EF06";
    default:
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    }
}

APL_Pin& AuthPin(APL_EIDCard& card) { return *card.getPins()->getPinByPinRef(AUTH_PIN_REF); }

// The authentication PIN, asked from the user (dialog or PIN pad; asked again after a wrong one
// until the user cancels, which raises its own error). A wrong one that is not asked again (no
// window to offer a retry in) raises the wrong-PIN error.
void VerifyAuthPinAsked(APL_EIDCard& card) {
    unsigned long triesLeft = 0;
    if (!AuthPin(card).verifyPin("", triesLeft, true, nullptr) || triesLeft == 0)
        throw CMWException(triesLeft == 0 ? VELNA_ERR_PIN_BLOCKED : VELNA_ERR_PIN_BAD, __FILE__, __LINE__);
}

// The 1000 bytes of the file: the notes, then zero bytes. Longer notes do not fit.
CByteArray NotesFileContent(const CByteArray& notes) {
    if (notes.Size() > NOTES_FILE_SIZE)
        throw QUARN_ExParamRange();
    CByteArray content(NOTES_FILE_SIZE);
    content.Append(notes);
    const unsigned char zeros[NOTES_FILE_SIZE] = {};
    content.Append(zeros, NOTES_FILE_SIZE - notes.Size());
    return content;
}

void WriteNotesFile(APL_EIDCard& card, const char* path, const CByteArray& content) {
    const unsigned char empty = 0;
    card.writeFile(path, CByteArray(&empty, 1), nullptr, "", 0);
    card.writeFile(path, content.GetBytes(1, NOTES_FILE_SIZE - 1), nullptr, "", 1);
    card.writeFile(path, content.GetBytes(0, 1), nullptr, "", 0);
}

}  // namespace

// The reload flag is set before the first byte goes to the card: after a failed write the next
// read takes the file from the card, which may no longer hold what the application layer kept.
bool QUARN_EIDCard::writePersonalNotes(const QUARN_ByteArray& out, QUARN_Notes notes) {
    const CByteArray notesBytes = sdk::CopyIn(out);
    const CByteArray content = sdk::WithSdkExceptions([&] { return NotesFileContent(notesBytes); });
    return QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        const char* path = NotesPath(notes);  // an unknown kind is refused before the PIN
        VerifyAuthPinAsked(card);
        m_personalNotesReload[notes] = true;
        WriteNotesFile(card, path, content);
        return true;
    });
}

bool QUARN_EIDCard::clearPersonalNotes(QUARN_Notes notes) { return writePersonalNotes(QUARN_ByteArray(), notes); }

const char* QUARN_EIDCard::readPersonalNotes(QUARN_Notes notes) {
    return QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        const char* path = NotesPath(notes);  // an unknown kind is refused before the PIN
        if (notes != QUARN_NOTES_PUBLIC)
            VerifyAuthPinAsked(card);
        bool& reload = m_personalNotesReload[notes];
        card.getFilePersoData(path)->getStatus(reload);
        const char* text = card.getPersonalNotes(path)->getPersonalNotes(reload);
        reload = false;
        return text;
    });
}

QUARN_Fingerprints::QUARN_Fingerprints(const QUARN_ByteArray& left, const QUARN_ByteArray& right)
    : m_left(left), m_right(right) {}
QUARN_Fingerprints::QUARN_Fingerprints(const QUARN_Fingerprints& other) = default;
QUARN_Fingerprints& QUARN_Fingerprints::operator=(const QUARN_Fingerprints& other) = default;
QUARN_Fingerprints::~QUARN_Fingerprints() = default;

QUARN_ByteArray QUARN_Fingerprints::getLeftFingerprint() const { return m_left; }
QUARN_ByteArray QUARN_Fingerprints::getRightFingerprint() const { return m_right; }
bool QUARN_Fingerprints::containsLeftFingerprint() const { return m_left.Size() > 0; }
bool QUARN_Fingerprints::containsRightFingerprint() const { return m_right.Size() > 0; }

QUARN_Fingerprints QUARN_EIDCard::getFingerprintInfo(const char* auth_pinCode) {
    MWLOG(LEV_DEBUG, MOD_SDK, "%s called with auth_pinCode?: %s", "Velna::QUARN_EIDCard::getFingerprintInfo",
          auth_pinCode != nullptr ? "yes" : "no");
    const sdk::tFingerprintImages images = QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        APL_Pin& pin = AuthPin(card);
        if (pin.getTriesLeft() == 0)
            throw CMWException(VELNA_ERR_PIN_BLOCKED, __FILE__, __LINE__);
        unsigned long triesLeft = 0;
        if (!pin.verifyPin(auth_pinCode != nullptr ? auth_pinCode : "", triesLeft, true, nullptr))
            throw CMWException(VELNA_ERR_PIN_BAD, __FILE__, __LINE__);

        CByteArray start;
        if (card.readFile(FINGERPRINT_FILE, start, 0UL, 4UL) < 4)
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        if (sdk::HoldsNoFingerprints(start))
            return sdk::tFingerprintImages();
        CByteArray file;
        card.readFile(FINGERPRINT_FILE, file, 0UL, 0UL);
        return sdk::SplitFingerprintFile(file);
    });
    return QUARN_Fingerprints(sdk::CopyOut(images.left), sdk::CopyOut(images.right));
}

}  // namespace Velna
