#pragma once
// "LogMutex": the lock that every process writing the middleware's logs takes around each line's
// file work (choosing and rotating the file, opening, writing, closing). Inside a process it is a
// re-entrant mutex; across processes an flock on a lock file in $XDG_RUNTIME_DIR/jurn/ (or, without
// a runtime folder, in the log folder). The lock file is opened afresh for each outermost hold, so
// a forked child never shares its parent's hold.
#include "common/FileLock.h"

#include <memory>
#include <mutex>
#include <string>

namespace Velna {

class LogMutex {
public:
    static LogMutex& Instance();

    // Waits for the lock; `logFolder` is where the lock file goes when there is no runtime folder.
    // When no lock file can be made, the lock still serialises the threads of this process.
    void Lock(const std::string& logFolder);
    void Unlock();

private:
    LogMutex() = default;
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    std::unique_ptr<FileLock> m_fileLock;
};

// Holds LogMutex for its lifetime.
class LogMutexHold {
public:
    explicit LogMutexHold(const std::string& logFolder) { LogMutex::Instance().Lock(logFolder); }
    ~LogMutexHold() { LogMutex::Instance().Unlock(); }
    LogMutexHold(const LogMutexHold&) = delete;
    LogMutexHold& operator=(const LogMutexHold&) = delete;
};

}  // namespace Velna
