#include "cardlayer/ReaderWatch.h"

#include "cardlayer/CardLayerLog.h"

#include <chrono>
#include <system_error>

namespace Velna {

namespace {
// How long the end waits for the thread to let go of one cancelled wait before it cancels again: a
// cancel that comes before the thread's wait has begun ends nothing.
const std::chrono::milliseconds CANCEL_AGAIN_AFTER(20);
// After the service answered for nothing, before the next wait: never spin on the service.
const std::chrono::milliseconds PAUSE_AFTER_EMPTY_ANSWER(250);
}  // namespace

CReaderWatch::CReaderWatch(const std::string& csReader) : m_csReader(csReader) {
    try {
        m_thread = std::thread(&CReaderWatch::Run, this);
    } catch (const std::system_error&) {
        SetEnded();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bLooked; });
}

CReaderWatch::~CReaderWatch() {
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Under the lock: a pause that begins after this sees the flag, one under way is woken.
    m_bStop = true;
    m_changed.notify_all();
    while (!m_bEnded) {
        lock.unlock();
        m_oPCSC.Cancel();
        lock.lock();
        m_changed.wait_for(lock, CANCEL_AGAIN_AFTER, [this] { return m_bEnded.load(); });
    }
    lock.unlock();
    m_thread.join();
}

void CReaderWatch::SetEnded() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnded = true;
        m_bLooked = true;
    }
    m_changed.notify_all();
}

void CReaderWatch::Run() {
    try {
        uint32_t ulState = 0;
        m_oPCSC.WaitForCardEvent(m_csReader, ulState);  // answers at once: the present state
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bLooked = true;
        }
        m_changed.notify_all();
        while (!m_bStop) {
            switch (m_oPCSC.WaitForCardEvent(m_csReader, ulState)) {
            case CPCSC::WAIT_CARD_EVENT:
                m_ullEvents++;
                break;
            case CPCSC::WAIT_ANSWERED_FOR_NOTHING: {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait_for(lock, PAUSE_AFTER_EMPTY_ANSWER, [this] { return m_bStop.load(); });
                break;
            }
            default:
                break;
            }
        }
    } catch (...) {
        // The reader or the service went away: from now on the owner cannot rely on the count.
        CardLayerLog(CL_INFO, "    Card event watch of reader %s ended", m_csReader.c_str());
    }
    SetEnded();
}

}  // namespace Velna
