/*
 * Runs a program as a child process that talks over one channel, and makes sure it is reaped.
 * Start() records the child in m_pid and, if the kernel provides one, in m_pidfd, which cannot
 * come to mean another process when the number is reused. Ended() polls, Finish() polls until a
 * deadline, and Stop() kills and waits. All of them lead to Forget(), after which a negative m_pid
 * means there is no child.
 */
#include "applayer/network/CleanChild.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Velna {

namespace {

// posix_spawn's attributes, destroyed on every way out.
class SpawnSetup {
public:
    SpawnSetup() { m_ready = posix_spawn_file_actions_init(&actions) == 0 && posix_spawnattr_init(&attributes) == 0; }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    bool ready() const { return m_ready; }

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

private:
    bool m_ready = false;
};

// waitid, again when a signal interrupted it.
int WaitId(idtype_t type, id_t id, siginfo_t& info, int options) {
    // With WNOHANG, waitid can succeed although nothing has ended; a zero si_pid is how callers
    // recognise that.
    info = siginfo_t{};
    int result;
    while ((result = ::waitid(type, id, &info, options)) < 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace

CleanChild::~CleanChild() { Stop(); }

bool CleanChild::Start(const std::string& program, int channel) {
    Stop();
    SpawnSetup setup;
    if (!setup.ready())
        return false;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The actions run in the child in the order added: the channel must be copied to 0 and 1
    // before everything from 3 up is closed, which for channel 7 includes the original. The signal
    // mask and dispositions are reset because a child would otherwise inherit blocked and ignored
    // signals.
    const bool ok = posix_spawn_file_actions_adddup2(&setup.actions, channel, 0) == 0 &&
                    posix_spawn_file_actions_adddup2(&setup.actions, channel, 1) == 0 &&
                    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
                    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) == 0 &&
                    posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
                    posix_spawnattr_setsigdefault(&setup.attributes, &all) == 0 &&
                    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    if (!ok || posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0)
        return false;
    m_pid = pid;
    m_pidfd = ::pidfd_open(pid, 0);
    // Made before anyone could reap the child, unless it ended at once: then the pidfd may be of
    // another process of that number, which is not ours to wait for.
    siginfo_t info;
    // WNOWAIT only looks, so a child that has already exited can still be reaped later. After
    // Forget() the start still counts as a success, and Ended() returns true at once.
    if (m_pidfd >= 0 && WaitId(P_PIDFD, static_cast<id_t>(m_pidfd), info, WEXITED | WNOHANG | WNOWAIT) < 0)
        Forget();
    return true;
}

bool CleanChild::Ended() {
    if (m_pid < 0)
        return true;
    siginfo_t info;
    // A failing wait means there is no such child of ours any more, for instance because it was
    // reaped elsewhere, and counts as ended. Without WNOWAIT, a successful wait also reaps the
    // child.
    const bool gone = m_pidfd >= 0 ? WaitId(P_PIDFD, static_cast<id_t>(m_pidfd), info, WEXITED | WNOHANG) < 0
                                   : WaitId(P_PID, static_cast<id_t>(m_pid), info, WEXITED | WNOHANG) < 0;
    if (gone || info.si_pid != 0) {
        Forget();
        return true;
    }
    return false;
}

void CleanChild::Finish(std::chrono::milliseconds grace) {
    const auto until = std::chrono::steady_clock::now() + grace;
    // The child is polled before the clock is checked, so one that has already ended is not killed
    // even with a grace of zero.
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= until) {
            Stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CleanChild::Stop() {
    if (m_pid < 0)
        return;
    siginfo_t info;
    // Without a pidfd, the look with WNOWAIT confirms that the number still belongs to our child;
    // an unreaped child keeps its number, so the kill cannot hit a stranger.
    if (m_pidfd >= 0) {
        // A process that has ended is signalled no more, whoever reaped it.
        ::pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
        // Waits without WNOHANG, so Stop() returns only when the killed child is gone and leaves
        // no zombie.
        WaitId(P_PIDFD, static_cast<id_t>(m_pidfd), info, WEXITED);
    } else if (WaitId(P_PID, static_cast<id_t>(m_pid), info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        // Still ours: running (signalled) or ended (reaped below).
        if (info.si_pid == 0)
            ::kill(m_pid, SIGKILL);
        WaitId(P_PID, static_cast<id_t>(m_pid), info, WEXITED);
    }
    Forget();
}

// Drops the record without touching the process. Both values return to -1, so a second call does
// nothing and a stale number is never signalled.
void CleanChild::Forget() {
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
    m_pid = -1;
}

}  // namespace Velna
