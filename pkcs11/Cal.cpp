// The card abstraction layer's start and end, the card status machine, token information, card
// events and the error mapping.
#include "pkcs11/Cal.h"

#include "pkcs11/P11Log.h"

#include "common/MWException.h"
#include "common/eidErrors.h"

#include <algorithm>
#include <cstring>

namespace jurn_p11 {

using namespace Velna;

namespace {

// A card-layer failure while asking for the status: counts as a card being there, but as no status.
const long TOKEN_ERROR = -2;

// Copies text into a blank-padded Cryptoki field without a terminating zero.
void PadField(unsigned char* field, size_t width, const std::string& text) {
    // Blanks first, then the text over them, cut at the field's width: "Torlanda eID" has 12
    // characters, so the 16-byte model field ends in four blanks.
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

}  // namespace

// The order matters: the old objects are blanked before cal_init_objects() adds those of the new
// card, or both cards' objects would stand in the slot together.
void cal_card_changed(CK_SLOT_ID id, long status) {
    tModule& module = Module();
    tSlot& slot = module.slots[id];
    for (tObject& object : slot.objects)
        object = tObject();
    for (tSession& session : module.sessions) {
        // The session keeps its place in the table but takes the card status as its state, which
        // is how it is marked as ended.
        if (session.inUse && session.slot == id)
            session.state = static_cast<int>(status);
    }
    if (status == CARD_INSERTED || status == CARD_OTHER) {
        // A failure here is logged and not returned. The slot then holds whatever objects were
        // added before it.
        CK_RV rv = cal_init_objects(id);
        if (rv != CKR_OK)
            p11_log("cal_update_token()", "E: cal_init_objects() returned %s", p11_rv_name(rv).c_str());
    }
}

bool cal_token_usable(long status) { return status != CARD_NOT_PRESENT && status != CARD_REMOVED; }

// Stricter than cal_token_usable(): TOKEN_ERROR and -1 pass there but not here, since neither
// tells that a card was really seen.
bool cal_token_listed(long status) {
    return status == CARD_INSERTED || status == CARD_STILL_PRESENT || status == CARD_OTHER;
}

// The reader is looked up by the slot's name at each call. The card layer root must exist, so this
// may run only between a successful cal_init() and cal_close().
CReader& cal_reader(const tSlot& slot) { return Module().root->layer.getReader(slot.name); }

CK_RV cal_map_error(const char* function, long error) {
    p11_log(function, "E: MiddlewareException thrown: 0x%0x", static_cast<unsigned int>(error));
    // The cast keeps the low 32 bits, so where long has 64 bits a code finds the same case whether
    // it came sign-extended or as an unsigned value.
    switch (static_cast<int32_t>(error)) {
    case VELNA_OK:
        return CKR_OK;
    case VELNA_ERR_PARAM_BAD:
    case VELNA_ERR_PARAM_RANGE:
    case VELNA_ERR_BAD_PATH:
    case VELNA_ERR_PIN_OPERATION:
    case VELNA_ERR_PIN_FORMAT:
    case VELNA_NEW_PINS_DIFFER:
    case VELNA_WRONG_PIN_FORMAT:
    case VELNA_WRONG_ASN1_FORMAT:
    case VELNA_FILE_NOT_OPENED:
    case VELNA_PERMISSION_DENIED:
    case VELNA_INVALID_PATH:
    case VELNA_TOO_MANY_OPENED_FILES:
    case VELNA_ERR_LOGGER_APPLEAVING:
    case VELNA_ERR_RELEASE_NEEDED:
        // This group gathers bad parameters, formats and file trouble, which say nothing about the
        // card's condition; the device error group below is for card, reader and PIN pad trouble.
        return CKR_FUNCTION_FAILED;
    case VELNA_ERR_ALGO_BAD:
        return CKR_MECHANISM_INVALID;
    case VELNA_ERR_CARD:
    case VELNA_ERR_NOT_SUPPORTED:
    case VELNA_ERR_BAD_P1P2:
    case VELNA_ERR_CMD_NOT_ALLOWED:
    case VELNA_ERR_FILE_NOT_FOUND:
    case VELNA_ERR_APPLET_VERSION_NOT_FOUND:
    case VELNA_ERR_CARD_COMM:
    case VELNA_ERR_NO_READER:
    case VELNA_ERR_PINPAD:
    case VELNA_ERR_CANT_CONNECT:
    case VELNA_ERR_LIMIT:
    case VELNA_ERR_CHECK:
    case VELNA_PINPAD_ERR:
        return CKR_DEVICE_ERROR;
    case VELNA_ERR_NOT_AUTHENTICATED:
        return CKR_USER_NOT_LOGGED_IN;
    case VELNA_ERR_PIN_BAD:
        return CKR_PIN_INCORRECT;
    case VELNA_ERR_PIN_BLOCKED:
        return CKR_PIN_LOCKED;
    case VELNA_ERR_NO_CARD:
        // A card that went away is no blocked PIN.
        return CKR_DEVICE_REMOVED;
    case VELNA_ERR_MEMORY:
        return CKR_HOST_MEMORY;
    case VELNA_ERR_PIN_CANCEL:
    case VELNA_ERR_TIMEOUT:
        // A timeout is reported like a cancel by the user, so a caller cannot tell them apart.
        return CKR_FUNCTION_CANCELED;
    case VELNA_ERR_CARDTYPE_UNKNOWN:
        return CKR_TOKEN_NOT_RECOGNIZED;
    default:
        return CKR_GENERAL_ERROR;
    }
}

// The table is emptied first, so a failed start leaves no slots. The root is built in a local
// pointer and put into the module once the readers are listed, so other code does not see a
// half-made one.
CK_RV cal_init() {
    tModule& module = Module();
    for (tSlot& slot : module.slots)
        slot = tSlot();
    module.slotCount = 0;
    try {
        auto root = std::make_shared<tCardLayerRoot>();
        root->readers = root->layer.ListReaders();
        // The states at the start are no events: only later changes are.
        if (root->readers.ReaderCount() > 0)
            root->readers.CardPresent(0);
        module.root = root;
    } catch (const CMWException& e) {
        module.root.reset();
        return cal_map_error("cal_init()", e.GetError());
    } catch (...) {
        module.root.reset();
        p11_log("cal_init()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
    // Must follow the assignment of the root, because the slots are filled from its reader
    // snapshot.
    CK_RV rv = cal_init_slots();
    if (rv != CKR_OK)
        p11_log("cal_init()", "E: p11_init_slots() returns %d", static_cast<int>(rv));
    return rv;
}

CK_RV cal_init_slots() {
    tModule& module = Module();
    try {
        // Readers beyond MAX_SLOTS get no slot. Slot i takes the name of reader i, so a slot ID is
        // also the index in the snapshot.
        CK_ULONG count = std::min<CK_ULONG>(module.root->readers.ReaderCount(), MAX_SLOTS);
        for (CK_ULONG i = 0; i < count; i++) {
            module.slots[i].login = LOGIN_NONE;
            module.slots[i].name = module.root->readers.ReaderName(i).substr(0, 127);
        }
        // Set after the loop: if a reader name raises an error, the count stays at the 0 that
        // cal_init() gave it and no half-filled slot is reachable.
        module.slotCount = count;
    } catch (const CMWException& e) {
        return cal_map_error("cal_init_slots()", e.GetError());
    }
    return CKR_OK;
}

// Logout comes first because it still needs the slot's reader and the card layer. Running
// operations are ended before the sessions that hold them are cleared, and the root goes last.
void cal_close() {
    tModule& module = Module();
    for (CK_SLOT_ID id = 0; id < module.slotCount; id++) {
        // The result is ignored, so a card that is already gone does not stop the shutdown.
        if (module.slots[id].login != LOGIN_NONE)
            cal_logout(id);
    }
    for (tSession& session : module.sessions)
        p11_end_operations(&session);
    module.sessions.clear();
    for (tSlot& slot : module.slots)
        slot = tSlot();
    module.slotCount = 0;
    if (module.root) {
        // A thread still waiting for a card event keeps the card layer until it returns.
        module.root->Close();
        module.root.reset();
    }
}

// Has three outcomes. An error returns TOKEN_ERROR and leaves objects and sessions as they were;
// an unchanged card returns early and keeps its handles; any other status goes through
// cal_card_changed(), which replaces the objects. Callers must therefore look up objects after
// this call, not before.
long cal_update_token(CK_SLOT_ID id) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_update_token()", "E: Invalid slot (%d)", static_cast<int>(id));
        return TOKEN_ERROR;
    }
    long status;
    try {
        CReader& reader = cal_reader(*slot);
        status = reader.Status(true);
        // The slot remembers the last reset count it acted on. With 0 stored and 1 in the reader,
        // the login ends and 1 is stored; the next call finds them equal and leaves a new login
        // alone.
        if (status == CARD_STILL_PRESENT && reader.CardResetCount() != slot->cardResets) {
            // Another program reset the card: the card layer connected it again and the sessions
            // carry on, but nothing the card had verified is left, so the login ends too.
            slot->cardResets = reader.CardResetCount();
            if (slot->login != LOGIN_NONE)
                p11_log("cal_update_token()", "W: the card was reset by another program: logged out");
            slot->login = LOGIN_NONE;
        }
    } catch (const CMWException& e) {
        // Called for its log line; the mapped code is dropped, because callers test the returned
        // value as a card status.
        cal_map_error("cal_update_token()", e.GetError());
        return TOKEN_ERROR;
    } catch (...) {
        p11_log("cal_update_token()", "E: unknown exception thrown");
        return TOKEN_ERROR;
    }
    if (status == CARD_STILL_PRESENT)
        return status;
    // Folds unknown values into -1. The slot then loses its objects and its sessions get -1 as
    // state, but no objects are loaded.
    if (status != CARD_INSERTED && status != CARD_NOT_PRESENT && status != CARD_REMOVED && status != CARD_OTHER)
        status = -1;
    slot->cardResets = 0;  // a card connected anew
    cal_card_changed(id, status);
    return status;
}

CK_RV cal_get_token_info(CK_SLOT_ID id, CK_TOKEN_INFO* info) {
    // Cleared first so that a caller that gets an error does not read old flags.
    info->flags = 0;
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_get_token_info()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    // A failed status query still counts as usable, so the reader calls below run and their own
    // error is what the caller gets.
    if (!cal_token_usable(cal_update_token(id)))
        return CKR_TOKEN_NOT_PRESENT;
    try {
        CReader& reader = cal_reader(*slot);
        std::string label = reader.GetCardLabel();
        std::string serial = reader.GetSerialNr();
        // The field holds 16 characters and the end of the number is kept: from 20 characters the
        // first four are dropped.
        if (serial.size() > 16)
            serial = serial.substr(serial.size() - 16);
        PadField(info->label, sizeof(info->label), label);
        PadField(info->manufacturerID, sizeof(info->manufacturerID), "Governo de Torlanda");
        PadField(info->model, sizeof(info->model), "Torlanda eID");
        PadField(info->serialNumber, sizeof(info->serialNumber), serial);
    } catch (const CMWException& e) {
        return cal_map_error("cal_get_token_info()", e.GetError());
    } catch (...) {
        p11_log("cal_get_token_info()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
    // CKF_PROTECTED_AUTHENTICATION_PATH tells applications that the user can log in without the
    // program passing a PIN, so they may call C_Login with a null PIN.
    info->flags = CKF_TOKEN_INITIALIZED | CKF_PROTECTED_AUTHENTICATION_PATH | CKF_USER_PIN_INITIALIZED;
    info->ulMaxSessionCount = 1000;
    info->ulSessionCount = slot->sessionCount;
    info->ulMaxRwSessionCount = 1000;
    info->ulRwSessionCount = 0;
    info->ulMaxPinLen = TOKEN_MAX_PIN_LEN;
    info->ulMinPinLen = TOKEN_MIN_PIN_LEN;
    // The card's memory is not measured; this constant is Cryptoki's way to say so, where a 0
    // would read as a full token.
    info->ulTotalPublicMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulFreePublicMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulTotalPrivateMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulFreePrivateMemory = CK_UNAVAILABLE_INFORMATION;
    info->hardwareVersion = {1, 0};
    info->firmwareVersion = {1, 0};
    // Copies 14 digits and the terminating zero. By the standard the time has a meaning only with
    // CKF_CLOCK_ON_TOKEN, which the flags above leave out.
    std::memcpy(info->utcTime, "20080101000000", 15);
    return CKR_OK;
}

}  // namespace jurn_p11
