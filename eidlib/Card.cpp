// The card objects: raw commands and files, signatures, PINs, certificates and the root CA key.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkInternal.h"

#include "applayer/identity/CardDocuments.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/card/EIDCard.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/card/Pins.h"

namespace Velna {

namespace {

// Slots under which a card wrapper finds its child objects again. The getters of QUARN_SmartCard
// and QUARN_EIDCard work on one and the same object and so share this numbering: a new child needs
// a value that neither class uses yet.
const unsigned long ID_KEY = 1;
const unsigned long SOD_KEY = 2;
const unsigned long PINS_KEY = 3;
const unsigned long CERTIFICATES_KEY = 4;
const unsigned long VERSION_INFO_KEY = 5;
const unsigned long ROOT_CA_KEY_KEY = 10;

const unsigned long SHA256_LENGTH = 32;

// A void pointer carries no type, so the pointer stored in m_impl must have been an APL_EIDCard*
// when it was converted. A pointer to one of its bases could have another address and would be
// misread here.
APL_EIDCard& Card(void* impl) { return *static_cast<APL_EIDCard*>(impl); }

// Stands for "the caller gave no PIN", so that a plain index can be carried into the call frame
// instead of the caller's object.
const unsigned long NO_PIN = 0xFFFFFFFF;

// The caller's PIN by its index, asked before the call frame (through its own checked call).
unsigned long PinIndex(QUARN_Pin* pin) { return pin != nullptr ? pin->getIndex() : NO_PIN; }

// The card's own PIN object with that index, or null.
APL_Pin* CardPin(APL_EIDCard& card, unsigned long index) {
    // Only the index comes from the caller: the PIN object is looked up on the card that the call
    // works on. Without an index the PIN list is not fetched at all and the card call receives
    // null.
    return index != NO_PIN ? card.getPins()->getPinByNumber(index) : nullptr;
}

}  // namespace

QUARN_Card::QUARN_Card(const QUARN_SharedContext* context, void* impl) : QUARN_Object(context, impl) {}
QUARN_Card::~QUARN_Card() = default;

// The two card types are mapped by name, so the two enumerations need not share their numbers. Any
// further type of the application layer reads as unknown until it gets a case here.
QUARN_CardType QUARN_Card::getType() {
    return QUARN_ObjectAccess::frame(*this, [&] {
        switch (Card(m_impl).getType()) {
        case APL_CARDTYPE_VOB:
            return QUARN_CARDTYPE_VOB;
        case APL_CARDTYPE_KAL:
            return QUARN_CARDTYPE_KAL;
        default:
            return QUARN_CARDTYPE_UNKNOWN;
        }
    });
}

// The order is the same in the other calls that take and return bytes: copy the input, run the
// card call inside the frame, and build the caller's array from the result once the frame has been
// left. The returned array owns its bytes and does not depend on the card.
QUARN_ByteArray QUARN_Card::sendAPDU(const QUARN_ByteArray& cmd) {
    const CByteArray command = sdk::CopyIn(cmd);
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] { return Card(m_impl).sendAPDU(command); }));
}

// Expects a finished hash and computes none itself: 32 bytes go on to the card, while a 20-byte
// hash or a whole message of another length raises the parameter error.
QUARN_ByteArray QUARN_Card::Sign(const QUARN_ByteArray& data, bool signatureKey) {
    const CByteArray hash = sdk::CopyIn(data);
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] {
        // The card is told the data is a SHA-256 hash: anything else would be signed as one (or
        // refused by the card only after the PIN), so it is the caller's error, raised before
        // anything is asked (and after the object's own check, as every call's).
        if (hash.Size() != SHA256_LENGTH)
            throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
        return Card(m_impl).Sign(hash, signatureKey, true);
    }));
}

// Takes the 32-byte hash, not the message to be hashed: it forwards to Sign, whose length check
// applies here too.
QUARN_ByteArray QUARN_Card::SignSHA256(const QUARN_ByteArray& data, bool signatureKey) {
    return Sign(data, signatureKey);
}

QUARN_ByteArray QUARN_Card::readFile(const char* fileID, unsigned long ulOffset, unsigned long ulMaxLength) {
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] {
        // Filled by the card call and returned by value, so the bytes outlive the frame.
        CByteArray bytes;
        Card(m_impl).readFile(fileID, bytes, ulOffset, ulMaxLength);
        return bytes;
    }));
}

bool QUARN_Card::writeFile(const char* fileID, const QUARN_ByteArray& out, unsigned long ulOffset) {
    const CByteArray bytes = sdk::CopyIn(out);
    return QUARN_ObjectAccess::frame(*this, [&] { return Card(m_impl).writeFile(fileID, bytes, ulOffset); });
}

QUARN_SmartCard::QUARN_SmartCard(const QUARN_SharedContext* context, void* impl) : QUARN_Card(context, impl) {}
QUARN_SmartCard::~QUARN_SmartCard() = default;

// The PIN's index is read before the frame and turned back into a PIN object inside it. A null pin
// is allowed and reaches the card as null; csPinCode is handed on as it came.
QUARN_ByteArray QUARN_SmartCard::sendAPDU(const QUARN_ByteArray& cmd, QUARN_Pin* pin, const char* csPinCode) {
    const CByteArray command = sdk::CopyIn(cmd);
    const unsigned long pinIndex = PinIndex(pin);
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        return card.sendAPDU(command, CardPin(card, pinIndex), csPinCode);
    }));
}

