#pragma once
// Runs a step of a test in a child made by fork() without exec, as a program that forks does. The
// child reports what went wrong as text through a pipe and ends with _exit: neither the test
// framework nor the exit handlers of the test program run in it.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace JurnTest {

// What a step in the child found wrong, one line per check that failed, sent to the parent at once:
// a child that hangs later still tells what it found before.
class ChildReport {
public:
    explicit ChildReport(int fd) : m_fd(fd) {}
    void Check(bool ok, const std::string& what) {
        if (ok)
            return;
        m_failed = true;
        const std::string line = what + "\n";
        for (size_t written = 0; written < line.size();) {
            const ssize_t n = write(m_fd, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            written += static_cast<size_t>(n);
        }
    }
    bool Failed() const { return m_failed; }

private:
    int m_fd;
    bool m_failed = false;
};

// Runs the step in a child and returns its report: empty when every check passed. A child that did
// not report, died or has not ended within the limit (only a bound that turns a hang into a
// failure; it is then killed) gives a report that says so.
inline std::string RunInForkedChild(const std::function<void(ChildReport&)>& step,
                                    std::chrono::seconds limit = std::chrono::seconds(120)) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "no fork";
    }
    if (pid == 0) {
        close(fds[0]);
        ChildReport report(fds[1]);
        try {
            step(report);
        } catch (const std::exception& e) {
            report.Check(false, std::string("exception: ") + e.what());
        } catch (...) {
            report.Check(false, "an exception of unknown type");
        }
        _exit(report.Failed() ? 1 : 0);
    }
    close(fds[1]);
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd readable = {fds[0], POLLIN, 0};
        const int polled = left <= 0 ? 0 : poll(&readable, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = n == 0;  // the child closed its end: it exits
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended)
        return text + "the child had not ended after " + std::to_string(limit.count()) + " s: killed";
    if (WIFSIGNALED(status))
        return text + "the child died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && text.empty()))
        return "the child ended with status " + std::to_string(status);
    return text;
}

}  // namespace JurnTest
