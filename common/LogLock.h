#pragma once
// "LogMutex": the lock that every process writing the middleware's logs takes around each line's
// file work (choosing and rotating the file, opening, writing, closing). Inside a process it is a
// re-entrant mutex; across processes an flock on the lock file beside the log files it guards
// (LogFileSet::LockFile), so that every writer of one set of files, whatever its environment,
// takes the same lock. A lock file is opened afresh for each outermost hold of it, so a forked
// child never shares its parent's hold; and a forked child has a mutex of its own, since another
// thread of the parent may have held the parent's at the fork (for ever, in the child).
#include "common/FileLock.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velna {

class LogMutex {
public:
    // This process's.
    static LogMutex& Instance();
    // A process's own, made on its first use there; `forkedFrom` (the parent's, in a child) is
    // left alone.
    explicit LogMutex(const LogMutex* forkedFrom) { (void)forkedFrom; }

    // Waits for the lock. An empty `lockFile` serialises the threads of this process only; so does
    // a lock file that cannot be made.
    void Lock(const std::string& lockFile);
    void Unlock(const std::string& lockFile);

private:
    struct FileHold {
        std::unique_ptr<FileLock> lock;
        int depth = 0;
    };

    std::recursive_mutex m_mutex;
    std::map<std::string, FileHold> m_files;  // the lock files this process holds
};

// Holds LogMutex for its lifetime.
class LogMutexHold {
public:
    explicit LogMutexHold(std::string lockFile) : m_lockFile(std::move(lockFile)) {
        LogMutex::Instance().Lock(m_lockFile);
    }
    ~LogMutexHold() { LogMutex::Instance().Unlock(m_lockFile); }
    LogMutexHold(const LogMutexHold&) = delete;
    LogMutexHold& operator=(const LogMutexHold&) = delete;

private:
    std::string m_lockFile;
};

}  // namespace Velna
