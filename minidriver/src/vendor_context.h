#pragma once
// What the minidriver keeps per context, in the record it hangs on the caller's CARD_DATA.
#include <cstdint>

#include "minidriver/card_module.h"

namespace mdrv {

enum ChipFamily : std::uint8_t { CHIP_GEMALTO = 0, CHIP_IDEMIA = 1 };
enum DocumentKind : std::uint8_t { DOC_VOB = 0, DOC_KAL = 1 };

// Allocated with the caller's allocator and zero-filled by CardAcquireContext.
struct VendorContext {
    std::uint8_t bSerialNumberRead;
    std::uint8_t abSerialNumber[16];  // the card's 8 bytes, then 8 zero bytes
    std::uint8_t bChipFamily;
    std::uint8_t bDocumentKind;
    const void* pioSendPci;
    std::uint16_t wKeySizeBits;  // from the private-key directory; 0 until it was read
};

inline VendorContext* vendorOf(md::CARD_DATA* cardData) {
    return cardData ? static_cast<VendorContext*>(cardData->pvVendorSpecific) : nullptr;
}

}  // namespace mdrv
