#include "cardlayer/cardpluginquarn/KeepAliveThread.h"

#include "cardlayer/CardLayerLog.h"

namespace Velna {

namespace {

const int KEEP_ALIVE_INTERVAL_MS = 100;
// The interval is slept in steps, so that a stop request is seen at once.
const int STOP_POLL_MS = 10;

}  // namespace

KeepAliveThread::KeepAliveThread(CPCSC* poPCSC, tCardHandle hCard) : m_poPCSC(poPCSC), m_hCard(hCard) {}

KeepAliveThread::~KeepAliveThread() {
    RequestStop();
    WaitTillStopped(STOP_POLL_MS);
}

void KeepAliveThread::Run() {
    while (!m_stopRequest) {
        for (int slept = 0; slept < KEEP_ALIVE_INTERVAL_MS && !m_stopRequest; slept += STOP_POLL_MS)
            SleepMillisecs(STOP_POLL_MS);
        if (m_stopRequest || !m_poPCSC->Status(m_hCard))
            break;
    }
    CardLayerLog(CL_DEBUG, "Stopping KeepAliveThread");
}

CKeepAliveScope::CKeepAliveScope(CPCSC* poPCSC, tCardHandle hCard) : m_oThread(poPCSC, hCard) {
    CardLayerLog(CL_DEBUG, "Starting KeepAliveThread to keep transaction while waiting for user PIN input");
    m_oThread.Start();
}

CKeepAliveScope::~CKeepAliveScope() = default;  // the thread's destructor stops and joins it

}  // namespace Velna
