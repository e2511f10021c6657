// The card's PINs.
#include "eidlib/SdkInternal.h"

#include "applayer/card/Pins.h"

namespace Velna {

namespace {

// Bases of the two key ranges for PIN children: PIN number 2 is filed under 1002, PIN reference 2
// under 1102. The ranges stay apart as long as PIN numbers are below 100, since number 100 would
// give 1100, the key of reference 0.
const unsigned long PIN_BY_NUMBER_KEYS = 1000;
const unsigned long PIN_BY_REF_KEYS = 1100;

// These casts are unchecked, so m_impl must have been stored as exactly the type named here.
APL_Pins& Pins(void* impl) { return *static_cast<APL_Pins*>(impl); }
APL_Pin& Pin(void* impl) { return *static_cast<APL_Pin*>(impl); }

// The position is the PIN id that getLabelById is given; entry 0 serves ids outside 1 to 3. A new
// entry needs the upper bound in getLabelById raised as well.
const char* const PIN_LABELS[] = {"Unknown", "Authentication PIN", "Signature PIN", "Address PIN"};

}  // namespace

// The class constants live here too, for callers that take their address (or bind a reference).
const unsigned long QUARN_Pin::AUTH_PIN;
const unsigned long QUARN_Pin::SIGN_PIN;
const unsigned long QUARN_Pin::ADDR_PIN;
const unsigned long QUARN_Pin::UNLOCK_FLAG_SAME_PIN;
const unsigned long QUARN_Pin::UNLOCK_FLAG_NEW_PIN;
const unsigned long QUARN_Pin::UNLOCK_FLAG_PUK_MERGE;
const unsigned long QUARN_Pin::UNLOCK_FLAG_NEW_PIN_NO_ASKPIN;

// Casts to the real type first and then to its APL_XMLDoc base, so that the compiler can adjust
// the address before it is passed on as the export document.
QUARN_Pins::QUARN_Pins(const QUARN_SharedContext* context, void* impl)
    : QUARN_Crypto(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_Pins*>(impl))) {}
QUARN_Pins::~QUARN_Pins() = default;

unsigned long QUARN_Pins::count() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pins(m_impl).count(true); });
}

// The number is not checked here; it goes to the application layer as given. The key depends on
// the number alone, so a PIN also fetched by its reference is a second wrapper around the same
// card PIN, filed under a different key.
QUARN_Pin& QUARN_Pins::getPinByNumber(unsigned long ulIndex) {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Pin& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Pin>(
            *this, PIN_BY_NUMBER_KEYS + ulIndex, [&]() -> void* { return Pins(m_impl).getPinByNumber(ulIndex); });
    });
}

// The lambda returns void* explicitly because fixedChild takes the application-layer object
// untyped; it has to be an APL_Pin, which is what QUARN_Pin casts it back to.
QUARN_Pin& QUARN_Pins::getPinByPinRef(unsigned long pinRef) {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Pin& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Pin>(
            *this, PIN_BY_REF_KEYS + pinRef, [&]() -> void* { return Pins(m_impl).getPinByPinRef(pinRef); });
    });
}

QUARN_Pin::QUARN_Pin(const QUARN_SharedContext* context, void* impl)
    : QUARN_Crypto(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_Pin*>(impl))) {}
QUARN_Pin::~QUARN_Pin() = default;

// This and the getters below ask the application layer on each call; the wrapper keeps no copy of
// the values.
unsigned long QUARN_Pin::getIndex() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getIndex(); });
}
unsigned long QUARN_Pin::getType() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getType(); });
}
unsigned long QUARN_Pin::getId() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getId(); });
}
unsigned long QUARN_Pin::getPinRef() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getPinRef(); });
}
unsigned long QUARN_Pin::getFlags() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getFlags(); });
}
// The label comes from the application-layer PIN, not from the PIN_LABELS table that getLabelById
// uses, so the two texts need not agree.
const char* QUARN_Pin::getLabel() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getLabel(); });
}

// Translates the internal usage into the public enumeration by name, so the numeric values of the
// two may differ. An internal usage added later reads as QUARN_PIN_USG_UNKNOWN until it gets a
// case here.
QUARN_PinUsage QUARN_Pin::getUsageCode() {
    return QUARN_ObjectAccess::frame(*this, [&] {
        switch (Pin(m_impl).getUsageCode()) {
        case PIN_USG_AUTH:
            return QUARN_PIN_USG_AUTH;
        case PIN_USG_SIGN:
            return QUARN_PIN_USG_SIGN;
        case PIN_USG_GENERIC:
            return QUARN_PIN_USG_GENERIC;
        default:
            return QUARN_PIN_USG_UNKNOWN;
        }
    });
}

long QUARN_Pin::getTriesLeft() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getTriesLeft(); });
}

unsigned long QUARN_Pin::getTriesLeftPuk() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Pin(m_impl).getTriesLeftPuk(); });
}

// Needs no frame, as it reads only the constant table and neither card nor reader. Id 2 gives
// "Signature PIN"; 0 and 4 both give "Unknown". The strings last as long as the program, so the
// caller must not free them.
const char* QUARN_Pin::getLabelById(unsigned long id) { return id >= 1 && id <= 3 ? PIN_LABELS[id] : PIN_LABELS[0]; }

// Asks with the dialog on and an empty PIN. The remaining tries are dropped; a caller who needs
// them uses the other overload.
bool QUARN_Pin::verifyPin() {
    unsigned long remaining = 0;
    return verifyPin("", remaining, true, nullptr);
}

// A null PIN is turned into an empty string, so the application layer cannot tell the two apart.
// ulRemaining is passed by reference straight through, and this wrapper does not set it itself.
bool QUARN_Pin::verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg, void* wndGeometry) {
    return QUARN_ObjectAccess::frame(*this, [&] {
        return Pin(m_impl).verifyPin(csPin != nullptr ? csPin : "", ulRemaining, bShowDlg, wndGeometry);
    });
}

// Works like verifyPin without arguments: empty PINs, the dialog switched on, and the count of
// remaining tries discarded.
bool QUARN_Pin::changePin() {
    unsigned long remaining = 0;
    return changePin("", "", remaining, "", true, nullptr);
}

bool QUARN_Pin::changePin(const char* csPin1, const char* csPin2, unsigned long& ulRemaining, const char* PinName,
                          bool bShowDlg, void* wndGeometry) {
    // Both PINs get the same replacement of null by an empty string as in verifyPin, inside the
    // frame and just before the call.
    return QUARN_ObjectAccess::frame(*this, [&] {
        return Pin(m_impl).changePin(csPin1 != nullptr ? csPin1 : "", csPin2 != nullptr ? csPin2 : "", ulRemaining,
                                     PinName, bShowDlg, wndGeometry);
    });
}

// Has no dialog parameter: the PUK and the new PIN come from the caller, with null passed on as an
// empty string. The flags go through unchecked, so their meaning and their valid combinations are
// settled in the application layer.
bool QUARN_Pin::unlockPin(const char* pszPuk, const char* pszNewPin, unsigned long& triesLeft, unsigned long flags) {
    return QUARN_ObjectAccess::frame(*this, [&] {
        return Pin(m_impl).unlockPin(pszPuk != nullptr ? pszPuk : "", pszNewPin != nullptr ? pszNewPin : "", triesLeft,
                                     flags);
    });
}

}  // namespace Velna
