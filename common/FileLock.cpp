/*
 * Opens and locks through a local descriptor and moves it to m_fd only once flock succeeds, so a
 * valid m_fd means the lock is held.
 */
#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace Velna {

FileLock::FileLock(const std::string& path, unsigned mode) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.Valid())
        return;
    int rc;
    // A signal may interrupt the wait; other errors end it.
    do {
        rc = ::flock(fd.Get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        m_fd = std::move(fd);
}

FileLock::~FileLock() {
    if (m_fd.Valid())
        ::flock(m_fd.Get(), LOCK_UN);
}

}  // namespace Velna
