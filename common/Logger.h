#pragma once
// The process-wide logger (CLogger) and its log groups (CLog). Every group writes its lines into
// rotating files shared by all processes that use the middleware; each line is written with the
// file opened, appended to and closed again while "LogMutex" is held (LogLock.h), so processes
// append in turn and files may be rotated or removed between lines.
//
// Files: <directory>/<prefix>_<n>.log, or <directory>/<prefix>_<group>_<n>.log for a group with
// files of its own; n from 0 to file count - 1. Files are created 0600, never through a symbolic
// link; paths are UTF-8. A line:
//   <program> - <%Y-%m-%d %H:%M:%S> - <pid>|<tid> - <group> - <LEVEL>[ -'<file>'-line=<n>]: <message>
// (without " - <group>" in a group's own files). Lines that could not be written are counted and
// reported in the file before the next line that gets through.
//
// Narrow texts are UTF-8. Wide formats follow the C library: %ls for a wchar_t*, %s for a char*.
// Log calls never throw; only the low-level pair writeLineHeader*/writeLineMessage* reports misuse.
#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define JURN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace Velna {

enum tLOG_Level {
    LOG_LEVEL_NONE = 0,
    LOG_LEVEL_CRITICAL = 1,
    LOG_LEVEL_ERROR = 2,
    LOG_LEVEL_WARNING = 3,
    LOG_LEVEL_INFO = 4,
    LOG_LEVEL_DEBUG = 5,
};

class CLog {
public:
    CLog(const std::wstring& directory, const std::wstring& prefix, const std::wstring& group, long fileSize,
         long fileCount, tLOG_Level level, bool groupInNewFile);
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    void write(tLOG_Level level, const wchar_t* format, ...);
    void write(tLOG_Level level, const wchar_t* format, va_list args);
    void write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, ...);
    void write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, va_list args);
    void write(tLOG_Level level, const char* format, ...) JURN_PRINTF(3, 4);
    void write(tLOG_Level level, const char* format, va_list args) JURN_PRINTF(3, 0);
    void write(tLOG_Level level, int line, const char* file, const char* format, ...) JURN_PRINTF(5, 6);
    void write(tLOG_Level level, int line, const char* file, const char* format, va_list args) JURN_PRINTF(5, 0);

    void writeCritical(const wchar_t* format, ...);
    void writeCritical(int line, const wchar_t* file, const wchar_t* format, ...);
    void writeCritical(const char* format, ...) JURN_PRINTF(2, 3);
    void writeCritical(int line, const char* file, const char* format, ...) JURN_PRINTF(4, 5);
    void writeError(const wchar_t* format, ...);
    void writeError(int line, const wchar_t* file, const wchar_t* format, ...);
    void writeError(const char* format, ...) JURN_PRINTF(2, 3);
    void writeError(int line, const char* file, const char* format, ...) JURN_PRINTF(4, 5);
    void writeWarning(const wchar_t* format, ...);
    void writeWarning(int line, const wchar_t* file, const wchar_t* format, ...);
    void writeWarning(const char* format, ...) JURN_PRINTF(2, 3);
    void writeWarning(int line, const char* file, const char* format, ...) JURN_PRINTF(4, 5);
    void writeInfo(const wchar_t* format, ...);
    void writeInfo(int line, const wchar_t* file, const wchar_t* format, ...);
    void writeInfo(const char* format, ...) JURN_PRINTF(2, 3);
    void writeInfo(int line, const char* file, const char* format, ...) JURN_PRINTF(4, 5);
    void writeDebug(const wchar_t* format, ...);
    void writeDebug(int line, const wchar_t* file, const wchar_t* format, ...);
    void writeDebug(const char* format, ...) JURN_PRINTF(2, 3);
    void writeDebug(int line, const char* file, const char* format, ...) JURN_PRINTF(4, 5);

    // A line in two steps. The header step applies the level filter, takes LogMutex, opens the
    // file and writes the missing-lines notice and the header; when it returns true the message
    // step must follow: it adds the message and a line feed, closes the file and lets go of the
    // lock. A header over a pending one drops both and raises VELNA_ERR_UNKNOWN; a message without
    // a header raises VELNA_FILE_NOT_OPENED.
    bool writeLineHeaderW(tLOG_Level level, int line = 0, const wchar_t* file = nullptr);
    bool writeLineHeaderA(tLOG_Level level, int line = 0, const char* file = nullptr);
    bool writeLineMessageW(const wchar_t* format, ...);
    bool writeLineMessageA(const char* format, ...) JURN_PRINTF(2, 3);

