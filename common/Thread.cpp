#include "common/Thread.h"

#include <chrono>
#include <system_error>

#include <sys/syscall.h>
#include <unistd.h>

namespace Velna {

namespace {
// WaitTimeout checks this often, so that it returns soon after the thread ends instead of at the
// next whole second.
constexpr int kWaitTimeoutPollMs = 10;
}  // namespace

CThread::CThread() : m_isRunning(false), m_stopRequest(false) {}

CThread::~CThread() {
    // Letting go of the handle only: joining here could block forever, and destroying a joinable
    // std::thread would end the process.
    if (m_thread.joinable())
        m_thread.detach();
}

void CThread::ThreadEntry(CThread* thread) {
    try {
        thread->Run();
    } catch (...) {
        // An exception escaping a worker would end the whole process; the thread just ends.
    }
    // Last touch of the object: the owner may destroy it as soon as it sees this.
    thread->m_isRunning = false;
}

int CThread::Start() {
    m_isRunning = true;
    try {
        std::thread started(&CThread::ThreadEntry, this);
        if (m_thread.joinable())
            m_thread.detach();
        m_thread = std::move(started);
    } catch (const std::system_error&) {
        m_isRunning = false;
        return -1;
    }
    return 0;
}

bool CThread::IsRunning() {
    if (m_isRunning)
        return true;
    SleepMillisecs(1);
    return m_isRunning;
}

void CThread::RequestStop() { m_stopRequest = true; }

void CThread::ForceStop() { RequestStop(); }

void CThread::Stop(unsigned long pollIntervalMs) {
    RequestStop();
    WaitTillStopped(pollIntervalMs);
}

void CThread::WaitTillStopped(unsigned long pollIntervalMs) {
    while (IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(pollIntervalMs));
}

bool CThread::WaitTimeout(unsigned long seconds, int mode) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (IsRunning() && Clock::now() < deadline)
        SleepMillisecs(kWaitTimeoutPollMs);
    if (!IsRunning())
        return true;
    if (mode == 1)
        RequestStop();
    else if (mode == 2)
        ForceStop();
    return false;
}

void CThread::SleepMillisecs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int CThread::getCurrentPid() { return static_cast<int>(getpid()); }

unsigned long CThread::getCurrentThreadId() { return static_cast<unsigned long>(syscall(SYS_gettid)); }

}  // namespace Velna
