#pragma once
// Runs the minidriver harness (jurn-mdrv-host64 or -host32 with its library) as a child process
// and talks to it one request line at a time.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace mdrvtest {

struct Reply {
    std::string line;
    std::map<std::string, std::string> values;
    bool ok() const { return rc() == 0; }
    std::uint32_t rc() const;
    std::string operator[](const std::string& name) const;
};

class Harness {
public:
    // `bits` 64 or 32; `env` is added to (or replaces in) the test's environment. The harness
    // starts from `folder` when one is given, else from the test's current folder.
    Harness(int bits, const std::map<std::string, std::string>& env, const std::string& folder = "");
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Reply call(const std::string& request);
    // The two halves of call(), for a request that waits (a PIN pad) while the test acts.
    void send(const std::string& request);
    Reply receive();
    // Ends the harness and returns its exit status (3: allocations left outstanding).
    int finish();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    std::string readLine();
};

std::string binDir();

}  // namespace mdrvtest