private:
    friend class CLogger;  // finds groups by name
    struct PendingLine;

    bool WriteHeader(tLOG_Level level, int line, const std::string& file);
    bool WriteMessage(const std::string& message);
    // Header and message of one line; never throws.
    void WriteLine(tLOG_Level level, int line, const std::string& file, const std::string& message);
    template <typename Char>
    void WriteLineT(tLOG_Level level, int line, const Char* file, const Char* format, va_list args);
    void WriteLineV(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, va_list args);
    void WriteLineV(tLOG_Level level, int line, const char* file, const char* format, va_list args) JURN_PRINTF(5, 0);
    bool Passes(tLOG_Level level) const;
    bool OwnFiles() const;
    std::atomic<long>& MissingCounter();

    std::string m_directory;  // changed only while LogMutex is held
    std::string m_prefix;
    std::string m_group;
    long m_fileSize;
    long m_fileCount;  // changed only while LogMutex is held
    tLOG_Level m_level;
    bool m_groupInNewFile;
    std::atomic<long> m_missing{0};
    std::unique_ptr<PendingLine> m_pending;
};

class CLogger {
public:
    // The process's logger, created (and configured from the settings) on first use. Raises
    // VELNA_ERR_LOGGER_APPLEAVING once it has been destroyed at process exit.
    static CLogger& instance();

    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // New settings apply to groups created afterwards.
    void init(const wchar_t* directory, const wchar_t* prefix, long fileSize, long fileCount, tLOG_Level level,
              bool groupInNewFile);
    void init(const char* directory, const char* prefix, long fileSize, long fileCount, tLOG_Level level,
              bool groupInNewFile);
    // Reads the logging settings; a "quarn-debug.conf" file on the desktop or in the system's
    // settings folder forces the debug level and stores it in the user's settings.
    void initFromConfig();

    CLog& getLogW(const wchar_t* group = L"");
    CLog& getLogA(const char* group = "");

    void writeToGroup(const wchar_t* group, tLOG_Level level, const wchar_t* format, ...);
    void writeToGroup(const wchar_t* group, tLOG_Level level, int line, const wchar_t* file, const wchar_t* format,
                      ...);
    void writeToGroup(const char* group, tLOG_Level level, const char* format, ...) JURN_PRINTF(4, 5);
    void writeToGroup(const char* group, tLOG_Level level, int line, const char* file, const char* format, ...)
        JURN_PRINTF(6, 7);
    void write(tLOG_Level level, const wchar_t* format, ...);
    void write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, ...);
    void write(tLOG_Level level, const char* format, ...) JURN_PRINTF(3, 4);
    void write(tLOG_Level level, int line, const char* file, const char* format, ...) JURN_PRINTF(5, 6);

private:
    CLogger();
    CLog& GetLog(const std::wstring& group);

    std::wstring m_directory;
    std::wstring m_prefix;
    long m_fileSize;
    long m_fileCount;
    tLOG_Level m_level;
    bool m_groupInNewFile;
    std::vector<std::unique_ptr<CLog>> m_logs;  // settings and groups: under LoggerLock()
};

// The logger's own lock, around its settings and its group list (every line takes it to find its
// group). One per process: a child made by fork() while another thread of the parent held it has a
// lock of its own, and logs.
std::recursive_mutex& LoggerLock();

// One line in the common files (empty group name) from code that the logger itself relies on, such
// as the settings store. Called while this thread is creating the logger (whose settings reads may
// have something to report), the line is kept and written as soon as the logger exists. Never
// throws; nothing is written once the logger is gone.
void LogWhenReady(tLOG_Level level, const std::string& message);

// The folder that the logs go to when the settings name none, or name one that is missing or
// relative: the log folder setting's default, expanded (UTF-8).
std::string DefaultLogFolder();

// The files whose presence forces the debug level: "quarn-debug.conf" on the user's desktop and
// in the system's settings folder (UTF-8 paths; a folder that is unknown is left out).
std::vector<std::string> LogDebugMarkerFiles();

// The settings word of a level ("none" ... "debug"); any other text means LOG_LEVEL_ERROR.
tLOG_Level LogLevelFromWord(const std::wstring& word);

}  // namespace Velna
