/*
 * Drives a PKI card with ISO 7816 commands: selecting applications and files, reading and writing
 * files, drawing random bytes and running PIN operations. File selection records its path in
 * m_csCurrentFile, from which RestoreAfterRecovery selects the file again. An m_ulAppletState of 1
 * means that selects are preceded by SelectApplet. A PIN operation runs through PinCmdMode,
 * PinValues, MakePinCmd, SendPinCmd and PinAccepted, and PinCmd repeats all but the first of these
 * while the user retries. Work that needs several commands in a row holds a CTransactionGuard.
 */
#include "cardlayer/PkiCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "cardlayer/PinWipe.h"
#include "cardlayer/PinpadGeneric.h"
#include "cardlayer/StatusWords.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <algorithm>

namespace Velna {

namespace {

// The most one WriteUncachedFile call accepts; each chunk is limited to 255 bytes, the largest
// data length a one-byte Lc can express.
const unsigned long MAX_WRITE_LEN = 1000;
const unsigned long WRITE_CHUNK_LEN = 255;
const unsigned char GET_CHALLENGE_CLA = 0x80;
const unsigned long CHALLENGE_LEN = 8;

// Reported as the tries left after a success, whose status word carries no count.
const unsigned long TRIES_AFTER_SUCCESS = 3;
// The data of a PIN command (one short APDU) and so the largest PIN block.
const unsigned long MAX_PIN_DATA_LEN = 255;

// Restores the card's class byte on every way out of a scope.
class CClassByteScope {
public:
    CClassByteScope(unsigned char& ucCLA, unsigned char ucTemporary) : m_ucCLA(ucCLA), m_ucSaved(ucCLA) {
        m_ucCLA = ucTemporary;
    }
    ~CClassByteScope() { m_ucCLA = m_ucSaved; }
    CClassByteScope(const CClassByteScope&) = delete;
    CClassByteScope& operator=(const CClassByteScope&) = delete;

private:
    // A reference to the card's own member, so the card must outlive the scope.
    unsigned char& m_ucCLA;
    unsigned char m_ucSaved;
};

bool IsUnblock(tPinOperation operation) { return operation == PIN_OP_UNBLOCK || operation == PIN_OP_UNBLOCK_NO_PUK; }

// Packs digits two to a byte, the first in the high half; an odd last digit takes the low half
// of the pad character.
void AppendBcd(CByteArray& block, const std::string& digits, unsigned char ucPad) {
    // "12345" with pad character 0xFF becomes 12 34 5F. Characters are not checked here: the
    // caller must pass digits only.
    for (size_t i = 0; i < digits.size(); i += 2) {
        const unsigned char high = static_cast<unsigned char>(digits[i] - '0');
        const unsigned char low =
            i + 1 < digits.size() ? static_cast<unsigned char>(digits[i + 1] - '0') : (ucPad & 0x0F);
        block.Append(static_cast<unsigned char>((high << 4) | low));
    }
}

}  // namespace

CPkiCard::CPkiCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad)
    : CCard(hCard, ulProtocol, poContext, poPinpad) {}

CPkiCard::~CPkiCard() = default;

void CPkiCard::SelectApplication(const CByteArray& oAID) {
    CTransactionGuard oLock(this);
    if (m_ulAppletState == 1)
        SelectApplet();
    CByteArray oResp = SendAPDU(0xA4, 0x04, 0x0C, oAID);
    // SelectApplet runs whatever the first answer was. When it returns true the select is sent
    // again, and only that second answer is checked.
    if (SelectApplet()) {
        m_ulAppletState = 1;
        oResp = SendAPDU(0xA4, 0x04, 0x0C, oAID);
    }
    getSW12(oResp, SW_OK);
}

