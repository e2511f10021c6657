// A PKI card class of the tests: what the national card class adds to CPkiCard for PIN work
// (the dialogs that ask for PINs, the PIN kinds), over any ISO card, so that the PKI card's own
// operations can be tested before and apart from the national card.
#ifndef JURN_CARDLAYER_TESTS_TESTPKICARD_H
#define JURN_CARDLAYER_TESTS_TESTPKICARD_H

#include "cardlayer/PinDialogs.h"
#include "cardlayer/PkiCard.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <cwchar>
#include <string>

namespace Velna {
namespace p15test {

class CTestPkiCard : public CPkiCard {
public:
    CTestPkiCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad = nullptr)
        : CPkiCard(hCard, ulProtocol, poContext, poPinpad) {}

    tCardType GetType() override { return CARD_UNKNOWN; }
    CByteArray GetSerialNrBytes() override { NotSupported(); }

    // Whole files only: SELECT, then READ BINARY until the card has no more.
    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long, unsigned long) override {
        SelectFile(csPath);
        CByteArray oData;
        for (;;) {
            CByteArray oResp = ReadBinary(oData.Size(), 0x80);
            const unsigned long ulSW12 = getSW12(oResp);
            if (ulSW12 == 0x6B00 || (ulSW12 == 0x9000 && oResp.Size() == 2))
                return oData;
            if (ulSW12 != 0x9000)
                throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
            oData.Append(oResp.GetBytes(), oResp.Size() - 2);
        }
    }

    unsigned long PinStatus(const tPin&) override { NotSupported(); }
    CByteArray RootCAPubKey() override { NotSupported(); }
    bool Activate(const char*, CByteArray, bool) override { NotSupported(); }
    unsigned long getActivateTriesLeft() override { NotSupported(); }
    unsigned long getTriesLeftPuk(const tPin&) override { NotSupported(); }
    bool unlockPIN(const tPin&, const tPin*, const char*, const char*, unsigned long&, unsigned long) override {
        NotSupported();
    }
    void SetSecurityEnv(const tPrivKey&, unsigned long, unsigned long) override { NotSupported(); }
    CByteArray SignInternal(const tPrivKey&, unsigned long, const CByteArray&, const tPin*) override { NotSupported(); }

    DlgPinUsage PinUsage2Dlg(const tPin& pin, const tPrivKey*) override {
        return pin.ulID == 1 ? DLG_PIN_AUTH : pin.ulID == 2 ? DLG_PIN_SIGN : DLG_PIN_OTHER;
    }

    // As the national card asks: one box for a PIN or a PUK, two for the operations that set one.
    void AskPinDialog(tPinOperation operation, const tPin& pin, std::string& csPin1, std::string& csPin2,
                      const tPrivKey* pKey, void* wndGeometry) override {
        const DlgPinInfo info = {static_cast<uint32_t>(pin.ulMinLen), static_cast<uint32_t>(pin.ulMaxLen),
                                 PIN_FLAG_DIGITS};
        const std::wstring name = utilStringWiden(pin.csLabel);
        wchar_t first[17] = {0}, second[17] = {0};
        DlgRet ret;
        switch (operation) {
        case PIN_OP_VERIFY:
            ret = CPinDialogs::Current().AskPin(DLG_PIN_OP_VERIFY, PinUsage2Dlg(pin, pKey), name.c_str(), info, first,
                                                17, wndGeometry);
            break;
        case PIN_OP_CHANGE:
        case PIN_OP_UNBLOCK:
        case PIN_OP_UNBLOCK_NO_PUK:
            ret = CPinDialogs::Current().AskPins(operation == PIN_OP_CHANGE    ? DLG_PIN_OP_CHANGE
                                                 : operation == PIN_OP_UNBLOCK ? DLG_PIN_OP_UNBLOCK_CHANGE
                                                                               : DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK,
                                                 PinUsage2Dlg(pin, pKey), name.c_str(), info, first, 17, info, second,
                                                 17, wndGeometry);
            break;
        default:
            throw CMWException(VELNA_ERR_PIN_OPERATION, __FILE__, __LINE__);
        }
        if (ret == DLG_CANCEL)
            throw CMWException(VELNA_ERR_PIN_CANCEL, __FILE__, __LINE__);
        if (ret != DLG_OK)
            throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
        csPin1 = utilStringNarrow(first);
        csPin2 = utilStringNarrow(second);
    }

    // The PINs kept for single sign-on, by PIN identifier.
    const std::map<unsigned long, std::string>& KeptPins() const { return m_verifiedPINs; }
    unsigned char ClassByte() const { return m_ucCLA; }

private:
    [[noreturn]] static void NotSupported() { throw CMWException(VELNA_ERR_NOT_SUPPORTED, __FILE__, __LINE__); }
};

}  // namespace p15test
}  // namespace Velna

#endif
