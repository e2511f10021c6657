// The national card's PIN operations: tries left, unblocking with the PUK of each chip version, the
// PIN dialogs, and the card's activation.
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "cardlayer/StatusWords.h"
#include "cardlayer/PinWipe.h"
#include "common/MWException.h"
#include "common/Util.h"

namespace Velna {

namespace {

const unsigned long AUTH_PIN_ID = 1;
const unsigned long SIGN_PIN_ID = 2;
const unsigned long AUTH_PIN_REF = 0x81;
const unsigned long SIGN_PIN_REF = 0x82;
const unsigned long ACTIVATION_CODE_REF = 0x85;

const unsigned long PIN_TRIES = 3;
const unsigned long PUK_TRIES = 5;

// The activation file: 4 bytes of activation data, then 00 01.
const char* const ACTIVATION_FILE = "3F000003";
const unsigned long ACTIVATION_DATA_LEN = 4;
// Sent after an activation to use up the activation code's tries.
const char* const DUMMY_ACTIVATION_CODE = "5274";
// The card's own counter ends the blocking loop; this only guards against a card that never lowers it.
const int MAX_BLOCKING_ATTEMPTS = 16;

tPin BuiltInPin(const char* csLabel, unsigned long ulID, unsigned long ulPinRef) {
    tPin pin;
    pin.bValid = true;
    pin.csLabel = csLabel;
    pin.ulID = ulID;
    pin.ulMinLen = 4;
    pin.ulStoredLen = 8;
    pin.ulMaxLen = 8;
    pin.ulPinRef = ulPinRef;
    pin.ucPadChar = 0xFF;
    pin.encoding = PIN_ENCODING_ASCII;
    return pin;
}

// The PUKs as chip version 1 verifies them on their own.
const tPin AUTH_PUK = BuiltInPin("Auth PUK", 8, 0x83);
const tPin SIGN_PUK = BuiltInPin("Signature PUK", 9, 0x84);

const char* const ACTIVATION_CODE_LABEL = "Card Activation Code";
const unsigned long ACTIVATION_CODE_ID = 7;

// A wide PIN buffer that is wiped when it goes.
class CWidePinBuffer {
public:
    static const uint32_t LENGTH = 17;
    CWidePinBuffer() { Wipe(); }
    ~CWidePinBuffer() { Wipe(); }
    CWidePinBuffer(const CWidePinBuffer&) = delete;
    CWidePinBuffer& operator=(const CWidePinBuffer&) = delete;
    wchar_t* Get() { return m_buf; }
    std::string Narrow() const {
        m_buf[LENGTH - 1] = 0;
        std::wstring wsPin(m_buf);
        std::string csPin = utilStringNarrow(wsPin);
        WipeMemory(wsPin.data(), wsPin.size() * sizeof(wchar_t));
        return csPin;
    }

private:
    void Wipe() { WipeMemory(m_buf, sizeof m_buf); }
    mutable wchar_t m_buf[LENGTH];
};

}  // namespace

unsigned long CQuarnCard::QueryPinStatus(unsigned long ulPinRef) {
    // VERIFY without PIN data: the card answers with the state of the reference.
    CByteArray oResp = SendAPDU(0x20, 0x00, static_cast<unsigned char>(ulPinRef), 0UL);
    return getSW12(oResp);
}

unsigned long CQuarnCard::TriesLeftFromStatus(unsigned long ulSW12, unsigned long ulVerified) {
    if (ulSW12 == SW_OK)
        return ulVerified;  // verified in this session
    unsigned long ulTries = 0;
    if (TriesLeftOf(ulSW12, ulTries))
        return ulTries;
    // Any other answer tells nothing about the tries: it is an error, not a count.
    throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
}

unsigned long CQuarnCard::PinStatus(const tPin& Pin) {
    try {
        unsigned long ulSW12 = QueryPinStatus(Pin.ulPinRef);
        CardLayerLog(CL_DEBUG, "PinStatus APDU returned: %lx", ulSW12);
        return TriesLeftFromStatus(ulSW12, PIN_TRIES);
    } catch (const CMWException&) {
        CardLayerLog(CL_ERROR, "Error in PinStatus");
        throw;
    }
}

unsigned long CQuarnCard::getActivateTriesLeft() {
    try {
        unsigned long ulSW12 = QueryPinStatus(ACTIVATION_CODE_REF);
        CardLayerLog(CL_DEBUG, "Activation PinStatus APDU returned: %lx", ulSW12);
        return TriesLeftFromStatus(ulSW12, PIN_TRIES);
    } catch (const CMWException&) {
        CardLayerLog(CL_ERROR, "Error in Activation PinStatus");
        throw;
    }
}

unsigned long CQuarnCard::getTriesLeftPuk(const tPin& Pin) {
    try {
        // The PUK of a PIN follows it: 3 references up on chip version 0, 2 on chip version 1.
        unsigned long ulPukRef = Pin.ulPinRef + (m_ulChipVersion == 1 ? 2 : 3);
        unsigned long ulSW12 = QueryPinStatus(ulPukRef);
        CardLayerLog(CL_DEBUG, "QuarnCard::GetTriesLeftPuk APDU returned: %lx", ulSW12);
        return TriesLeftFromStatus(ulSW12, PUK_TRIES);
    } catch (const CMWException&) {
        CardLayerLog(CL_ERROR, "Error in QuarnCard::GetTriesLeftPuk");
        throw;
    }
}

bool CQuarnCard::unlockPIN(const tPin& pin, const tPin* /*puk*/, const char* pszPuk, const char* pszNewPin,
                           unsigned long& triesLeft, unsigned long unblockFlags) {
    std::string csPuk = pszPuk != nullptr ? pszPuk : "";
    std::string csNewPin = pszNewPin != nullptr ? pszNewPin : "";
    CWipeOnExit<std::string> oWipePuk(csPuk), oWipeNewPin(csNewPin);
    CardLayerLog(CL_DEBUG, "QuarnCard::unlockPIN called with PIN ulID=%u PUK length=%d unblockFlags=%lu", pin.ulID,
                 static_cast<int>(csPuk.size()), unblockFlags);
    try {
        if (pin.ulID != AUTH_PIN_ID && pin.ulID != SIGN_PIN_ID)
            throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);

        // A whole PUK from the caller goes to the card as it is; otherwise it is asked.
        tPinOperation operation = csPuk.size() != 8 || (unblockFlags & UNLOCK_FLAG_PUK_MERGE) != 0 ||
                                          unblockFlags == UNLOCK_FLAG_NEW_PIN_NO_ASKPIN
                                      ? PIN_OP_UNBLOCK
                                      : PIN_OP_UNBLOCK_NO_PUK;
        bool bResult = false;
        if (m_ulChipVersion == 0) {
            bResult = PinCmd(operation, pin, csPuk, csNewPin, triesLeft, nullptr, true, nullptr, unblockFlags);
        } else {
            // Chip version 1 verifies the PUK on its own, then resets the PIN with the new PIN only.
            const tPin& puk = pin.ulID == AUTH_PIN_ID ? AUTH_PUK : SIGN_PUK;
            bool bPukVerified = PinCmd(PIN_OP_VERIFY, puk, csPuk, "", triesLeft, nullptr, true, nullptr, 0);
            ForgetKeptPin(puk.ulID);  // a PUK has no use for single sign-on
            bResult = bPukVerified && ResetAfterPuk(operation, pin, csNewPin, unblockFlags);
        }
        if (bResult && triesLeft == PIN_TRIES)
            triesLeft = PUK_TRIES;
        return bResult;
    } catch (const CMWException& e) {
        CardLayerLog(CL_ERROR, "Error in unlockPIN: Specific error code: %08x",
                     static_cast<unsigned int>(e.GetError()));
        throw;
    }
}

