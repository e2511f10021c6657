// The card abstraction layer's sessions and PINs: connection counting, login (with the card layer's
// PIN dialogs or the reader's PIN pad when no PIN is given), logout and PIN change.
#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include "cardlayer/PinWipe.h"
#include "common/MWException.h"

#include <cstring>

namespace jurn_p11 {

using namespace Velna;

namespace {

// A PIN of a Cryptoki call: the given bytes, cut at the first zero byte.
std::string PinText(const unsigned char* pin, CK_ULONG length) {
    if (pin == nullptr)
        return std::string();
    const void* zero = std::memchr(pin, 0, length);
    size_t used = zero != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - pin) : length;
    return std::string(reinterpret_cast<const char*>(pin), used);
}

// A PIN the caller gave, before it goes to the card: its length within the card's bounds for that
// PIN (else those the token announces) and digits only. An empty text is asked for by the card layer.
CK_RV PinFormat(const std::string& text, const tPin& pin) {
    if (text.empty())
        return CKR_OK;
    const size_t minLength = pin.ulMinLen != 0 ? pin.ulMinLen : TOKEN_MIN_PIN_LEN;
    const size_t maxLength = pin.ulMaxLen != 0 ? pin.ulMaxLen : TOKEN_MAX_PIN_LEN;
    if (text.size() < minLength || text.size() > maxLength)
        return CKR_PIN_LEN_RANGE;
    for (char c : text) {
        if (c < '0' || c > '9')
            return CKR_PIN_INVALID;
    }
    return CKR_OK;
}

CK_RV PinResult(bool ok, unsigned long triesLeft) {
    if (ok)
        return CKR_OK;
    return triesLeft == 0 ? CKR_PIN_LOCKED : CKR_PIN_INCORRECT;
}

// The longest PIN a login takes from the caller; a longer one is asked for by the card layer.
const CK_ULONG LOGIN_PIN_BUFFER = 20;

}  // namespace

void cal_connect(CK_SLOT_ID id) {
    tSlot* slot = p11_get_slot(id);
    if (slot != nullptr)
        slot->connectCount++;
}

CK_RV cal_disconnect(CK_SLOT_ID id) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_disconnect()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    if (slot->connectCount > 0)
        slot->connectCount--;
    if (slot->connectCount > 0)
        return CKR_OK;
    try {
        cal_reader(*slot).Disconnect(DISCONNECT_LEAVE_CARD);
    } catch (const CMWException& e) {
        return cal_map_error("cal_disconnect()", e.GetError());
    } catch (...) {
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

CK_RV cal_logon(CK_SLOT_ID id, CK_ULONG pinLength, const unsigned char* pin) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_logon()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    std::string text = pinLength < LOGIN_PIN_BUFFER ? PinText(pin, pinLength) : std::string();
    CWipeOnExit<std::string> wipe(text);
    try {
        CReader& reader = cal_reader(*slot);
        tPin authPin = reader.GetPin(0);
        CK_RV format = PinFormat(text, authPin);
        if (format != CKR_OK)
            return format;
        unsigned long triesLeft = 0;
        bool ok = reader.PinCmd(PIN_OP_VERIFY, authPin, text, "", triesLeft, true, nullptr, 0);
        return PinResult(ok, triesLeft);
    } catch (const CMWException& e) {
        return cal_map_error("cal_logon()", e.GetError());
    } catch (...) {
        p11_log("cal_logon()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
}

// The login is the module's own: the card layer asks for the key's PIN at every signature, so a
// logout sends nothing to the card. Resetting it would end every other process's sessions on it.
CK_RV cal_logout(CK_SLOT_ID id) {
    if (p11_get_slot(id) == nullptr) {
        p11_log("cal_logout()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    return CKR_OK;
}

CK_RV cal_change_pin(CK_SLOT_ID id, const unsigned char* oldPin, CK_ULONG oldLength, const unsigned char* newPin,
                     CK_ULONG newLength) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_change_pin()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    std::string oldText = PinText(oldPin, oldLength);
    CWipeOnExit<std::string> wipeOld(oldText);
    std::string newText = PinText(newPin, newLength);
    CWipeOnExit<std::string> wipeNew(newText);
    try {
        CReader& reader = cal_reader(*slot);
        tPin authPin = reader.GetPin(0);
        CK_RV format = PinFormat(oldText, authPin);
        if (format == CKR_OK)
            format = PinFormat(newText, authPin);
        if (format != CKR_OK)
            return format;
        unsigned long triesLeft = 0;
        bool ok = reader.PinCmd(PIN_OP_CHANGE, authPin, oldText, newText, triesLeft, true, nullptr, 0);
        return PinResult(ok, triesLeft);
    } catch (const CMWException& e) {
        return cal_map_error("cal_change_pin()", e.GetError());
    } catch (...) {
        p11_log("cal_change_pin()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
}

}  // namespace jurn_p11