tFileInfo CPkiCard::SelectFile(const std::string& csPath, bool bReturnFileInfo) {
    const size_t len = csPath.size();
    // A path is a row of file identifiers of four hex digits each, so an empty or uneven one is
    // refused before anything is sent.
    if (len == 0 || len % 4 != 0)
        throw CMWException(VELNA_ERR_BAD_PATH, __FILE__, __LINE__);
    // P2 0x00 asks the card to return file information, 0x0C asks for no response data.
    const unsigned char ucP2 = bReturnFileInfo ? 0x00 : 0x0C;
    // Byte position of the last identifier: "3F005015" has 8 digits, so ulLast is 2 and fid
    // becomes 50 15.
    const unsigned long ulLast = len / 2 - 2;
    const unsigned char fid[] = {Hex2Byte(csPath, ulLast), Hex2Byte(csPath, ulLast + 1)};

    CTransactionGuard oLock(this);
    // Cleared first and set again only after success, so a select that throws leaves no path
    // behind that RestoreAfterRecovery would wrongly take for the current file.
    m_csCurrentFile.clear();
    if (m_ulAppletState == 1) {
        SelectApplet();
        SelectByPath(csPath, bReturnFileInfo);
    } else {
        const unsigned long ulSW12 = getSW12(SendAPDU(0xA4, 0x02, ucP2, CByteArray(fid, sizeof(fid))));
        // The short select looks under the current directory, so these two answers may only mean
        // that the file lies elsewhere; the full path is tried next. A path of one identifier has
        // nothing more to offer and fails.
        if (ulSW12 == SW_FILE_NOT_FOUND || ulSW12 == SW_WRONG_P1P2) {
            if (len == 4)
                throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
            SelectByPath(csPath, bReturnFileInfo);
        } else if (ulSW12 != SW_OK) {
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        }
    }
    m_csCurrentFile = csPath;
    m_bCurrentFileInfo = bReturnFileInfo;
    return tFileInfo();
}

bool CPkiCard::RestoreAfterRecovery(const CByteArray& oLostCmd) {
    // A copy is needed: SelectFile takes its path by reference and clears m_csCurrentFile early,
    // so passing the member itself would empty the path in use.
    const std::string csFile = m_csCurrentFile;
    if (!SelectApplet())
        return false;
    const unsigned char ucINS = oLostCmd.Size() > 1 ? oLostCmd.GetByte(1) : 0;
    // READ BINARY (0xB0) and UPDATE BINARY (0xD6) work on the selected file, which must therefore
    // be current again before the lost command is repeated. A command too short to have an
    // instruction byte counts as 0 and skips this.
    if ((ucINS == 0xB0 || ucINS == 0xD6) && !csFile.empty())
        SelectFile(csFile, m_bCurrentFileInfo);
    return true;
}

CByteArray CPkiCard::SelectByPath(const std::string& csPath, bool bReturnFileInfo) {
    const unsigned char ucP2 = bReturnFileInfo ? 0x00 : 0x0C;
    const CByteArray oPath = PathBytes(csPath);
    CByteArray oResp = SendAPDU(0xA4, 0x00, ucP2, oPath);
    // As in SelectApplication, a successful SelectApplet makes the first answer irrelevant; the
    // repeat uses P1 0x80 instead of 0x00.
    if (SelectApplet()) {
        m_ulAppletState = 1;
        oResp = SendAPDU(0xA4, 0x80, ucP2, oPath);
    }
    getSW12(oResp, SW_OK);
    return oResp;
}

CByteArray CPkiCard::ReadBinary(unsigned long ulOffset, unsigned long ulLen) {
    // The offset is split over P1 and P2: 0x0123 goes as 01 and 23. A length of 256 goes as 0, the
    // short-command form for 256 bytes; larger lengths wrap, so the caller must keep to 256 or
    // less.
    return SendAPDU(0xB0, static_cast<unsigned char>(ulOffset >> 8), static_cast<unsigned char>(ulOffset), ulLen % 256);
}

