#include "common/tests/ChildProcess.h"

#include "common/tests/ScopedEnv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace JurnTest {

namespace {

const char kRoleVariable[] = "JURN_TEST_CHILD_ROLE";
const char kArgsVariable[] = "JURN_TEST_CHILD_ARGS";
const char kSeparator = '\x1f';

std::map<std::string, ChildRole>& Roles() {
    static std::map<std::string, ChildRole> roles;
    return roles;
}

// In a child, runs its role before any test and ends the process with the role's result. It runs
// from the global test environment, so that every role has been registered by then.
class ChildRoleDispatcher : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv(kRoleVariable);
        if (role == nullptr)
            return;
        ChildArgs args;
        const char* joined = std::getenv(kArgsVariable);
        std::string rest = joined != nullptr ? joined : "";
        size_t start = 0;
        while (start <= rest.size() && !rest.empty()) {
            size_t end = rest.find(kSeparator, start);
            if (end == std::string::npos)
                end = rest.size();
            args.push_back(rest.substr(start, end - start));
            start = end + 1;
        }
        auto found = Roles().find(role);
        std::exit(found == Roles().end() ? 90 : found->second(args));
    }
};

::testing::Environment* const dispatcher = ::testing::AddGlobalTestEnvironment(new ChildRoleDispatcher);

}  // namespace

ChildRoleRegistration::ChildRoleRegistration(const char* name, ChildRole role) { Roles()[name] = role; }

pid_t StartChild(const std::string& role, const ChildArgs& args, const ChildEnv& env, const std::string& folder) {
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            joined += kSeparator;
        joined += args[i];
    }
    ChildEnv all = env;
    all.emplace_back(kRoleVariable, role);
    all.emplace_back(kArgsVariable, joined);

    std::vector<std::string> entries = EnvironmentWith(all);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    // No test filter: the framework sets up its environments only when some test is to run.
    char* argv[] = {self, nullptr};

    pid_t pid = fork();
    if (pid == 0) {
        // The test framework's own chatter from the child is not wanted; its errors are.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(92);
        execve(self, argv, envp.data());
        _exit(91);
    }
    return pid;
}

int WaitChild(pid_t pid) {
    if (pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChildren(const std::string& role, const std::vector<ChildArgs>& argsPerChild, const ChildEnv& env) {
    std::vector<pid_t> pids;
    for (const ChildArgs& args : argsPerChild)
        pids.push_back(StartChild(role, args, env));
    int failed = 0;
    for (pid_t pid : pids)
        if (WaitChild(pid) != 0)
            ++failed;
    return failed;
}

}  // namespace JurnTest
