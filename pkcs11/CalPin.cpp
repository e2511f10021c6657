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

// The card would keep the PIN verified after a logout, for this process and any other: resetting it
// ends that, so that nothing signs or reads in the user's name without a new login. The same card is
// connected again at once, so that the slot's sessions and objects carry on.
CK_RV cal_logout(CK_SLOT_ID id) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_logout()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    try {
        if (cal_update_token(id) != CARD_STILL_PRESENT)
            return CKR_OK;  // the card went: its security state went with it
        CReader& reader = cal_reader(*slot);
        std::string serial = reader.GetSerialNr();
        reader.Disconnect(DISCONNECT_RESET_CARD);
        long status = reader.Status(true);
        // The same card again, or a reset that did not happen: the slot carries on as it was.
        if (status == CARD_STILL_PRESENT)
            p11_log("cal_logout()", "W: the card could not be reset");
        if (status == CARD_STILL_PRESENT || (status == CARD_INSERTED && reader.GetSerialNr() == serial))
            return CKR_OK;
        // Not the same card any more (or none): the slot follows the card.
        cal_card_changed(id, status == CARD_INSERTED ? static_cast<long>(CARD_OTHER) : status);
    } catch (const CMWException& e) {
        return cal_map_error("cal_logout()", e.GetError());
    } catch (...) {
        p11_log("cal_logout()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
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
