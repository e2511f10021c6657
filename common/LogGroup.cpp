// CLog: one log group and its lines.
#include "common/Logger.h"

#include "common/LogFile.h"
#include "common/LogFormat.h"
#include "common/LogLock.h"
#include "common/MWException.h"
#include "common/Thread.h"
#include "common/Util.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Velna {

namespace {

// Lines lost by the groups that share the common files.
std::atomic<long> g_commonMissing{0};

// Error level has no case of its own: it shares the default with values outside the enum, so both
// print ERROR.
const char* LevelWord(tLOG_Level level) {
    switch (level) {
    case LOG_LEVEL_CRITICAL:
        return "CRITICAL";
    case LOG_LEVEL_WARNING:
        return "WARNING";
    case LOG_LEVEL_INFO:
        return "INFO";
    case LOG_LEVEL_DEBUG:
        return "DEBUG";
    default:
        return "ERROR";
    }
}

// A null file name becomes empty, which WriteHeader reads as "no source position".
std::string Narrow(const wchar_t* text) { return text == nullptr ? std::string() : utilStringNarrow(text); }
std::string Narrow(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A message that cannot even be formatted (no memory) becomes an empty one: the step that
// releases the lock must still run.
template <typename Char>
std::string FormatOrEmpty(const Char* format, va_list args) {
    // An exception let out here would skip WriteMessage and leave m_pending set, keeping other
    // threads and processes waiting for the lock.
    try {
        return FormatLogText(format, args);
    } catch (...) {
        return std::string();
    }
}

}  // namespace

// The line between its two steps: the lock, the open file and the text so far. The whole line is
// written with one write() on a file opened for appending, so it is never split by another writer.
struct CLog::PendingLine {
    // Blocks until the lock is had. The hold is declared before the file, so it is destroyed after
    // it: the file is closed before anyone else may rotate or append.
    explicit PendingLine(const std::string& lockFile) : hold(lockFile) {}
    LogMutexHold hold;
    UniqueFd file;
    std::string text;
};

CLog::CLog(const std::wstring& directory, const std::wstring& prefix, const std::wstring& group, long fileSize,
           long fileCount, tLOG_Level level, bool groupInNewFile)
    : m_directory(utilStringNarrow(directory)),
      m_prefix(utilStringNarrow(prefix)),
      m_group(utilStringNarrow(group)),
      m_fileSize(fileSize),
      m_fileCount(fileCount),
      m_level(level),
      m_groupInNewFile(groupInNewFile) {}

// Defined here because m_pending's deleter needs the complete PendingLine, which Logger.h only
// declares.
CLog::~CLog() = default;

// Lower numbers are more severe: a group at WARNING (3) lets ERROR (2) through and stops INFO (4).
// LOG_LEVEL_NONE (0) would pass every comparison as a message level, hence the separate test.
bool CLog::Passes(tLOG_Level level) const { return level != LOG_LEVEL_NONE && m_level >= level; }

bool CLog::OwnFiles() const { return m_groupInNewFile && !m_group.empty(); }

// The counter goes with the files, not the group: a line lost by one group in the common files is
// reported by whichever such group next gets through.
std::atomic<long>& CLog::MissingCounter() { return OwnFiles() ? m_missing : g_commonMissing; }

// Returns true with m_pending set and the lock still held, or false with nothing held and no
// message step due.
bool CLog::WriteHeader(tLOG_Level level, int line, const std::string& file) {
    if (!Passes(level))
        return false;
    std::atomic<long>& missing = MissingCounter();
    // After a run of failures, opening is tried again only at every hundredth lost line.
    long before = missing.load();
    // Counts 0 to 5 each try to open. From 6 to 99 lines are only counted, 100 tries again, and if
    // that fails the next try is at 200. Counting the skipped lines is what brings the next try
    // nearer.
    if (before >= 6 && before % 100 != 0) {
        ++missing;
        return false;
    }

    // This process's threads first: the group's fields change only while it is held.
    LogMutexHold threads{std::string()};
    // Normally the same thread coming back, let in because the mutex is re-entrant. An ordinary
    // write between the two steps also lands here: WriteLine swallows the exception, and the later
    // message step then finds nothing pending.
    if (m_pending) {
        // A header whose message never came: drop it, and its hold on the lock with it.
        m_pending.reset();
        throw CMWException(VELNA_ERR_UNKNOWN, __FILE__, __LINE__);
    }
    const std::string group = OwnFiles() ? m_group : std::string();
    // A working copy: LockFile and ChooseFile may replace the directory and raise or cap the
    // count.
    LogFileSet files{m_directory, m_prefix, group, m_fileSize, m_fileCount, DefaultLogFolder()};
    // Then every process that writes these files.
    auto pending = std::make_unique<PendingLine>(files.LockFile());
    // Choosing may rotate files, so it must come after the lock file is taken, or two processes
    // could move the same files at once.
    pending->file = OpenLogFile(files.ChooseFile());
    // Keeps the folder and count that were settled on, so the next line starts from them.
    m_directory = files.directory;
    m_fileCount = files.fileCount;
    if (!pending->file.Valid()) {
        ++missing;
        return false;
    }

    // Reads and clears in one step, because threads skipping a line above add to the counter
    // without the lock. Zero also ends the hundred-line waiting.
    const long lost = missing.exchange(0);
    const std::string time = LogTimeText();
    const long pid = CThread::getCurrentPid();
    // Holds only the numeric parts; paths and group names of any length are appended to the string
    // instead.
    char buffer[128];
    if (lost > 0) {
        std::string where = OwnFiles() ? "" : " - " + m_group;
        std::snprintf(buffer, sizeof buffer, " - %ld", pid);
        // Still only in memory: the notice goes out in the same write as the header and message
        // that follow it.
        pending->text = time + buffer + where + ": ...ERROR: This file could not be opened. " + std::to_string(lost) +
                        " logging line(s) are missing...\n";
    }
    std::snprintf(buffer, sizeof buffer, " - %ld|%ld - ", pid, static_cast<long>(CThread::getCurrentThreadId()));
    pending->text += LogProgramPath() + " - " + time + buffer;
    // An empty group name still adds its separator, giving "pid|tid -  - ERROR".
    if (!OwnFiles())
        pending->text += m_group + " - ";
    pending->text += LevelWord(level);
    if (line > 0 && !file.empty())
        pending->text += " -'" + file + "'-line=" + std::to_string(line);
    pending->text += ": ";
    // Handed over last, so an exception while building the text releases file and lock and leaves
    // nothing pending.
    m_pending = std::move(pending);
    return true;
}

bool CLog::WriteMessage(const std::string& message) {
    // Taken here too, so that a thread can never finish another thread's line.
    LogMutexHold hold{std::string()};
    if (!m_pending)
        throw CMWException(VELNA_FILE_NOT_OPENED, __FILE__, __LINE__);
    // Emptied before anything can fail: on every way out the local line closes the file and
    // releases the lock, and the next header starts afresh.
    std::unique_ptr<PendingLine> line = std::move(m_pending);
    line->text += message;
    line->text += '\n';
    // A failed write is not repeated; it is counted for the next notice.
    if (!WriteAll(line->file.Get(), line->text)) {
        ++MissingCounter();
        return false;
    }
    return true;
}

void CLog::WriteLine(tLOG_Level level, int line, const std::string& file, const std::string& message) {
    try {
        if (WriteHeader(level, line, file))
            WriteMessage(message);
    } catch (...) {
        // Logging never fails its caller.
    }
}

template <typename Char>
void CLog::WriteLineT(tLOG_Level level, int line, const Char* file, const Char* format, va_list args) {
    // Tested before formatting, so a filtered line costs little; WriteHeader tests again for
    // callers of the two-step form.
    if (!Passes(level))
        return;
    try {
        // Formatted before the lock is taken, so no one waits for it, and a failure here leaves
        // nothing pending.
        WriteLine(level, line, Narrow(file), FormatLogText(format, args));
    } catch (...) {
    }
}

void CLog::WriteLineV(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, va_list args) {
    WriteLineT(level, line, file, format, args);
}

void CLog::WriteLineV(tLOG_Level level, int line, const char* file, const char* format, va_list args) {
    WriteLineT(level, line, file, format, args);
}

bool CLog::writeLineHeaderW(tLOG_Level level, int line, const wchar_t* file) {
    return WriteHeader(level, line, Narrow(file));
}

bool CLog::writeLineHeaderA(tLOG_Level level, int line, const char* file) {
    return WriteHeader(level, line, Narrow(file));
}

// Must run on the thread that wrote the header; any other waits for the lock until that line is
// finished.
bool CLog::writeLineMessageW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatOrEmpty(format, args);
    va_end(args);
    return WriteMessage(message);
}

