/*
 * Ends the shared context in order and tracks the cards' kept PIN maps, which it wipes under one
 * lock but does not own.
 */
#include "cardlayer/Context.h"

#include "cardlayer/CardLayerSettings.h"
#include "cardlayer/PinWipe.h"

namespace Velna {

CContext::CContext() : m_ulConnectionDelay(CardLayerSettings::ConnectDelay()) {}

CContext::~CContext() {
    m_oThreadPool.FinishThreads();
    m_oPCSC.ReleaseContext();
}

namespace {

void Wipe(CContext::tKeptPins& pins) noexcept {
    // Overwritten first, because clear() frees the strings without erasing their bytes.
    for (auto& entry : pins)
        WipeSecret(entry.second);
    pins.clear();
}

}  // namespace

void CContext::SetSingleSignOn(bool bOn) {
    std::lock_guard<std::mutex> lock(m_oKeptPinsLock);
    m_bSSO = bOn;
    if (!bOn) {
        for (tKeptPins* poPins : m_oKeptPins)
            Wipe(*poPins);
    }
}

void CContext::ListKeptPins(tKeptPins* poPins) {
    std::lock_guard<std::mutex> lock(m_oKeptPinsLock);
    m_oKeptPins.insert(poPins);
}

// A card must call this before its map is destroyed, or the set keeps a dangling pointer.
void CContext::UnlistKeptPins(tKeptPins* poPins) noexcept {
    std::lock_guard<std::mutex> lock(m_oKeptPinsLock);
    Wipe(*poPins);
    m_oKeptPins.erase(poPins);
}

}  // namespace Velna
