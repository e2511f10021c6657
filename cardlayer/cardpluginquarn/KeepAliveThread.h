// KeepAliveThread: while the user types the PIN for a signature, the calling thread holds the card
// transaction; this thread queries the card's status every 100 ms so that the session is not ended
// for want of activity. It stops when asked or when the card is gone.
#ifndef JURN_CARDLAYER_CARDPLUGINQUARN_KEEPALIVETHREAD_H
#define JURN_CARDLAYER_CARDPLUGINQUARN_KEEPALIVETHREAD_H

#include "cardlayer/PCSC.h"
#include "common/Thread.h"

namespace Velna {

class KeepAliveThread : public CThread {
public:
    KeepAliveThread(CPCSC* poPCSC, tCardHandle hCard);
    // Asks the thread to stop and waits until it has ended.
    ~KeepAliveThread() override;

    void Run() override;

private:
    CPCSC* m_poPCSC;
    tCardHandle m_hCard;
};

// Runs a keep-alive thread for the life of a scope.
class CKeepAliveScope {
public:
    CKeepAliveScope(CPCSC* poPCSC, tCardHandle hCard);
    ~CKeepAliveScope();
    CKeepAliveScope(const CKeepAliveScope&) = delete;
    CKeepAliveScope& operator=(const CKeepAliveScope&) = delete;

private:
    KeepAliveThread m_oThread;
};

}  // namespace Velna

#endif