bool CLog::writeLineMessageA(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatOrEmpty(format, args);
    va_end(args);
    return WriteMessage(message);
}

// The variadic forms: each hands its arguments to WriteLineV.
#define JURN_LOG_FORWARD(level, line, file, format) \
    va_list args;                                   \
    va_start(args, format);                         \
    WriteLineV(level, line, file, format, args);    \
    va_end(args)

void CLog::write(tLOG_Level level, const wchar_t* format, ...) {
    JURN_LOG_FORWARD(level, 0, static_cast<const wchar_t*>(nullptr), format);
}
void CLog::write(tLOG_Level level, const wchar_t* format, va_list args) {
    WriteLineV(level, 0, static_cast<const wchar_t*>(nullptr), format, args);
}
void CLog::write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, ...) {
    JURN_LOG_FORWARD(level, line, file, format);
}
void CLog::write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, va_list args) {
    WriteLineV(level, line, file, format, args);
}
void CLog::write(tLOG_Level level, const char* format, ...) {
    JURN_LOG_FORWARD(level, 0, static_cast<const char*>(nullptr), format);
}
void CLog::write(tLOG_Level level, const char* format, va_list args) {
    WriteLineV(level, 0, static_cast<const char*>(nullptr), format, args);
}
void CLog::write(tLOG_Level level, int line, const char* file, const char* format, ...) {
    JURN_LOG_FORWARD(level, line, file, format);
}
void CLog::write(tLOG_Level level, int line, const char* file, const char* format, va_list args) {
    WriteLineV(level, line, file, format, args);
}

