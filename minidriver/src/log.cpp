#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "settings_store.h"

namespace mdrv {
namespace {

constexpr const char* kLoggingKey = "Software\\JURN\\Logging";
constexpr const char* kGeneralKey = "Software\\JURN\\general";
constexpr std::size_t kSettingMax = 4800;  // longest value read from the store
constexpr std::size_t kFolderMax = 4799;   // longest folder taken from "log_dirname"
constexpr std::size_t kMessageMax = 2048;  // a longer message is cut
constexpr std::size_t kProgramMax = 512;

// Written only while the library is being loaded, read by every thread afterwards.
// Plain storage, so that the unload hook still finds it after the C++ statics were destroyed.
int g_level = LOG_INFO;
char g_path[5000];

void setPath(const std::string& path) { std::snprintf(g_path, sizeof(g_path), "%s", path.c_str()); }

// A relative folder would be found from the current folder, which is whatever folder the host
// program was started from: such a folder is never taken.
bool absolute(const std::string& folder) { return !folder.empty() && folder[0] == '/'; }

// Empty (no log) when the user's data folder is unknown.
std::string defaultLogPath() {
    std::string data = userDataFolder();
    return absolute(data) ? data + "/SmartCardMinidriverLog/jurn-mdrv.LOG" : std::string();
}

// Opens the log file for appending. The file is the user's own: a link or somebody else's file in
// its place (the temporary folder is shared) gets no line.
int openLog() {
    int fd = open(g_path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

std::string programPath() {
    char path[kProgramMax + 1] = {};
    ssize_t n = readlink("/proc/self/exe", path, kProgramMax);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("Unknown name");
}

bool letThrough(int kind) {
    switch (g_level) {
    case LOG_ERROR:
        return kind == LOG_ERROR;
    case LOG_WARNING:
        return kind <= LOG_WARNING;
    case LOG_INFO:
        return kind <= LOG_INFO;
    case LOG_DEBUG:
        return true;
    default:
        return false;
    }
}

}  // namespace

int logLevel() { return g_level; }
std::string logFilePath() { return g_path; }

void logInit() {
    g_level = LOG_INFO;
    setPath(defaultLogPath());
    const std::string store = machineStorePath();
    std::string level;
    StoreRead read = readStoreText(store, kLoggingKey, "log_level", level);
    if (read == StoreRead::KeyMissing) {
        // No logging key: the temporary folder, when one is named.
        const char* tmp = std::getenv("TMPDIR");
        if (tmp && absolute(tmp) && std::strlen(tmp) <= kSettingMax)
            setPath(std::string(tmp) + "/jurn-mdrv.log");
        return;
    }
    if (read == StoreRead::Found && level.size() <= kSettingMax) {
        if (level == "debug")
            g_level = LOG_DEBUG;
        else if (level == "info")
            g_level = LOG_INFO;
        else if (level == "warning")
            g_level = LOG_WARNING;
        else if (level == "error")
            g_level = LOG_ERROR;
        else if (level == "none")
            g_level = LOG_NONE;
    }
    std::string folder;
    if (readStoreText(store, kLoggingKey, "log_dirname", folder) == StoreRead::Found && absolute(folder)) {
        folder.resize(std::min(folder.size(), kFolderMax));
        setPath(folder + "/jurn-mdrv.log");
    }
}

void logTrace(int kind, const char* tag, const char* format, ...) {
    if (!tag || !format || !letThrough(kind))
        return;
    char message[kMessageMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%02d/%02d/%04d - %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);

    const std::string program = programPath();
    int length = std::snprintf(nullptr, 0, "%s %d %d %s|%30s|%s\n", program.c_str(), static_cast<int>(getpid()),
                               static_cast<int>(syscall(SYS_gettid)), stamp, tag, message);
    if (length <= 0)
        return;
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), "%s %d %d %s|%30s|%s\n", program.c_str(), static_cast<int>(getpid()),
                  static_cast<int>(syscall(SYS_gettid)), stamp, tag, message);
    line.pop_back();

    int fd = openLog();
    if (fd < 0)
        return;
    writeAll(fd, line.data(), line.size());
    close(fd);
}

void logDump(const std::uint8_t* data, std::size_t length) {
    if (!data || length == 0)
        return;
    std::string text;
    text.reserve(length * 3 + length / 16 * 11 + 4);
    char piece[16];
    for (std::size_t i = 0; i < length; ++i) {
        if (i % 16 == 0) {
            std::snprintf(piece, sizeof(piece), "\n%08X: ", static_cast<unsigned>(i));
            text += piece;
        }
        std::snprintf(piece, sizeof(piece), "%02X ", data[i]);
        text += piece;
    }
    text += "\n\n";
    int fd = openLog();
    if (fd < 0)
        return;
    writeAll(fd, text.data(), text.size());
    close(fd);
}

Language getLanguage() {
    std::string value;
    switch (readStoreText(userStorePath(), kGeneralKey, "language", value)) {
    case StoreRead::KeyMissing:
        logTrace(LOG_ERROR, "getLanguage", "Error in RegOpenKeyEx. Error code: %d", 2);
        return Language::Portuguese;
    case StoreRead::ValueMissing:
        logTrace(LOG_ERROR, "getLanguage", "Error in RegQueryValueEx. Error code: %d", 2);
        return Language::Portuguese;
    case StoreRead::Found:
        break;
    }
    if (value.size() > 2) {  // the registry's 3-byte buffer holds two characters
        logTrace(LOG_ERROR, "getLanguage", "Error in RegQueryValueEx. Error code: %d", 234);
        return Language::Portuguese;
    }
    if (value == "en")
        return Language::English;
    if (value == "fr")
        return Language::French;
    return Language::Portuguese;
}

// The library's load and unload hooks (the process attach and detach of the Windows DLL).
__attribute__((constructor)) static void libraryAttached() {
    logInit();
    logTrace(LOG_INFO, "DllMain", "DLL_PROCESS_ATTACH...");
}

__attribute__((destructor)) static void libraryDetached() { logTrace(LOG_INFO, "DllMain", "DLL_PROCESS_DETACH..."); }

}  // namespace mdrv
