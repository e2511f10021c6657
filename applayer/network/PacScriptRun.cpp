#include "applayer/network/PacScriptRun.h"

#include "applayer/network/CleanChild.h"
#include "common/Util.h"

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Velna {

namespace {

using Clock = std::chrono::steady_clock;

// How long the evaluator may take to end once it has closed its end of the socket.
constexpr std::chrono::milliseconds kExitGrace(1000);

// Questions that a script ran out of time for lately: its SHA-256 with the host it was asked for. A
// script that does not end for a host (a loop for that host, a name look-up that hangs) keeps not
// ending for it, and running it again for each request of a task would hold the task (and a
// program that waits for it to end) that long once more; for another host it may answer at once.
// Remembered for a while only, so that a script that ran out of time on a machine busy for a moment
// is run again later.
class OverrunQuestions {
public:
    static OverrunQuestions& Instance() {
        static OverrunQuestions instance;
        return instance;
    }
    bool Contains(const std::string& question) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Forget();
        for (const Overrun& known : m_overruns)
            if (known.question == question)
                return true;
        return false;
    }
    void Add(const std::string& question) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overruns.push_back({question, Clock::now()});
        if (m_overruns.size() > kKept)
            m_overruns.pop_front();
    }

private:
    struct Overrun {
        std::string question;
        Clock::time_point when;
    };
    void Forget() {
        while (!m_overruns.empty() && Clock::now() - m_overruns.front().when > kPacOverrunRemembered)
            m_overruns.pop_front();
    }
    static const size_t kKept = 64;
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

// The question as the evaluator's answers are remembered by: the script's digest and the host.
std::string QuestionOf(const std::string& script, const std::string& host) {
    const std::string digest = DigestOf(script);
    return digest.empty() ? digest : digest + '\0' + host;
}

// Our end of the socket to the evaluator, and the evaluator's process, stopped and reaped on every
// way out.
class Evaluator {
public:
    Evaluator() = default;
    ~Evaluator() {
        if (m_fd >= 0)
            ::close(m_fd);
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
        const bool started = m_process.Start(program, childEnd);
        ::close(childEnd);
        return started && ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK) == 0;
    }

    // Sends input, then reads the reply until the evaluator closes its end or the reply grows past
    // kPacMaxReplyBytes; false when the deadline comes first.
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
                if (reply.size() > kPacMaxReplyBytes)
                    return true;
            }
        }
    }

    // Waits for the evaluator's end, which follows its closing of the socket at once: a little
    // while at most, then it is stopped.
    void Finish() { m_process.Finish(kExitGrace); }
    void Stop() { m_process.Stop(); }

private:
    int m_fd = -1;
    CleanChild m_process;
};

// The UTF-16 unit of the escape at text[at] (a backslash, "u" and four hexadecimal digits); -1 when
// none begins there.
long UnitAt(const std::string& text, size_t at) {
    if (text.compare(at, 2, "\\u") != 0 || at + 6 > text.size())
        return -1;
    for (size_t i = at + 2; i < at + 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return -1;
    return std::strtol(text.substr(at + 2, 4).c_str(), nullptr, 16);
}

// The evaluator's answer (printable ASCII, other characters as escapes of their UTF-16 units) as
// UTF-8. Half of a surrogate pair, and a byte that the evaluator would have escaped (an answer that
// came without its escapes: a script that kept its function from being wrapped), is U+FFFD: a
// character no keyword, host or port holds, where the engine would have given a byte of its own
// choosing.
std::string AnswerFromEscapes(const std::string& escaped) {
    const wchar_t replacement = 0xFFFD;
    std::wstring answer;
    answer.reserve(escaped.size());
    for (size_t at = 0; at < escaped.size();) {
        const long unit = UnitAt(escaped, at);
        if (unit < 0) {
            const auto c = static_cast<unsigned char>(escaped[at++]);
            answer += c >= 0x20 && c < 0x7F && c != '\\' ? static_cast<wchar_t>(c) : replacement;
            continue;
        }
        at += 6;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = UnitAt(escaped, at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 6;
                answer += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        answer += unit >= 0xD800 && unit <= 0xDFFF ? replacement : static_cast<wchar_t>(unit);
    }
    return utilStringNarrow(answer);
}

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
    const std::string question = QuestionOf(script, host);
    if (!question.empty() && OverrunQuestions::Instance().Contains(question)) {
        run.outcome = PacScriptRun::OutOfTime;
        run.overranBefore = true;
        return run;
    }
    const std::string program = PacEvaluatorPath();
    Evaluator evaluator;
    if (program.empty() || ::access(program.c_str(), X_OK) != 0 || !evaluator.Start(program))
        return run;

    // The evaluator reads the target, its host and the script, each but the last ended by a zero
    // byte; it answers 'A' with the script's answer in escapes, or 'F', then a zero byte and the
    // engine's lines.
    std::string input = targetUrl;
    input += '\0';
    input += host;
    input += '\0';
    input += script;
    std::string reply;
    if (!evaluator.Exchange(input, reply, deadline)) {
        evaluator.Stop();
        if (!question.empty())
            OverrunQuestions::Instance().Add(question);
        run.outcome = PacScriptRun::OutOfTime;
        return run;
    }
    if (reply.size() > kPacMaxReplyBytes) {
        evaluator.Stop();
        run.outcome = PacScriptRun::TooLong;
        return run;
    }
    evaluator.Finish();
    const size_t end = reply.find('\0');
    if (end == std::string::npos || end == 0) {
        run.outcome = PacScriptRun::Failed;
        return run;
    }
    run.engineMessages = reply.substr(end + 1);
    run.outcome = reply[0] == 'A' ? PacScriptRun::Answered : PacScriptRun::Failed;
    if (run.outcome == PacScriptRun::Answered)
        run.answer = AnswerFromEscapes(reply.substr(1, end - 1));
    return run;
}

}  // namespace Velna
