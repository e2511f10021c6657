#include "harness_client.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace mdrvtest {

std::uint32_t Reply::rc() const {
    auto it = values.find("rc");
    if (it == values.end())
        throw std::runtime_error("the harness answered: " + line);
    return static_cast<std::uint32_t>(std::stoul(it->second, nullptr, 16));
}

std::string Reply::operator[](const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? "<missing>" : it->second;
}

std::string binDir() { return JURN_MDRV_BIN; }

namespace {

// The errno of execve(program) in a child process; 0 when the kernel started it (it then prints its
// usage, as it got no library, and ends).
int ExecErrno(const std::string& program) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return errno;
    }
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execv(program.c_str(), argv);
        const int error = errno;
        (void)!write(report[1], &error, sizeof(error));
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    if (read(report[0], &error, sizeof(error)) != static_cast<ssize_t>(sizeof(error)))
        error = 0;
    close(report[0]);
    waitpid(pid, nullptr, 0);
    return error;
}

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// The kernel's answer (an errno, 0: it runs) to the 32-bit harness, asked once per test program:
// CTest runs each case in a process of its own, so the answer is kept in the folder of the
// program's bench, one file per pcscd started there (a new run asks anew).
int KernelAnswerTo(const std::string& program) {
    std::string kept;
    if (const char* socket = std::getenv("PCSCLITE_CSOCK_NAME")) {
        const std::string path(socket);
        const std::string bench = path.substr(0, path.rfind('/'));
        std::ifstream pidFile(bench + "/pcscd.pid");
        std::string pid;
        if (pidFile >> pid)
            kept = bench + "/exec32-answer-" + pid;
    }
    int error = 0;
    if (!kept.empty()) {
        std::ifstream answer(kept);
        if (answer >> error)
            return error;
    }
    error = ExecErrno(program);
    if (!kept.empty())
        std::ofstream(kept) << error << "\n";
    return error;
}

// How the 32-bit harness starts: directly, or through qemu-i386 where the kernel refuses 32-bit
// programs ("Exec format error") or JURN_MDRV_EMULATE32=1 asks for the emulation (so that this path
// can be tried on any machine).
struct Launch32 {
    std::string emulator;  // empty: run directly
    std::string refusal;   // why the harness cannot start at all
};

const Launch32& HowToLaunch32(const std::string& program) {
    static const Launch32 launch = [&program] {
        Launch32 result;
        const char* force = std::getenv("JURN_MDRV_EMULATE32");
        const bool forced = force && std::string(force) == "1";
        std::string why = "JURN_MDRV_EMULATE32=1 asks for qemu-i386";
        if (!forced) {
            const int error = KernelAnswerTo(program);
            if (error != ENOEXEC)
                return result;
            why = "the kernel cannot run 32-bit programs (" + std::string(std::strerror(error)) + ")";
        }
        result.emulator = FindInPath("qemu-i386");
        if (result.emulator.empty())
            result.refusal = why + ", and qemu-i386 is not installed (Debian's qemu-user)";
        else
            std::fprintf(stderr, "minidriver tests: %s: the 32-bit harness runs under %s\n", why.c_str(),
                         result.emulator.c_str());
        return result;
    }();
    return launch;
}

}  // namespace

Harness::Harness(int bits, const std::map<std::string, std::string>& env, const std::string& folder) {
    signal(SIGPIPE, SIG_IGN);  // a harness that died shows as an answer, not as the end of the test
    const std::string program = binDir() + "/jurn-mdrv-host" + std::to_string(bits);
    const std::string library = binDir() + "/libjurn-mdrv" + std::to_string(bits) + ".so";
    std::vector<std::string> command{program, library};
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
        all[name] = value;
    if (bits == 32) {
        const Launch32& launch = HowToLaunch32(program);
        if (!launch.refusal.empty())
            throw std::runtime_error("the harness did not start: " + launch.refusal);
        if (!launch.emulator.empty()) {
            command.insert(command.begin(), launch.emulator);
            // Under emulation LeakSanitizer never ends its exit scan; the 64-bit harness and the
            // harness's own count of outstanding allocations still catch leaks.
            std::string& asan = all["ASAN_OPTIONS"];
            asan += (asan.empty() ? "" : ":") + std::string("detect_leaks=0");
        }
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : all)
        entries.push_back(name + "=" + value);

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> envp;
        for (std::string& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    const std::string first = readLine();
    if (first != "ready")
        throw std::runtime_error("the harness did not start: " + first);
}

Harness::~Harness() {
    if (pid_ > 0)
        finish();
}

std::string Harness::readLine() {
    for (;;) {
        auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        char buffer[4096];
        ssize_t n = read(fromChild_, buffer, sizeof(buffer));
        if (n <= 0)
            return "error the harness ended";
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

Reply Harness::call(const std::string& request) {
    send(request);
    return receive();
}

void Harness::send(const std::string& request) {
    const std::string line = request + "\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("the harness is gone");
}

Reply Harness::receive() {
    Reply reply;
    reply.line = readLine();
    std::istringstream words(reply.line);
    std::string word;
    while (words >> word) {
        auto eq = word.find('=');
        if (eq != std::string::npos)
            reply.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return reply;
}

int Harness::finish() {
    if (pid_ <= 0)
        return -1;
    const char quit[] = "quit\n";
    (void)!write(toChild_, quit, sizeof(quit) - 1);
    close(toChild_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(fromChild_);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace mdrvtest
