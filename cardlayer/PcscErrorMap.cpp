// The two mapping tables of the card layer: card status words and PC/SC service codes to the
// middleware's error codes.
#include "cardlayer/PCSC.h"

#include <PCSC/winscard.h>

namespace Velna {

bool CPCSC::IsLostCommunication(long lRet) {
    uint32_t code = static_cast<uint32_t>(lRet);
    return code == static_cast<uint32_t>(SCARD_E_COMM_DATA_LOST) ||
           code == static_cast<uint32_t>(SCARD_E_NOT_TRANSACTED);
}

tErrorCode CPCSC::SW12ToErr(unsigned long ulSW12) {
    switch (ulSW12) {
    case 0x9000:
        return VELNA_OK;
    case 0x6400:
        return VELNA_ERR_TIMEOUT;
    case 0x6401:
        return VELNA_ERR_PIN_CANCEL;
    case 0x6402:
        return VELNA_NEW_PINS_DIFFER;
    case 0x6403:
        return VELNA_WRONG_PIN_FORMAT;
    case 0x6982:
        return VELNA_ERR_NOT_AUTHENTICATED;
    case 0x6985:
    case 0x6986:
        return VELNA_ERR_CMD_NOT_ALLOWED;
    case 0x6A82:
        return VELNA_ERR_FILE_NOT_FOUND;
    case 0x6A86:
    case 0x6B00:
        return VELNA_ERR_BAD_P1P2;
    case 0x6B80:
        return VELNA_PINPAD_ERR;
    default:
        return VELNA_ERR_CARD;
    }
}

tErrorCode CPCSC::PcscToErr(long lRet) {
    // pcsc-lite's codes are LONG values of 32-bit patterns; compare them as such.
    switch (static_cast<uint32_t>(lRet)) {
    case static_cast<uint32_t>(SCARD_E_INVALID_PARAMETER):
        return VELNA_ERR_PARAM_BAD;
    case static_cast<uint32_t>(SCARD_E_INSUFFICIENT_BUFFER):
        return VELNA_ERR_PARAM_RANGE;
    case static_cast<uint32_t>(SCARD_E_SHARING_VIOLATION):
        return VELNA_ERR_CARD_SHARING;
    case static_cast<uint32_t>(SCARD_E_PROTO_MISMATCH):
    case static_cast<uint32_t>(SCARD_F_COMM_ERROR):
    case static_cast<uint32_t>(SCARD_E_COMM_DATA_LOST):
        return VELNA_ERR_CARD_COMM;
    case static_cast<uint32_t>(SCARD_E_NOT_TRANSACTED):
        return VELNA_ERR_NOT_TRANSACTED;
    case static_cast<uint32_t>(SCARD_E_NO_SERVICE):
    case static_cast<uint32_t>(SCARD_E_SERVICE_STOPPED):
    // A reader the service does not know (any more): unplugged, or not back after a restart.
    case static_cast<uint32_t>(SCARD_E_UNKNOWN_READER):
        return VELNA_ERR_NO_READER;
    case static_cast<uint32_t>(SCARD_E_NO_ACCESS):
        return VELNA_ERR_CMD_NOT_ALLOWED;  // 0x80100027
    case static_cast<uint32_t>(SCARD_W_UNSUPPORTED_CARD):
    case static_cast<uint32_t>(SCARD_W_UNRESPONSIVE_CARD):
    case static_cast<uint32_t>(SCARD_W_UNPOWERED_CARD):
        return VELNA_ERR_CANT_CONNECT;
    case static_cast<uint32_t>(SCARD_W_RESET_CARD):
        return VELNA_ERR_CARD_RESET;
    case static_cast<uint32_t>(SCARD_W_REMOVED_CARD):
    // The card went while the service was talking to it (before the service saw it go).
    case static_cast<uint32_t>(SCARD_E_NO_SMARTCARD):
        return VELNA_ERR_NO_CARD;
    default:
        return VELNA_ERR_CARD;
    }
}

}  // namespace Velna
