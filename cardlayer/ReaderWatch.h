// CReaderWatch: a thread that waits in the PC/SC service for one reader's card events and counts
// them, so that a caller learns whether the card may have changed without asking the service: while
// the count stands still, the card is the one the caller last saw. The thread sleeps in the service
// between events (no polling) on a PC/SC context of its own.
#ifndef JURN_CARDLAYER_READERWATCH_H
#define JURN_CARDLAYER_READERWATCH_H

#include "cardlayer/PCSC.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Velna {

class CReaderWatch {
public:
    // Starts the thread and returns once it has seen the reader's present state, so that every
    // card event after the return is counted, or once its first look failed.
    explicit CReaderWatch(const std::string& csReader);
    // Ends the thread's wait and joins it.
    ~CReaderWatch();
    CReaderWatch(const CReaderWatch&) = delete;
    CReaderWatch& operator=(const CReaderWatch&) = delete;

    // The card insertions and removals that the service reported since the start.
    uint64_t CardEvents() const { return m_ullEvents.load(); }
    // True once the thread has ended (the reader or the service went away, or no thread could be
    // made): events after that are not counted.
    bool HasEnded() const { return m_bEnded.load(); }

private:
    void Run();
    void SetEnded();

    std::string m_csReader;
    CPCSC m_oPCSC{CPCSC::CONTEXT_ONE_THREAD};
    std::atomic<uint64_t> m_ullEvents{0};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{false};
    std::mutex m_mutex;  // with m_changed: the first look and the end
    std::condition_variable m_changed;
    bool m_bLooked = false;
    std::thread m_thread;
};

}  // namespace Velna

#endif
