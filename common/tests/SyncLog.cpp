/*
 * Puts its own fsync and rename in front of the C library's and notes the calls in a global event
 * list while recording is on. The SyncLog constructor empties the list and starts recording, and
 * the destructor stops it. Because this state is shared by the whole process, only one SyncLog
 * should exist at a time.
 */
#include "common/tests/SyncLog.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> g_recording{false};
std::mutex g_mutex;
std::vector<std::string> g_events;

void Record(const std::string& event) {
    if (!g_recording)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.push_back(event);
}

std::string PathOf(int fd) {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return length < 0 ? "?" : std::string(path, static_cast<size_t>(length));
}

template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT skips this program's own definition; a plain lookup could find the wrapper again
    // and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    if (g_recording)
        Record("fsync " + PathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    // Failed renames are not logged, and the new path can be resolved only once the file is there.
    if (result == 0 && g_recording) {
        char* path = realpath(to, nullptr);
        Record(std::string("rename ") + (path != nullptr ? path : to));
        free(path);
    }
    return result;
}

namespace JurnTest {

SyncLog::SyncLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.clear();
    g_recording = true;
}

SyncLog::~SyncLog() { g_recording = false; }

std::vector<std::string> SyncLog::Events() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_events;
}

bool SyncLog::FolderSyncedAfterRename(const std::string& file, const std::string& folder) const {
    const std::vector<std::string> events = Events();
    const auto renamed = std::find(events.begin(), events.end(), "rename " + file);
    // The search starts at the rename, so a folder sync made before it does not count.
    return renamed != events.end() && std::find(renamed, events.end(), "fsync " + folder) != events.end();
}

}  // namespace JurnTest
