/*
 * Starts other programs with posix_spawnp, either to run to their end (RunProgram) or to talk to
 * while they run (BackgroundProgram). For the latter, a reader thread in Collect gathers standard
 * output and error into one text under the mutex and signals each change, while the waiting
 * methods look through that text on the caller's thread. The end of the output marks the end of
 * the program for the waiters, and the destructor terminates the program before it joins the
 * thread.
 */
#include "Programs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>

extern char** environ;

namespace JurnTest {

// Returns the exit code, or -1 when the program could not be started or did not exit by itself, as
// when a signal ended it. Output is appended to what the string already holds.
int RunProgram(const std::vector<std::string>& arguments, std::string* output) {
    if (arguments.empty())
        return -1;
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the spawn; the list must end with
    // a null pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that dup2 makes
    // at 1 and 2 do not inherit the flag and stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t child = -1;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a writing end, the read below would never see the end of the output.
    close(pipeFds[1]);
    if (started == 0 && output) {
        char buffer[4096];
        ssize_t n;
        // Read to the end before waiting for the child: one that fills the pipe would otherwise
        // block in its write and never exit.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                output->append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        throw std::runtime_error("no program");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int inputFds[2];
    int outputFds[2];
    if (pipe2(inputFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(outputFds, O_CLOEXEC) != 0) {
        close(inputFds[0]);
        close(inputFds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outputFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outputFds[1], 2);
    const int started = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. Keeping the output's writing end here would stop Collect from
    // ever seeing the end.
    close(inputFds[0]);
    close(outputFds[1]);
    m_input = inputFds[1];
    m_output = outputFds[0];
    if (started != 0) {
        close(m_input);
        close(m_output);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    // A program that went away must fail a Write, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Started last, since a constructor that throws with a running thread as a member would end
    // the whole process.
    m_reader = std::thread([this] { Collect(); });
}

// The order matters: the program's end closes its side of the output, which lets Collect return
// and the join finish, and m_output must stay open until then.
BackgroundProgram::~BackgroundProgram() {
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reader.join();  // the output ends with the program
    CloseInput();
    close(m_output);
}

void BackgroundProgram::Collect() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Taken only after the read, so that waiters are not shut out while the program is silent.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n <= 0) {
            m_ended = true;
            m_changed.notify_all();
            return;
        }
        m_collected.append(buffer, static_cast<size_t>(n));
        m_changed.notify_all();
    }
}

std::string BackgroundProgram::WaitForOutput(const std::string& text) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // There is no time limit: the wait ends with the text or with the program.
    m_changed.wait(lock, [&] { return m_ended || m_collected.find(text) != std::string::npos; });
    // Looked for again because the text may have come in just before the end. The whole output so
    // far is returned, not only the match.
    if (m_collected.find(text) == std::string::npos)
        throw std::runtime_error("the program ended without writing \"" + text + "\":\n" + m_collected);
    return m_collected;
}

std::string BackgroundProgram::WaitForLine(const std::string& start) {
    std::string line;
    // Reads m_collected, so it must be called with the mutex held.
    const auto found = [&] {
        for (size_t at = 0; at < m_collected.size();) {
            const size_t end = m_collected.find('\n', at);
            // An unfinished line does not count yet: with "port=80" received and no line break,
            // more digits could still follow.
            if (end == std::string::npos)
                return false;
            if (m_collected.compare(at, start.size(), start) == 0) {
                line = m_collected.substr(at, end - at);
                return true;
            }
            at = end + 1;
        }
        return false;
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ended || found(); });
    if (line.empty())
        throw std::runtime_error("the program ended without a line \"" + start + "...\":\n" + m_collected);
    return line;
}

std::string BackgroundProgram::Output() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_collected;
}

void BackgroundProgram::Write(const std::string& data) {
    size_t written = 0;
    while (written < data.size()) {
        // A pipe may take only part of the data, so the rest is sent from where the last write
        // stopped.
        const ssize_t n = write(m_input, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("the program does not read its input");
        written += static_cast<size_t>(n);
    }
}

void BackgroundProgram::CloseInput() {
    if (m_input >= 0)
        close(m_input);
    // Marks the input as closed, so that the destructor's call after an earlier one does not close
    // a descriptor number that may since belong to something else.
    m_input = -1;
}

}  // namespace JurnTest
