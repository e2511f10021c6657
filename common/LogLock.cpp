#include "common/LogLock.h"

#include "common/Folders.h"

#include <sys/stat.h>

namespace Velna {

namespace {

std::string LockFilePath(const std::string& logFolder) {
    std::string runtime = RuntimeFolder();
    if (!runtime.empty()) {
        std::string folder = runtime + "/jurn";
        if (MakeFolders(folder, 0700))
            return folder + "/LogMutex.lock";
    }
    return logFolder + "/.LogMutex.lock";
}

}  // namespace

LogMutex& LogMutex::Instance() {
    // Never destroyed: lines may still be logged while the process's statics are torn down.
    static LogMutex* instance = new LogMutex;
    return *instance;
}

void LogMutex::Lock(const std::string& logFolder) {
    m_mutex.lock();
    if (m_depth == 0) {
        try {
            auto lock = std::make_unique<FileLock>(LockFilePath(logFolder), 0600);
            if (lock->Held())
                m_fileLock = std::move(lock);
        } catch (...) {
            m_mutex.unlock();
            throw;
        }
    }
    ++m_depth;
}

void LogMutex::Unlock() {
    if (--m_depth == 0)
        m_fileLock.reset();
    m_mutex.unlock();
}

}  // namespace Velna
