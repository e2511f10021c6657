#pragma once
// An exclusive flock on a lock file, held for the lifetime of the object. The kernel frees it when
// the holding process dies, so a crashed holder never blocks the others.
#include "common/UniqueFd.h"

#include <string>

namespace Velna {

class FileLock {
public:
    // Creates the lock file when needed (with `mode`, never through a symbolic link) and waits for
    // the lock. Check Held(): the lock file may not be creatable.
    FileLock(const std::string& path, unsigned mode);
    // Unlocks before the descriptor closes: a child made by fork() meanwhile holds a copy of the
    // descriptor, which would keep the lock until the child ends.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd.Valid(); }

private:
    UniqueFd m_fd;
};

}  // namespace Velna
