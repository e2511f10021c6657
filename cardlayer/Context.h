// CContext: what every reader, card, PIN-pad and PKCS#15 object of one card layer shares: the
// PC/SC access, the card-event threads, the single-sign-on flag and the connection delay. One lives
// inside each card layer and is lent by pointer.
#ifndef JURN_CARDLAYER_CONTEXT_H
#define JURN_CARDLAYER_CONTEXT_H

#include "cardlayer/PCSC.h"
#include "cardlayer/ThreadPool.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Velna {

class CContext {
public:
    // Builds the PC/SC access (no service call yet) and reads the connection delay.
    CContext();
    // Stops and joins this context's event threads, then releases the PC/SC context. Event threads
    // of other card layers in the process are not touched.
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // A card's PINs kept for single sign-on: PIN id (tPin::ulID) to the PIN's value.
    using tKeptPins = std::map<unsigned long, std::string>;

    // Single sign-on is one switch for every reader of this card layer: switched off, from any
    // reader, it wipes the PINs that every card keeps.
    void SetSingleSignOn(bool bOn);
    // Each card lists its kept PINs here for its life, so that single sign-on going off reaches them;
    // unlisting wipes them.
    void ListKeptPins(tKeptPins* poPins);
    void UnlistKeptPins(tKeptPins* poPins) noexcept;

    CPCSC m_oPCSC;
    CThreadPool m_oThreadPool;
    std::atomic<bool> m_bSSO{false};    // single sign-on: the PIN is asked once per card
    unsigned long m_ulConnectionDelay;  // ms the card factory waits before each connection
    // Held by a card while it uses its kept PINs, and while single sign-on goes off: each card's PINs
    // are used by the thread that holds its reader, while another reader's thread may switch single
    // sign-on off. A PIN is kept only while single sign-on is on, looked at under this lock.
    std::mutex m_oKeptPinsLock;

private:
    std::set<tKeptPins*> m_oKeptPins;
};

}  // namespace Velna

#endif