// Relies on the last named parameter being called format, as JURN_LOG_FORWARD passes it to
// va_start.
#define JURN_LOG_LEVEL_FORMS(name, level)                                         \
    void CLog::name(const wchar_t* format, ...) {                                 \
        JURN_LOG_FORWARD(level, 0, static_cast<const wchar_t*>(nullptr), format); \
    }                                                                             \
    void CLog::name(int line, const wchar_t* file, const wchar_t* format, ...) {  \
        JURN_LOG_FORWARD(level, line, file, format);                              \
    }                                                                             \
    void CLog::name(const char* format, ...) {                                    \
        JURN_LOG_FORWARD(level, 0, static_cast<const char*>(nullptr), format);    \
    }                                                                             \
    void CLog::name(int line, const char* file, const char* format, ...) {        \
        JURN_LOG_FORWARD(level, line, file, format);                              \
    }

// A new level needs a line here, its four declarations in Logger.h and a case in LevelWord, or its
// lines would read ERROR.
JURN_LOG_LEVEL_FORMS(writeCritical, LOG_LEVEL_CRITICAL)
JURN_LOG_LEVEL_FORMS(writeError, LOG_LEVEL_ERROR)
JURN_LOG_LEVEL_FORMS(writeWarning, LOG_LEVEL_WARNING)
JURN_LOG_LEVEL_FORMS(writeInfo, LOG_LEVEL_INFO)
JURN_LOG_LEVEL_FORMS(writeDebug, LOG_LEVEL_DEBUG)

}  // namespace Velna