bool CQuarnCard::ResetAfterPuk(tPinOperation operation, const tPin& pin, std::string& csNewPin,
                               unsigned long unblockFlags) {
    if ((unblockFlags & UNLOCK_FLAG_NEW_PIN) == 0)
        return ResetRetryCounter(pin);
    // The reset carries the new PIN alone, so a new PIN to be chosen is asked here: the PKI card's
    // own dialog would leave it out. (A PIN pad takes it on its keypad.)
    if (csNewPin.empty() && m_poPinpad == nullptr) {
        std::string csUnused;
        CWipeOnExit<std::string> oWipeUnused(csUnused);
        AskPinDialog(PIN_OP_UNBLOCK_NO_PUK, pin, csUnused, csNewPin, nullptr, nullptr);
    }
    unsigned long ulResetTries = 0;
    return PinCmd(operation, pin, csNewPin, "", ulResetTries, nullptr, true, nullptr,
                  unblockFlags | UNLOCK_FLAG_PUK_VERIFIED);
}

void CQuarnCard::ForgetKeptPin(unsigned long ulID) {
    std::lock_guard<std::mutex> lock(m_poContext->m_oKeptPinsLock);
    auto kept = m_verifiedPINs.find(ulID);
    if (kept == m_verifiedPINs.end())
        return;
    WipeSecret(kept->second);
    m_verifiedPINs.erase(kept);
}

bool CQuarnCard::ResetRetryCounter(const tPin& pin) {
    // RESET RETRY COUNTER after the PUK was verified, keeping the PIN: the command has no data.
    const unsigned char cmd[] = {m_ucCLA, 0x2C, 0x03, static_cast<unsigned char>(pin.ulPinRef)};
    getSW12(SendAPDU(CByteArray(cmd, sizeof(cmd))), SW_OK);
    return true;
}