// Returns the number of bytes read and puts the bytes themselves into the caller's array,
// replacing what it held.
long QUARN_SmartCard::readFile(const char* fileID, QUARN_ByteArray& in, QUARN_Pin* pin, const char* csPinCode) {
    const unsigned long pinIndex = PinIndex(pin);
    // The result is first collected in a local, so an exception from the card leaves the caller's
    // array as it was.
    const CByteArray bytes = QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        CByteArray read;
        card.readFile(fileID, read, CardPin(card, pinIndex), csPinCode);
        return read;
    });
    in = sdk::CopyOut(bytes);
    // The count is that of the bytes read, so an empty result gives 0; failures arrive as
    // exceptions and not as a negative count.
    return static_cast<long>(bytes.Size());
}

// Both the data and the PIN index are taken from the caller's objects before the frame starts;
// inside it only local values and the card are used.
bool QUARN_SmartCard::writeFile(const char* fileID, const QUARN_ByteArray& oData, QUARN_Pin* pin, const char* csPinCode,
                                unsigned long ulOffset) {
    const CByteArray bytes = sdk::CopyIn(oData);
    const unsigned long pinIndex = PinIndex(pin);
    return QUARN_ObjectAccess::frame(*this, [&] {
        APL_EIDCard& card = Card(m_impl);
        return card.writeFile(fileID, bytes, CardPin(card, pinIndex), csPinCode, ulOffset);
    });
}

unsigned long QUARN_SmartCard::pinCount() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Card(m_impl).pinCount(); });
}

QUARN_Pins& QUARN_SmartCard::getPins() {
    // The explicit return type matters: without it the lambda would return by value and the
    // wrapper would be copied instead of referred to.
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Pins& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Pins>(*this, PINS_KEY,
                                                          [&]() -> void* { return Card(m_impl).getPins(); });
    });
}

unsigned long QUARN_SmartCard::certificateCount() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Card(m_impl).certificateCount(); });
}

QUARN_Certificates& QUARN_SmartCard::getCertificates() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificates& {
        // The pointer passes through void*, so its type here must be the one that the child casts
        // back to, APL_Certifs* for the certificate store.
        return QUARN_ObjectAccess::fixedChild<QUARN_Certificates>(
            *this, CERTIFICATES_KEY, [&]() -> void* { return Card(m_impl).getCertificates(); });
    });
}

void QUARN_SmartCard::selectApplication(const QUARN_ByteArray& applicationId) {
    const CByteArray aid = sdk::CopyIn(applicationId);
    QUARN_ObjectAccess::frame(*this, [&] { Card(m_impl).selectApplication(aid); });
}

QUARN_MemoryCard::QUARN_MemoryCard(const QUARN_SharedContext* context, void* impl) : QUARN_Card(context, impl) {}
QUARN_MemoryCard::~QUARN_MemoryCard() = default;

QUARN_EIDCard::QUARN_EIDCard(const QUARN_SharedContext* context, void* impl)
    : QUARN_SmartCard(context, impl), m_personalNotesReload{false, false, false} {}

QUARN_EIDCard::~QUARN_EIDCard() = default;

QUARN_EId& QUARN_EIDCard::getID() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_EId& {
        return QUARN_ObjectAccess::fixedChild<QUARN_EId>(*this, ID_KEY,
                                                         [&]() -> void* { return Card(m_impl).getID(); });
    });
}

QUARN_Sod& QUARN_EIDCard::getSod() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Sod& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Sod>(*this, SOD_KEY,
                                                         [&]() -> void* { return Card(m_impl).getSod(); });
    });
}

// The version information is backed by the card's getDocInfo object, under its own slot.
QUARN_CardVersionInfo& QUARN_EIDCard::getVersionInfo() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_CardVersionInfo& {
        return QUARN_ObjectAccess::fixedChild<QUARN_CardVersionInfo>(
            *this, VERSION_INFO_KEY, [&]() -> void* { return Card(m_impl).getDocInfo(); });
    });
}

// Goes through the store's wrapper, so the certificate object is kept by the store and not by the
// card: asking the store for the same type uses the same slot. A type other than the four below
// throws QUARN_ExBadUsage.
QUARN_Certificate& QUARN_EIDCard::getCert(QUARN_CertifType type) { return getCertificates().getCert(type); }
QUARN_Certificate& QUARN_EIDCard::getRootCert() { return getCert(QUARN_CERTIF_TYPE_ROOT); }
QUARN_Certificate& QUARN_EIDCard::getCACert() { return getCert(QUARN_CERTIF_TYPE_CA); }
QUARN_Certificate& QUARN_EIDCard::getAuthenticationCert() { return getCert(QUARN_CERTIF_TYPE_AUTHENTICATION); }
QUARN_Certificate& QUARN_EIDCard::getSignatureCert() { return getCert(QUARN_CERTIF_TYPE_SIGNATURE); }

// The key is a child of the card itself, in slot 10, and is reached without going through the
// certificate store.
QUARN_PublicKey& QUARN_EIDCard::getRootCAPubKey() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_PublicKey& {
        return QUARN_ObjectAccess::fixedChild<QUARN_PublicKey>(
            *this, ROOT_CA_KEY_KEY, [&]() -> void* { return Card(m_impl).getRootCAPubKey(); });
    });
}

// The setting is passed to the card object and not remembered in this wrapper.
void QUARN_EIDCard::doSODCheck(bool check) {
    QUARN_ObjectAccess::frame(*this, [&] { Card(m_impl).doSODCheck(check); });
}

}  // namespace Velna
