#include "harness_client.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

Harness::Harness(int bits, const std::map<std::string, std::string>& env) {
    signal(SIGPIPE, SIG_IGN);  // a harness that died shows as an answer, not as the end of the test
    const std::string program = binDir() + "/jurn-mdrv-host" + std::to_string(bits);
    const std::string library = binDir() + "/libjurn-mdrv" + std::to_string(bits) + ".so";
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
        all[name] = value;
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
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(library.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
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
