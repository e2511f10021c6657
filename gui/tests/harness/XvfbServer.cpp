#include "XvfbServer.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace guitest {

namespace {
constexpr int kStopGuardMs = 30000;

// The process ID, made unique within the process for a second server above the range of process
// IDs (at most 2^22 on Linux).
std::string OwnDisplayNumber() {
    static std::atomic<int> started{0};
    return std::to_string(static_cast<long>(getpid()) + (static_cast<long>(started++) << 22));
}
}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("XvfbServer: pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(fds[1]);
    const std::string display = ":" + OwnDisplayNumber();
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("XvfbServer: fork failed");
    if (m_pid == 0) {
        close(fds[0]);
        // GLX with Mesa's software renderer is what the interface draws with.
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "+extension", "GLX", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number and a new line once it accepts clients.
    std::string number;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("XvfbServer: Xvfb did not start");
    }
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (m_pid <= 0)
        return;
    // An X server that does not end on SIGTERM must not hold the test program's end for ever: past
    // a guard time it is killed.
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    kill(m_pid, SIGTERM);
    if (exited >= 0) {
        pollfd wait{exited, POLLIN, 0};
        while (poll(&wait, 1, kStopGuardMs) < 0 && errno == EINTR) {
        }
        if (!(wait.revents & POLLIN))
            kill(m_pid, SIGKILL);
        close(exited);
    }
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace guitest
