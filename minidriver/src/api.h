#pragma once
// What every exported entry point shares: the "Enter API..." / "Exit API..." lines, the
// rejected-argument line and the check that a record carries a context of this minidriver.
#include "log.h"
#include "minidriver/card_module.h"
#include "vendor_context.h"

#define MDRV_EXPORT extern "C" __attribute__((visibility("default")))

namespace mdrv {

class ApiScope {
public:
    explicit ApiScope(const char* tag) : tag_(tag) { logTrace(LOG_INFO, tag_, "Enter API..."); }
    ApiScope(const char* tag, int index) : tag_(tag) { logTrace(LOG_INFO, tag_, "Enter API...[%d]", index); }
    ~ApiScope() { logTrace(LOG_INFO, tag_, "Exit API..."); }
    ApiScope(const ApiScope&) = delete;
    ApiScope& operator=(const ApiScope&) = delete;

private:
    const char* tag_;
};

inline md::DWORD invalidParameter(const char* tag, const char* name) {
    logTrace(LOG_ERROR, tag, "Invalid parameter [%s]", name);
    return md::SCARD_E_INVALID_PARAMETER;
}

// Null when the record is missing or holds no context of this minidriver (never acquired, or
// deleted); the reason is logged.
inline VendorContext* contextOf(const char* tag, md::CARD_DATA* cardData) {
    if (!cardData) {
        invalidParameter(tag, "pCardData");
        return nullptr;
    }
    VendorContext* vendor = vendorOf(cardData);
    if (!vendor || !cardData->pfnCspAlloc || !cardData->pfnCspReAlloc || !cardData->pfnCspFree)
        invalidParameter(tag, "pCardData->pvVendorSpecific");
    return vendor && cardData->pfnCspAlloc && cardData->pfnCspReAlloc && cardData->pfnCspFree ? vendor : nullptr;
}

}  // namespace mdrv