// Returns the status word unchecked; WriteUncachedFile tells the cases apart.
CByteArray CPkiCard::UpdateBinary(unsigned long ulOffset, const CByteArray& oData) {
    return SendAPDU(0xD6, static_cast<unsigned char>(ulOffset >> 8), static_cast<unsigned char>(ulOffset), oData);
}

void CPkiCard::WriteUncachedFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) {
    CTransactionGuard oLock(this);
    // Selected before the size check, so a refused oversized write has still changed the current
    // file. Empty data selects the file and writes nothing.
    SelectFile(csPath, true);
    const unsigned long ulSize = oData.Size();
    if (ulSize > MAX_WRITE_LEN)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);

    for (unsigned long ulWritten = 0; ulWritten < ulSize;) {
        // 600 bytes go as 255, 255 and 90. If a later chunk fails, nothing here undoes the earlier
        // ones.
        const unsigned long ulChunk = std::min(WRITE_CHUNK_LEN, ulSize - ulWritten);
        const unsigned long ulSW12 = getSW12(UpdateBinary(ulOffset + ulWritten, oData.GetBytes(ulWritten, ulChunk)));
        // Has an exception type of its own, so a caller can tell a missing PIN from other write
        // failures.
        if (ulSW12 == SW_NOT_AUTHENTICATED)
            throw CNotAuthenticatedException(VELNA_ERR_NOT_AUTHENTICATED, 0);
        // A chunk past the end of the file was not written, the first or a later one: the data
        // does not fit the file.
        if (ulSW12 == SW_WRONG_OFFSET)
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        if (ulSW12 != SW_OK)
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        ulWritten += ulChunk;
    }
    CardLayerLog(CL_INFO, "Written file %s to card", csPath.c_str());
}

CByteArray CPkiCard::GetRandom(unsigned long ulLen) {
    CTransactionGuard oLock(this);
    if (m_ulAppletState == 1)
        SelectApplet();
    // Set after SelectApplet, which still runs with the card's normal class byte. Being declared
    // after the lock, it is undone before the transaction ends.
    CClassByteScope oClass(m_ucCLA, GET_CHALLENGE_CLA);
    CByteArray oRandom(ulLen);
    while (oRandom.Size() < ulLen) {
        const CByteArray oResp = SendAPDU(0x84, 0x00, 0x00, CHALLENGE_LEN);
        getSW12(oResp, SW_OK);
        // The last two bytes of the answer are the status word.
        const unsigned long ulGot = oResp.Size() - 2;
        // Without this check an answer holding no data would keep the loop running forever.
        if (ulGot == 0)
            throw CMWException(VELNA_ERR_CARD_COMM, __FILE__, __LINE__);
        // The last answer is cut to what is still needed: 20 bytes are taken as 8, 8 and 4.
        oRandom.Append(oResp.GetBytes(), std::min(ulGot, ulLen - oRandom.Size()));
    }
    return oRandom;
}

// False means that no applet was selected: the select methods then keep their first answer, and
// RestoreAfterRecovery reports failure.
bool CPkiCard::SelectApplet() { return false; }

CByteArray CPkiCard::Sign(const tPrivKey& key, const tPin& Pin, tSignAlgo algo, const CByteArray& oData) {
    CardLayerLog(CL_INFO, "PKiCard::Sign(): ask PIN and sign (key: ID=0x%0x, algo=0x%0lx, %lu bytes input)", key.ulID,
                 algo, oData.Size());
    return SignInternal(key, algo, oData, &Pin);
}

CByteArray CPkiCard::SignWithVerifiedPin(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData) {
    CardLayerLog(CL_INFO, "PKiCard::SignWithVerifiedPin(): sign (key: ID=0x%0x, algo=0x%0lx, %lu bytes input)",
                 key.ulID, algo, oData.Size());
    // The null PIN pointer is what sets this call apart from Sign, which passes the PIN's address.
    return SignInternal(key, algo, oData, nullptr);
}

