#include "EndWatch.h"

#include "Programs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace guitest {

namespace {

// Ending takes a second or two, ten times that on a loaded machine; this is only a guard.
constexpr std::chrono::seconds kEndGuard{180};

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line))
        text += (text.empty() ? "" : " ") + line;
    return text;
}

std::string StatusLine(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return line;
    }
    return "";
}

// Without gdb: each thread's name, its scheduler state and the kernel function it waits in.
void PrintThreadStates() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::fprintf(stderr, "  thread %s \"%s\" %s, waiting in %s\n", entry->d_name, FileText(task + "/comm").c_str(),
                     StatusLine(task + "/status", "State:").c_str(), FileText(task + "/wchan").c_str());
    }
    closedir(tasks);
}

// gdb's backtrace of every thread; false when gdb could not be run or could not attach.
bool PrintStacksWithGdb() {
    // Yama's default lets only a process's ancestors attach; gdb is our child.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::string stacks;
    const int status = JurnTest::RunProgram(
        {"gdb", "-batch", "-nx", "-p", std::to_string(getpid()), "-ex", "thread apply all bt"}, &stacks);
    std::fputs(stacks.c_str(), stderr);
    return status == 0;
}

void Watch() {
    std::this_thread::sleep_for(kEndGuard);
    std::fprintf(stderr,
                 "EndWatch: the test program has not ended %lld s after its last case; where its threads are:\n",
                 static_cast<long long>(kEndGuard.count()));
    if (!PrintStacksWithGdb())
        PrintThreadStates();
    std::fprintf(stderr, "EndWatch: aborting the program\n");
    std::abort();
}

}  // namespace

void EndWatch::OnEnvironmentsTearDownStart(const ::testing::UnitTest&) {
    // Detached: it sleeps until the process ends, or reports the hang.
    std::thread(Watch).detach();
}

}  // namespace guitest
