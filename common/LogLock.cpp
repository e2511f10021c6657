#include "common/LogLock.h"

#include "common/ProcessFork.h"

namespace Velna {

LogMutex& LogMutex::Instance() {
    // Never destroyed: lines may still be logged while the process's statics are torn down.
    static CPerProcess<LogMutex>* instances = new CPerProcess<LogMutex>;
    return instances->Get();
}

void LogMutex::Lock(const std::string& lockFile) {
    m_mutex.lock();
    if (lockFile.empty())
        return;
    try {
        FileHold& hold = m_files[lockFile];
        if (hold.depth == 0) {
            auto lock = std::make_unique<FileLock>(lockFile, 0600);
            if (lock->Held())
                hold.lock = std::move(lock);
        }
        ++hold.depth;
    } catch (...) {
        auto unused = m_files.find(lockFile);
        if (unused != m_files.end() && unused->second.depth == 0)
            m_files.erase(unused);
        m_mutex.unlock();
        throw;
    }
}

void LogMutex::Unlock(const std::string& lockFile) {
    if (!lockFile.empty()) {
        auto hold = m_files.find(lockFile);
        if (hold != m_files.end() && --hold->second.depth == 0)
            m_files.erase(hold);  // closing the lock file lets other processes in
    }
    m_mutex.unlock();
}

}  // namespace Velna
