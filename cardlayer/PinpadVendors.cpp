/*
 * Runs PIN commands on two reader models by wrapping the card command in the model's own structure
 * and handing it to the inherited PinpadControl, which shows the prompt around the request. Both
 * classes override PinCmd itself, so the announced control codes, the format bytes and the base
 * class's check for a two-byte answer play no part. The GemPC handler sends the display texts
 * first, because they depend on the operation and the PIN type.
 */
#include "cardlayer/PinpadVendors.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "common/MWException.h"

namespace Velna {

namespace {

const unsigned long DISPLAY_TEXT_LEN = 16;
const unsigned long LOAD_STRINGS_RESPONSE_LEN = 200;

// Cuts or pads to exactly 16 characters, which keeps every text at a fixed place in the request:
// "PIN OK." gets nine spaces after it.
void AppendText(CByteArray& out, const std::string& text) {
    std::string padded = text.substr(0, DISPLAY_TEXT_LEN);
    padded.resize(DISPLAY_TEXT_LEN, ' ');
    out.Append(padded);
}

const char* PinKind(unsigned char ucPinType) {
    switch (ucPinType) {
    case 1:
        return "Autent.?";
    case 2:
        return "Assinatura?";
    case 3:
        return "Morada?";
    default:
        return "";
    }
}

}  // namespace

// Five header bytes and ten texts of 16 characters make the 165 bytes. The texts have no
// separators or tags, so their order must stay as it is.
CByteArray GemPcPinpad::DisplayTexts(tPinOperation operation, unsigned char ucPinType) {
    const unsigned char header[] = {0xB2, 0xA0, 0x00, 0x4D, 0x4C};
    CByteArray texts(header, sizeof(header));
    const bool unblock = operation == PIN_OP_UNBLOCK || operation == PIN_OP_UNBLOCK_NO_PUK;
    // A verification of PIN type 2 gives "PIN Assinatura?" and one space. An unknown type leaves
    // just "PIN" or "PUK" and spaces.
    AppendText(texts, std::string(unblock ? "PUK " : "PIN ") + PinKind(ucPinType));
    for (const char* text : {"Novo PIN?", "Conf. novo PIN", "PIN OK.", "PIN falhou", "Tempo expirou",
                             "* tentiv. restam", "Introduza cartao", "Erro cartao", "PIN bloqueado"})
        AppendText(texts, text);
    return texts;
}

void GemPcPinpad::LoadStrings(tPinOperation operation, unsigned char ucPinType) {
    try {
        // The answer is not looked at; failure shows only as an exception.
        m_poContext->m_oPCSC.Control(m_hCard, CTL_GEMPC_LOAD_STRINGS, DisplayTexts(operation, ucPinType),
                                     LOAD_STRINGS_RESPONSE_LEN);
        CardLayerLog(CL_DEBUG, "GemPcPinpad: Strings Loaded successfully");
    } catch (const CMWException& e) {
        // The reader then shows its own texts; the PIN command does not depend on them.
        CardLayerLog(CL_ERROR, "Error in GemPcPinpad::LoadStrings: SCardControl() returned: %08x\n",
                     static_cast<unsigned int>(e.GetError()));
    }
}

CByteArray GemPcPinpad::PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                               const CByteArray& oAPDU, unsigned long&, void* wndGeometry) {
    LoadStrings(operation, ucPinType);
    CByteArray oStruct;
    switch (operation) {
    case PIN_OP_VERIFY:
        oStruct = MakeGemPcVerifyStructure(oAPDU);
        CardLayerLog(CL_DEBUG, "[Verify Pin] GemPC Pinpad sending %lu bytes in VERIFY structure", oStruct.Size());
        return PinpadControl(CTL_GEMPC_VERIFY, oStruct, operation, ucPinType, pin.csLabel, wndGeometry);
    case PIN_OP_CHANGE:
    case PIN_OP_UNBLOCK:
    case PIN_OP_UNBLOCK_NO_PUK:
        // With PIN_OP_UNBLOCK_NO_PUK the PUK is already in the command, so the reader asks just
        // for the new PIN and its confirmation. The other two operations have the first value
        // typed as well.
        oStruct = MakeGemPcModifyStructure(operation == PIN_OP_UNBLOCK_NO_PUK, oAPDU);
        CardLayerLog(CL_DEBUG,
                     operation == PIN_OP_CHANGE ? "[Modify Pin] GemPc Pinpad sending %lu bytes in MODIFY PIN structure"
                                                : "[Reset Pin] GemPc Pinpad sending %lu bytes in MODIFY PIN structure",
                     oStruct.Size());
        return PinpadControl(CTL_GEMPC_MODIFY, oStruct, operation, ucPinType, pin.csLabel, wndGeometry);
    }
    // Reached with an operation value outside the cases above; the display texts have been sent by
    // then, but no PIN command.
    return CByteArray();
}

CByteArray ACR83Pinpad::PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                               const CByteArray& oAPDU, unsigned long&, void* wndGeometry) {
    CByteArray oStruct;
    switch (operation) {
    case PIN_OP_VERIFY:
        oStruct = MakeAcr83VerifyStructure(oAPDU);
        CardLayerLog(CL_DEBUG, "[Verify Pin] ACR83 Pinpad sending %lu bytes in VERIFY structure", oStruct.Size());
        return PinpadControl(CTL_ACR83_VERIFY, oStruct, operation, ucPinType, pin.csLabel, wndGeometry);
    case PIN_OP_CHANGE:
    case PIN_OP_UNBLOCK:
        // An unblock uses the same structure as a change: the PUK is typed where the current PIN
        // would be. Only the log text differs.
        oStruct = MakeAcr83ModifyStructure(oAPDU);
        if (operation == PIN_OP_CHANGE) {
            CardLayerLog(CL_DEBUG, "[Modify Pin] ACR83 Pinpad sending %lu bytes in MODIFY PIN structure",
                         oStruct.Size());
            CardLayerLog(CL_DEBUG, "Struct: %s", oStruct.ToString(true, false).c_str());
        } else {
            CardLayerLog(CL_DEBUG, "[Reset Pin] ACR83 Pinpad sending %lu bytes in MODIFY PIN structure",
                         oStruct.Size());
        }
        return PinpadControl(CTL_ACR83_MODIFY, oStruct, operation, ucPinType, pin.csLabel, wndGeometry);
    default:
        // This reader has no structure for an unblock that sets a PIN without a PUK.
        return CByteArray();
    }
}

}  // namespace Velna
