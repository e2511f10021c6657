#include "applayer/network/PacScriptRun.h"

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Velna {

namespace {

using Clock = std::chrono::steady_clock;

// A reply longer than this (an answer of megabytes, endless engine messages) is no answer.
const size_t kMaxReplyBytes = 1024 * 1024;
// How long the evaluator may take to end once it has closed its end of the socket, and how often
// that end is looked for meanwhile.
constexpr std::chrono::seconds kExitGrace(1);
const useconds_t kExitPollMicroseconds = 1000;

// Scripts that ran out of time lately, by their SHA-256: a script that does not end keeps not
// ending, and running it again for each request of a task would hold the task (and a program that
// waits for it to end) that long once more. Remembered for a while only, so that a script that ran
// out of time on a machine busy for a moment is run again later.
class OverrunScripts {
public:
    static OverrunScripts& Instance() {
        static OverrunScripts instance;
        return instance;
    }
    bool Contains(const std::string& digest) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Forget();
        for (const Overrun& known : m_overruns)
            if (known.digest == digest)
                return true;
        return false;
    }
    void Add(const std::string& digest) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overruns.push_back({digest, Clock::now()});
        if (m_overruns.size() > kKept)
            m_overruns.pop_front();
    }

private:
    struct Overrun {
        std::string digest;
        Clock::time_point when;
    };
    void Forget() {
        while (!m_overruns.empty() && Clock::now() - m_overruns.front().when > kPacOverrunRemembered)
            m_overruns.pop_front();
    }
    static const size_t kKept = 16;
    std::mutex m_mutex;
    std::deque<Overrun> m_overruns;
};

std::string DigestOf(const std::string& script) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(script.data(), script.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

// Our end of the socket to the evaluator; the evaluator's process, killed and reaped on every way out.
class Evaluator {
public:
    Evaluator() = default;
    ~Evaluator() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_pid > 0)
            Stop();
    }
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    bool Start(const std::string& program) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        m_fd = ends[0];
        // The evaluator's end goes onto its descriptors 0 and 1; one that is itself 0 or 1 (a host
        // that closed them) is moved out of the way first.
        int childEnd = ends[1];
        if (childEnd < 3) {
            childEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
            ::close(ends[1]);
            if (childEnd < 0)
                return false;
        }
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            ::close(childEnd);
            return false;
        }
        bool ok = posix_spawn_file_actions_adddup2(&actions, childEnd, 0) == 0 &&
                  posix_spawn_file_actions_adddup2(&actions, childEnd, 1) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        ok = ok && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(childEnd);
        if (!ok)
            return false;
        m_pid = pid;
        return ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK) == 0;
    }

    // Sends input, then reads the reply until the evaluator closes its end or the reply grows past
    // kMaxReplyBytes; false when the deadline comes first.
    bool Exchange(const std::string& input, std::string& reply, Clock::time_point deadline) {
        size_t sent = 0;
        bool inputClosed = false;
        for (;;) {
            if (sent == input.size() && !inputClosed) {
                ::shutdown(m_fd, SHUT_WR);
                inputClosed = true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd entry{m_fd, static_cast<short>(POLLIN | (inputClosed ? 0 : POLLOUT)), 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(left));
            if (ready < 0 && errno != EINTR)
                return true;  // nothing more can be read: the reply is what came
            if (ready <= 0)
                continue;
            if (!inputClosed && (entry.revents & POLLOUT)) {
                const ssize_t written =
                    ::send(m_fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (written > 0)
                    sent += static_cast<size_t>(written);
                else if (written < 0 && errno != EAGAIN && errno != EINTR)
                    sent = input.size();  // the evaluator is gone: its reply, if any, still counts
            }
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                    return true;
                if (got > 0)
                    reply.append(buffer, static_cast<size_t>(got));
                if (reply.size() > kMaxReplyBytes)
                    return true;
            }
        }
    }

    // Waits for the evaluator's end, which follows its closing of the socket at once: a little
    // while at most, then it is stopped. A host that reaps every child may have taken it already;
    // one that is still there is ours to stop.
    void Finish() {
        const Clock::time_point until = Clock::now() + kExitGrace;
        for (;;) {
            int status = 0;
            const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid || (got < 0 && errno != EINTR)) {
                m_pid = -1;
                return;
            }
            if (got == 0 && Clock::now() >= until) {
                Stop();
                return;
            }
            if (got == 0)
                ::usleep(kExitPollMicroseconds);
        }
    }

    void Stop() {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    int m_fd = -1;
    pid_t m_pid = -1;
};

}  // namespace

std::string PacEvaluatorPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PacEvaluatorPath), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string library(info.dli_fname);
    const size_t slash = library.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return library.substr(0, slash + 1) + kPacEvaluatorProgramName;
}

PacScriptRun RunPacScript(const std::string& script, const std::string& targetUrl, const std::string& host) {
    PacScriptRun run;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kPacScriptSeconds);
    const std::string digest = DigestOf(script);
    if (!digest.empty() && OverrunScripts::Instance().Contains(digest)) {
        run.outcome = PacScriptRun::OutOfTime;
        run.overranBefore = true;
        return run;
    }
    const std::string program = PacEvaluatorPath();
    Evaluator evaluator;
    if (program.empty() || ::access(program.c_str(), X_OK) != 0 || !evaluator.Start(program))
        return run;

    // The evaluator reads the target, its host and the script, each but the last ended by a zero
    // byte; it answers 'A' with the script's answer, or 'F', then a zero byte and the engine's lines.
    std::string input = targetUrl;
    input += '\0';
    input += host;
    input += '\0';
    input += script;
    std::string reply;
    if (!evaluator.Exchange(input, reply, deadline)) {
        evaluator.Stop();
        if (!digest.empty())
            OverrunScripts::Instance().Add(digest);
        run.outcome = PacScriptRun::OutOfTime;
        return run;
    }
    if (reply.size() > kMaxReplyBytes)
        evaluator.Stop();
    else
        evaluator.Finish();
    const size_t end = reply.find('\0');
    if (end == std::string::npos || end == 0 || reply.size() > kMaxReplyBytes) {
        run.outcome = PacScriptRun::Failed;
        return run;
    }
    run.engineMessages = reply.substr(end + 1);
    run.outcome = reply[0] == 'A' ? PacScriptRun::Answered : PacScriptRun::Failed;
    if (run.outcome == PacScriptRun::Answered)
        run.answer = reply.substr(1, end - 1);
    return run;
}

}  // namespace Velna
