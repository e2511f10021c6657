#pragma once
// A helper program run as a child of this process, started clean whatever the process holds: the
// channel given as its descriptors 0 and 1, /dev/null as 2 and none of the process's other
// descriptors (a pipe whose reader waits for its end, a listening socket), the default signal mask
// and dispositions (whatever the starting thread blocks or the process ignores).
//
// It is followed by a pidfd, so that it is signalled only while it is the process's own child and
// not yet reaped: a host that reaps every child (a SIGCHLD handler that waits for any) may take it
// first, and its number may then be another process's.
#include <chrono>
#include <string>

#include <sys/types.h>

namespace Velna {

class CleanChild {
public:
    CleanChild() = default;
    // Stops the child, should it still run.
    ~CleanChild();
    CleanChild(const CleanChild&) = delete;
    CleanChild& operator=(const CleanChild&) = delete;

    // Starts program (a full path, no arguments) with channel as its descriptors 0 and 1; the
    // caller keeps and closes its own channel descriptor. False when it cannot be started.
    bool Start(const std::string& program, int channel);

    // Waits at most grace for its end (looked for every millisecond), then stops it.
    void Finish(std::chrono::milliseconds grace);

    // Kills the child unless it has ended and been reaped, and reaps it. Returns at once when
    // there is none.
    void Stop();

private:
    // Whether it has ended; reaps it then. Also true once another has reaped it.
    bool Ended();
    void Forget();

    pid_t m_pid = -1;
    int m_pidfd = -1;  // -1 without one (a kernel without pidfds): the reap state tells, by its number
};

}  // namespace Velna