// The PIN's identifier serves as the ucPinType of the PIN-pad handlers, which choose the prompt
// and the display text by it; the key has no influence here.
unsigned char CPkiCard::PinUsage2Pinpad(const tPin& Pin, const tPrivKey*) {
    return static_cast<unsigned char>(Pin.ulID);
}

CByteArray CPkiCard::MakePinHeader(tPinOperation operation, const tPin& Pin, bool bNoNewPin, bool bPukVerified) {
    unsigned char ucINS = 0;
    switch (operation) {
    case PIN_OP_VERIFY:
        ucINS = 0x20;
        break;
    case PIN_OP_CHANGE:
        ucINS = 0x24;
        break;
    case PIN_OP_UNBLOCK:
    case PIN_OP_UNBLOCK_NO_PUK:
        ucINS = 0x2C;
        break;
    default:
        throw CMWException(VELNA_ERR_PIN_OPERATION, __FILE__, __LINE__);
    }
    unsigned char ucP1 = 0x00;
    // P1 tells the card which values to expect: 0x00 for PUK and new PIN, 0x01 for a PUK without a
    // new PIN, 0x02 for a new PIN after a verified PUK, 0x03 for a verified PUK and no new PIN.
    // Verify and change keep 0x00 as MakePinCmd calls this.
    if (bNoNewPin)
        ucP1 = bPukVerified ? 0x03 : 0x01;
    else if (bPukVerified && IsUnblock(operation))
        ucP1 = 0x02;
    const unsigned char header[] = {m_ucCLA, ucINS, ucP1, static_cast<unsigned char>(Pin.ulPinRef)};
    return CByteArray(header, sizeof(header));
}

