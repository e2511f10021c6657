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
    bool Held() const { return m_fd.Valid(); }

private:
    UniqueFd m_fd;  // closing the descriptor releases the lock
};

}  // namespace Velna
