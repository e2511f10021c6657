#pragma once
// Runs this test program again as a separate process that plays one role (a writer, a logger),
// so that tests can check what several real processes do to shared files at once.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace JurnTest {

using ChildArgs = std::vector<std::string>;
using ChildRole = int (*)(const ChildArgs& args);

// Makes `role` startable under `name`; use at namespace scope in the test file that owns the role.
struct ChildRoleRegistration {
    ChildRoleRegistration(const char* name, ChildRole role);
};

// Environment variables to set in the child, on top of the test's own environment.
using ChildEnv = std::vector<std::pair<std::string, std::string>>;

// The child starts from `folder` when one is given, else from the test's own current folder.
pid_t StartChild(const std::string& role, const ChildArgs& args, const ChildEnv& env = {},
                 const std::string& folder = "");
// The child's exit status, or -1 when it did not exit normally.
int WaitChild(pid_t pid);
// Starts the role once per argument list, waits for all, and returns how many failed.
int RunChildren(const std::string& role, const std::vector<ChildArgs>& argsPerChild, const ChildEnv& env = {});

}  // namespace JurnTest
