/*
 * Runs a private X server and acts on its windows through command-line programs. Spawn starts each
 * child process, both the Xvfb that an XServer object owns until its destructor and the short
 * commands that RunProgram waits for. The window functions build on RunProgram and parse what
 * xdotool prints. Children inherit this process's environment, so DISPLAY has to name the server
 * before they are used.
 */
#include "xserver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The argument pointers borrow the strings of argv, which must hold at least the program name. A
// negative stdoutFd leaves standard output unredirected.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

}  // namespace

XServer::XServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                  -1);
    // With our copy of the write end closed, the read below ends instead of hanging if Xvfb exits
    // before it reports a display.
    close(pipeFds[1]);
    std::string number;
    char ch;
    while (m_pid > 0 && read(pipeFds[0], &ch, 1) == 1 && ch != '\n')
        number.push_back(ch);
    close(pipeFds[0]);
    if (!number.empty())
        m_display = ":" + number;
}

XServer::~XServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = Spawn(argv, pipeFds[1]);
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (pipeFds[0] >= 0) {
        // Draining the pipe comes before waitpid, as a child that fills it would block and never
        // exit.
        if (pid > 0)
            *output = ReadAll(pipeFds[0]);
        close(pipeFds[0]);
    }
    if (pid <= 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string WaitForHelperWindow(const std::string& except) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::string output;
        if (RunProgram(
                {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--class", "jurn-dlgswin32-helper"},
                &output) != 0)
            return std::string();
        size_t start = 0;
        // With "12\n34\n" and "12" excepted, the first pass skips "12", start moves to 3 and "34"
        // is returned.
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string window = output.substr(start, end - start);
            if (!window.empty() && window != except)
                return window;
        }
        usleep(100 * 1000);  // only the excepted window so far; xdotool cannot wait for a second one
    }
    return std::string();
}

std::string WindowPosition(const std::string& window) {
    std::string output;
    if (RunProgram({"xdotool", "getwindowgeometry", window}, &output) != 0)
        return std::string();
    const std::string label = "Position: ";
    const size_t start = output.find(label);
    if (start == std::string::npos)
        return std::string();
    // From "Position: 10,20 (screen: 0)" this cuts "10,20", stopping at the space.
    const size_t end = output.find_first_of(" \n", start + label.size());
    return output.substr(start + label.size(), end - start - label.size());
}

bool TypeInto(const std::string& window, const std::vector<std::string>& keys) {
    if (RunProgram({"timeout", "20", "xdotool", "windowfocus", "--sync", window}) != 0)
        return false;
    std::vector<std::string> command = {"timeout", "20", "xdotool", "key", "--delay", "30"};
    command.insert(command.end(), keys.begin(), keys.end());
    // No window is named here, so the keys go to whichever one has the focus; that is why focusing
    // comes first.
    return RunProgram(command) == 0;
}
