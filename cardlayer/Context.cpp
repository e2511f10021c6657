#include "cardlayer/Context.h"

#include "cardlayer/CardLayerSettings.h"

namespace Velna {

CContext::CContext() : m_ulConnectionDelay(CardLayerSettings::ConnectDelay()) {}

CContext::~CContext() {
    m_oThreadPool.FinishThreads();
    m_oPCSC.ReleaseContext();
}

}  // namespace Velna