bool CQuarnCard::PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                        unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                        unsigned long unblockFlags) {
    // The PINs live in the applet: no directory is selected first, and they are always ASCII.
    tPin pin = Pin;
    pin.csPath.clear();
    pin.encoding = PIN_ENCODING_ASCII;
    CardLayerLog(CL_DEBUG, "CQuarnCard::PinCmd called with operation=%d", static_cast<int>(operation));
    return CPkiCard::PinCmd(operation, pin, csPin1, csPin2, ulRemaining, pKey, bShowDlg, wndGeometry, unblockFlags);
}

void CQuarnCard::AskPinDialog(tPinOperation operation, const tPin& Pin, std::string& csPin1, std::string& csPin2,
                              const tPrivKey* pKey, void* wndGeometry) {
    DlgPinOperation dlgOperation = DialogOperation(operation);
    DlgPinUsage usage = PinUsage2Dlg(Pin, pKey);
    DlgPinInfo pinInfo = {static_cast<uint32_t>(Pin.ulMinLen), static_cast<uint32_t>(Pin.ulMaxLen), PIN_FLAG_DIGITS};
    std::wstring wsLabel = utilStringWiden(Pin.csLabel);

    CWidePinBuffer oPin1, oPin2;
    CPinDialogs& dialogs = CPinDialogs::Current();
    DlgRet ret;
    if (operation == PIN_OP_VERIFY)
        ret = dialogs.AskPin(dlgOperation, usage, wsLabel.c_str(), pinInfo, oPin1.Get(), CWidePinBuffer::LENGTH,
                             wndGeometry);
    else
        ret = dialogs.AskPins(dlgOperation, usage, wsLabel.c_str(), pinInfo, oPin1.Get(), CWidePinBuffer::LENGTH,
                              pinInfo, oPin2.Get(), CWidePinBuffer::LENGTH, wndGeometry);

    switch (ret) {
    case DLG_OK:
        csPin1 = oPin1.Narrow();
        if (operation != PIN_OP_VERIFY)
            csPin2 = oPin2.Narrow();
        return;
    case DLG_CANCEL:
        throw CMWException(VELNA_ERR_PIN_CANCEL, __FILE__, __LINE__);
    case DLG_BAD_PARAM:
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    default:
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    }
}

DlgPinUsage CQuarnCard::PinUsage2Dlg(const tPin& Pin, const tPrivKey* /*pKey*/) {
    if (Pin.ulID == AUTH_PIN_ID || Pin.ulPinRef == AUTH_PIN_REF)
        return DLG_PIN_AUTH;
    if (Pin.ulID == SIGN_PIN_ID || Pin.ulPinRef == SIGN_PIN_REF)
        return DLG_PIN_SIGN;
    return DLG_PIN_OTHER;
}

bool CQuarnCard::Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN) {
    if (m_cardType > CARD_KAL)
        throw CMWException(VELNA_ERR_CARDTYPE_UNKNOWN, __FILE__, __LINE__);
    tPin activationCode = BuiltInPin(ACTIVATION_CODE_LABEL, ACTIVATION_CODE_ID, ACTIVATION_CODE_REF);

    unsigned long ulRemaining = 0;
    std::string csCode = pinCode != nullptr ? pinCode : "";
    CWipeOnExit<std::string> oWipeCode(csCode);
    bool bVerified = PinCmd(PIN_OP_VERIFY, activationCode, csCode, "", ulRemaining, nullptr, true, nullptr, 0);
    ForgetKeptPin(ACTIVATION_CODE_ID);  // the code serves this activation only
    if (!bVerified)
        throw CMWException(ulRemaining > 0 ? COMPAT_ERR_PIN_CODE_INCORRECT : COMPAT_ERR_PIN_CODE_BLOCKED, __FILE__,
                           __LINE__);

    if (BCDDate.Size() != ACTIVATION_DATA_LEN)
        return false;
    CByteArray oTrace(BCDDate);
    oTrace.Append(0x00);
    oTrace.Append(0x01);
    WriteFile(ACTIVATION_FILE, 0, oTrace);

    if (blockActivationPIN)
        BlockActivationCode(activationCode);
    return true;
}

void CQuarnCard::BlockActivationCode(const tPin& activationCode) {
    // Each wrong code lowers the card's counter until the code is blocked. A dummy that happens to
    // be the card's code is accepted (and resets the counter): the next dummy differs from it, and
    // the accepted one is not kept for single sign-on.
    std::string csDummy = DUMMY_ACTIVATION_CODE;
    CWipeOnExit<std::string> oWipeDummy(csDummy);
    unsigned long ulRemaining = PIN_TRIES;
    for (int attempt = 0; attempt < MAX_BLOCKING_ATTEMPTS && ulRemaining > 0; attempt++) {
        if (PinCmd(PIN_OP_VERIFY, activationCode, csDummy, "", ulRemaining, nullptr, true, nullptr, 0)) {
            ForgetKeptPin(activationCode.ulID);
            char& last = csDummy[csDummy.size() - 1];
            last = last == '9' ? '0' : static_cast<char>(last + 1);
        }
    }
}

}  // namespace Velna
