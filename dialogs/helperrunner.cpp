// Windows for a process without a QApplication: the helper program shows them. It gets its end
// of a socket pair as descriptor 3, reads the request from it and writes the answer back; the PIN
// thus never appears in its arguments or environment. Closing our end tells it to go away.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dialogs/dialogrunner.h"
#include "dialogs/dlglog.h"
#include "dialogs/helperlocation.h"
#include "dialogs/helperprotocol.h"

extern char** environ;

namespace Velna::Dlg {
namespace {

constexpr int kHelperFd = 3;

// Our end of the socket, shared with the handler that closes a PIN-pad prompt from another thread.
class HelperChannel {
public:
    explicit HelperChannel(int fd) : m_fd(fd) {}
    ~HelperChannel() { Shut(); }

    int fd() const { return m_fd; }

    void SendClose() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_shut)
            WriteFrame(m_fd, EncodeClose());
    }

    void Shut() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_shut) {
            m_shut = true;
            ::close(m_fd);
        }
    }

private:
    std::mutex m_mutex;
    int m_fd;
    bool m_shut = false;
};

// Its standard streams lead nowhere, so an end that was not its own is said in the log.
void LogAbnormalEnd(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        DlgLog(DlgLogLevel::Warning, "  --> PIN dialog helper ended with exit status %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        DlgLog(DlgLogLevel::Warning, "  --> PIN dialog helper ended by signal %d", WTERMSIG(status));
}

// Waits for the helper to exit; one that does not within a few seconds of losing its socket is
// killed, so that no caller hangs on it.
void Reap(pid_t pid) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            LogAbnormalEnd(status);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    DlgLog(DlgLogLevel::Warning, "  --> PIN dialog helper still ran after its socket was closed: killed");
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool Spawn(const std::string& program, int childEnd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // dup2 onto descriptor 3 clears close-on-exec there; every other descriptor of ours has it set.
    bool ok = posix_spawn_file_actions_adddup2(&actions, childEnd, kHelperFd) == 0;
    // The caller's terminal is not the helper's to write on (it logs what Qt says); neither is its
    // input to hold.
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ok = ok && posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                                    stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0) == 0;
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ok = ok && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

}  // namespace

DialogAnswer RunDialogInHelper(const DialogRequest& request, const OpenedHandler& opened) {
    if (!DisplayAvailable()) {
        DLG_DEBUG("  --> no display: the dialog cannot be shown");
        return DialogAnswer::NoWindow();
    }
    const std::string program = HelperProgramPath();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        DlgLog(DlgLogLevel::Warning, "  --> PIN dialog helper not found: %s", program.c_str());
        return DialogAnswer::NoWindow();
    }

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return DialogAnswer::NoWindow();
    auto channel = std::make_shared<HelperChannel>(ends[0]);
    pid_t pid = -1;
    const bool started = Spawn(program, ends[1], pid);
    ::close(ends[1]);
    if (!started) {
        DlgLog(DlgLogLevel::Warning, "  --> PIN dialog helper could not be started: %s", program.c_str());
        return DialogAnswer::NoWindow();
    }

    DialogAnswer answer = DialogAnswer::NoWindow();
    if (WriteFrame(channel->fd(), EncodeRequest(request))) {
        if (opened)
            opened([channel] { channel->SendClose(); });
        SecureBytes payload;
        // A helper that ends without an answer could not show its window.
        if (ReadFrame(channel->fd(), payload) == ReadStatus::Frame && !DecodeAnswer(payload, answer)) {
            DlgLog(DlgLogLevel::Error, "  --> PIN dialog helper sent a malformed answer");
            answer = DialogAnswer::Failure();
        }
    }
    channel->Shut();
    Reap(pid);
    return answer;
}

}  // namespace Velna::Dlg