CByteArray CPkiCard::MakePinBuf(const tPin& Pin, const std::string& csPin, bool bEmptyPin, bool bRightAlign) {
    // An empty PIN gives a block of filler, for instance for the reader to write the typed digits
    // into. Unless right-aligned, csPin is then ignored, and the length limits below are skipped.
    const unsigned long ulLen = bEmptyPin && !bRightAlign ? 0 : static_cast<unsigned long>(csPin.size());
    // Lengths come from the card: a block must fit one command, whatever the card claims.
    if (Pin.ulStoredLen > MAX_PIN_DATA_LEN || ulLen > MAX_PIN_DATA_LEN) {
        CardLayerLog(CL_WARNING, "PIN block of %lu bytes does not fit a command",
                     static_cast<unsigned long>(std::max<unsigned long>(Pin.ulStoredLen, ulLen)));
        throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
    }
    // A limit of 0 means that the PIN's description sets none.
    if (!bEmptyPin) {
        if (Pin.ulMinLen != 0 && ulLen < Pin.ulMinLen) {
            CardLayerLog(CL_WARNING, "PIN length is %lu, should be at least %lu", ulLen,
                         static_cast<unsigned long>(Pin.ulMinLen));
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
        if (Pin.ulMaxLen != 0 && ulLen > Pin.ulMaxLen) {
            CardLayerLog(CL_WARNING, "PIN length is %lu, should be at most %lu", ulLen,
                         static_cast<unsigned long>(Pin.ulMaxLen));
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
    }
    // AppendBcd subtracts '0' from each character without looking, so anything but digits has to
    // stop here.
    for (unsigned long i = 0; i < ulLen; i++) {
        if (!IsDigit(csPin[i])) {
            CardLayerLog(CL_WARNING, "The PIN contains non-digit values");
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
    }

    std::string csDigits = csPin.substr(0, ulLen);
    CWipeOnExit<std::string> oWipeDigits(csDigits);
    const unsigned long ulStored = Pin.ulStoredLen;
    // One byte more than the longer of the two lengths, because format 2 puts a length byte before
    // the digits.
    CByteArray oBlock(std::max(ulStored, ulLen) + 1);
    switch (Pin.encoding) {
    case PIN_ENCODING_ASCII:
        // A value longer than the stored length (possible only without a maximum) goes as it is.
        if (bRightAlign) {
            for (unsigned long i = ulLen; i < ulStored; i++)
                oBlock.Append(Pin.ucPadChar);
            oBlock.Append(csDigits);
        } else {
            oBlock.Append(csDigits);
            for (unsigned long i = ulLen; i < ulStored; i++)
                oBlock.Append(Pin.ucPadChar);
        }
        break;
    case PIN_ENCODING_BCD:
        // "12345" with pad character 0xFF and a stored length of 8 becomes 12 34 5F and five bytes
        // FF. The pad character fills just the odd half byte; whole bytes are filled with 0xFF.
        AppendBcd(oBlock, csDigits, Pin.ucPadChar);
        while (oBlock.Size() < ulStored)
            oBlock.Append(0xFF);
        break;
    case PIN_ENCODING_FORMAT2:
        // The first byte joins the format number 2 and the digit count: "1234" with a stored
        // length of 8 becomes 24 12 34 and five bytes FF.
        oBlock.Append(static_cast<unsigned char>(0x20 + ulLen));
        AppendBcd(oBlock, csDigits, Pin.ucPadChar);
        while (oBlock.Size() < ulStored)
            oBlock.Append(0xFF);
        break;
    default:
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    }
    return oBlock;
}

void CPkiCard::KeepPin(const tPin& Pin, const std::string& csValue) {
    // The lock belongs to the context, so it also covers other cards of the same context; it is
    // held for the whole replacement.
    std::lock_guard<std::mutex> lock(m_poContext->m_oKeptPinsLock);
    auto it = m_verifiedPINs.find(Pin.ulID);
    // The old value is wiped before it is erased or overwritten, since neither of those clears the
    // characters from memory.
    if (it != m_verifiedPINs.end())
        WipeSecret(it->second);
    // Only single sign-on reads a kept PIN: without it the PIN stays nowhere in the process.
    if (csValue.empty() || !m_poContext->m_bSSO) {
        if (it != m_verifiedPINs.end())
            m_verifiedPINs.erase(it);
        return;
    }
    m_verifiedPINs[Pin.ulID] = csValue;
}

CPkiCard::tPinCmdMode CPkiCard::PinCmdMode(tPinOperation operation, const std::string& csPin1,
                                           const std::string& csPin2, unsigned long unblockFlags) const {
    tPinCmdMode mode;
    // A change always sets a new PIN; an unblock does so only when the caller's flags ask for it.
    mode.bDefineNewPin = operation == PIN_OP_CHANGE || (unblockFlags & UNLOCK_FLAG_NEW_PIN) != 0;
    mode.bPukMerge = (unblockFlags & UNLOCK_FLAG_PUK_MERGE) != 0;
    mode.bPukVerified = (unblockFlags & UNLOCK_FLAG_PUK_VERIFIED) != 0;
    switch (operation) {
    case PIN_OP_VERIFY:
    case PIN_OP_CHANGE:
        mode.bAskPin = csPin1.empty();
        break;
    case PIN_OP_UNBLOCK:
        // Nothing is asked only when both PUK and new PIN are given and the PUK is complete. With
        // the merge flag the user still has to type part of the PUK.
        mode.bAskPin = !(!csPin1.empty() && !csPin2.empty() && !mode.bPukMerge);
        break;
    case PIN_OP_UNBLOCK_NO_PUK:
        // The PUK is not asked for here, so there is something to type only if a new PIN is to be
        // set.
        mode.bAskPin = mode.bDefineNewPin;
        break;
    default:
        break;  // asked, then refused by the dialog or by MakePinHeader before anything is sent
    }
    // With the PUK already verified, csPin1 is the new PIN, and having it leaves nothing to ask.
    if (IsUnblock(operation) && mode.bPukVerified && !csPin1.empty())
        mode.bAskPin = false;
    mode.bUsePinpad = mode.bAskPin && m_poPinpad != nullptr;
    return mode;
}

void CPkiCard::PinValues(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode, const std::string& csPin1,
                         const std::string& csPin2, const tPrivKey* pKey, void* wndGeometry, std::string& csFirst,
                         std::string& csSecond) {
    // With a PIN pad the caller's values pass through as they are, and the reader collects the
    // missing digits later. This is how the PUK of PIN_OP_UNBLOCK_NO_PUK reaches the command.
    if (!mode.bAskPin || mode.bUsePinpad) {
        csFirst = csPin1;
        csSecond = csPin2;
        return;
    }
    std::string csEntered1, csEntered2;
    CWipeOnExit<std::string> oWipe1(csEntered1), oWipe2(csEntered2);
    AskPinDialog(operation, Pin, csEntered1, csEntered2, pKey, wndGeometry);
    if (mode.bPukMerge) {
        // The user typed the leading part of the PUK; the caller holds the rest.
        csFirst = csEntered1;
        csFirst += csPin1;
    } else {
        // For PIN_OP_UNBLOCK_NO_PUK the first value stays the caller's; the dialog's second entry
        // is the new PIN.
        csFirst = operation == PIN_OP_UNBLOCK_NO_PUK ? csPin1 : csEntered1;
    }
    csSecond = csEntered2;
}

CByteArray CPkiCard::MakePinCmd(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode,
                                const std::string& csFirst, const std::string& csSecond) {
    // An empty first value yields a filler block. A merged PUK is right-aligned, so any padding
    // comes before its digits.
    const CByteArray oFirstBlock = MakePinBuf(Pin, csFirst, csFirst.empty(), mode.bPukMerge);
    CByteArray oSecondBlock;
    // After a verified PUK the single block already holds the new PIN. With a PIN pad the second
    // block is filler, whatever csSecond holds.
    if (mode.bDefineNewPin && !mode.bPukVerified)
        oSecondBlock = MakePinBuf(Pin, csSecond, mode.bUsePinpad, false);
    const unsigned long ulDataLen = oFirstBlock.Size() + oSecondBlock.Size();
    // Each block fits by itself, but the sum must also fit the one-byte Lc. Two blocks of 8 give
    // Lc 0x10 and a 21-byte command, the length by which ModifyEntriesOf recognises two PINs.
    if (ulDataLen > MAX_PIN_DATA_LEN) {
        CardLayerLog(CL_WARNING, "PIN blocks of %lu bytes do not fit a command", ulDataLen);
        throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
    }
    CByteArray oCmd = MakePinHeader(operation, Pin, IsUnblock(operation) && !mode.bDefineNewPin, mode.bPukVerified);
    oCmd.Append(static_cast<unsigned char>(ulDataLen));
    oCmd.Append(oFirstBlock);
    oCmd.Append(oSecondBlock);
    return oCmd;
}

CByteArray CPkiCard::SendPinCmd(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode,
                                const CByteArray& oCmd, unsigned long& ulRemaining, const tPrivKey* pKey,
                                void* wndGeometry) {
    // Keeps the file select and the PIN command in one transaction, so that no other program can
    // change the current file in between.
    CTransactionGuard oLock(this);
    if (!Pin.csPath.empty() && Pin.csPath != "3F00")
        SelectFile(Pin.csPath, false);
    if (mode.bUsePinpad)
        return m_poPinpad->PinCmd(operation, Pin, PinUsage2Pinpad(Pin, pKey), oCmd, ulRemaining, wndGeometry);
    return SendAPDU(oCmd);
}

// Sorts the answer three ways: true for success, false for a refusal the user may be told about,
// and an exception for everything else.
bool CPkiCard::PinAccepted(tPinOperation operation, unsigned long ulSW12, unsigned long& ulRemaining) {
    if (ulSW12 == SW_OK) {
        ulRemaining = TRIES_AFTER_SUCCESS;
        return true;
    }
    if (TriesLeftOf(ulSW12, ulRemaining))
        return false;
    // In a verification this status counts as a refusal with no tries left, so RetryAfterBadPin
    // will not allow another round.
    if (ulSW12 == SW_NEW_PINS_DIFFER && operation == PIN_OP_VERIFY) {
        ulRemaining = 0;
        return false;
    }
    throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
}

// After a verified PUK the new PIN travelled as the first value, so that one is kept. An empty
// value, as after typing on the PIN pad, makes KeepPin drop what it held.
void CPkiCard::KeepPinAfter(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode,
                            const std::string& csFirst, const std::string& csSecond) {
    // Kept is what the PIN is now: the value verified or the new value set (none when it was typed
    // on the PIN pad). An unblock that kept the PIN leaves its kept value.
    if (operation == PIN_OP_VERIFY)
        KeepPin(Pin, csFirst);
    else if (mode.bDefineNewPin)
        KeepPin(Pin, mode.bPukVerified ? csFirst : csSecond);
}

bool CPkiCard::RetryAfterBadPin(const tPin& Pin, const tPrivKey* pKey, unsigned long ulRemaining, void* wndGeometry) {
    const std::wstring wsLabel = utilStringWiden(Pin.csLabel);
    const DlgRet ret = CPinDialogs::Current().BadPin(PinUsage2Dlg(Pin, pKey), wsLabel.c_str(),
                                                     static_cast<uint32_t>(ulRemaining), wndGeometry);
    CardLayerLog(CL_DEBUG, "DlgBadPin returned %d", static_cast<int>(ret));
    if (ret == DLG_CANCEL)
        throw CMWException(VELNA_ERR_PIN_CANCEL, __FILE__, __LINE__);
    // Choosing retry is not enough when no tries are left. Cancel raises an exception, while other
    // answers end the operation with false.
    return ret == DLG_RETRY && ulRemaining > 0;
}

bool CPkiCard::PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                      unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                      unsigned long unblockFlags) {
    // Worked out once from the caller's arguments, so each retry asks in the same way as the first
    // round.
    const tPinCmdMode mode = PinCmdMode(operation, csPin1, csPin2, unblockFlags);
    for (;;) {
        CardLayerLog(CL_DEBUG, "DEBUG PinCmd: operation: %d, bUsePinpad:%d, bPukMerge: %d defineNewPin=%d",
                     static_cast<int>(operation), mode.bUsePinpad, mode.bPukMerge, mode.bDefineNewPin);
        // Declared inside the loop, so the values of a refused round are wiped before the next one
        // asks again.
        std::string csFirst, csSecond;
        CWipeOnExit<std::string> oWipeFirst(csFirst), oWipeSecond(csSecond);
        PinValues(operation, Pin, mode, csPin1, csPin2, pKey, wndGeometry, csFirst, csSecond);
        const CByteArray oCmd = MakePinCmd(operation, Pin, mode, csFirst, csSecond);
        const CByteArray oResp = SendPinCmd(operation, Pin, mode, oCmd, ulRemaining, pKey, wndGeometry);
        const bool bOK = PinAccepted(operation, getSW12(oResp), ulRemaining);

        if (!bOK && !bShowDlg)
            return false;
        // An unblock with a PUK ends here either way: a wrong PUK gets no retry dialog, and the
        // caller learns the tries left from ulRemaining.
        if (operation == PIN_OP_UNBLOCK)
            return bOK;
        if (bOK) {
            KeepPinAfter(operation, Pin, mode, csFirst, csSecond);
            return true;
        }
        // A value supplied by the caller is not sent again: it would be just as wrong and cost
        // another try.
        if (!mode.bAskPin || !RetryAfterBadPin(Pin, pKey, ulRemaining, wndGeometry))
            return false;
    }
}

}  // namespace Velna
