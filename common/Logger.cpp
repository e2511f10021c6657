// CLogger: the process's logger, its settings and its groups.
#include "common/Logger.h"

#include "common/Config.h"
#include "common/ConfigRead.h"
#include "common/Folders.h"
#include "common/MWException.h"
#include "common/ProcessFork.h"
#include "common/Util.h"

#include <unistd.h>

#include <algorithm>

namespace Velna {

namespace {

const char kDebugMarker[] = "quarn-debug.conf";

std::atomic<CLogger*> g_logger{nullptr};
std::atomic<bool> g_destroyed{false};
std::mutex g_creation;

// Set while this thread creates the logger: lines for the logger then wait until it exists.
thread_local bool t_creatingLogger = false;

struct CreatingLogger {
    CreatingLogger() { t_creatingLogger = true; }
    ~CreatingLogger() { t_creatingLogger = false; }
};

// One per process: a child made by fork() while another thread held the parent's mutex would wait
// for it for ever. The parent's lines are the parent's to write.
struct DeferredLines {
    explicit DeferredLines(const DeferredLines* /*parent*/) {}
    std::mutex mutex;
    std::vector<std::pair<tLOG_Level, std::string>> lines;
};

DeferredLines& Deferred() {
    // Never destroyed: lines may come while the process's statics are torn down.
    static CPerProcess<DeferredLines>* deferred = new CPerProcess<DeferredLines>;
    return deferred->Get();
}

struct LoggerLockOfProcess {
    explicit LoggerLockOfProcess(const LoggerLockOfProcess* /*parent*/) {}
    std::recursive_mutex mutex;
};

void WriteDeferredLines(CLogger& logger) {
    std::vector<std::pair<tLOG_Level, std::string>> lines;
    {
        std::lock_guard<std::mutex> lock(Deferred().mutex);
        lines.swap(Deferred().lines);
    }
    for (const auto& [level, message] : lines)
        logger.write(level, "%s", message.c_str());
}

// Retires the logger when the library is unloaded (normally at process exit): from then on every
// log call writes nothing. The logger and its groups are not freed, as other threads may still be
// in the middle of a line; such a line is written whole, and the process's end takes the memory.
struct LoggerReaper {
    ~LoggerReaper() {
        std::lock_guard<std::mutex> lock(g_creation);
        g_destroyed = true;
    }
} g_reaper;

bool DebugMarkerPresent() {
    for (const std::string& path : LogDebugMarkerFiles())
        if (access(path.c_str(), F_OK) == 0)
            return true;
    return false;
}

// Keeps the forced debug level after the marker file is gone. A failure here changes nothing
// for the caller: the level is in force for this process either way.
void StoreDebugLevel() {
    const CConfig::Param_Str& param = CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL;
    try {
        if (CConfig::GetString(CConfig::USER, param.csKey, param.csSection, L"", false) != L"debug")
            CConfig::SetString(CConfig::USER, param, L"debug");
    } catch (...) {
    }
}

}  // namespace

std::recursive_mutex& LoggerLock() {
    // Never destroyed, as the logger itself.
    static CPerProcess<LoggerLockOfProcess>* locks = new CPerProcess<LoggerLockOfProcess>;
    return locks->Get().mutex;
}

std::string DefaultLogFolder() {
    return utilStringNarrow(ConfigRead::Expand(CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME.csDefault));
}

std::vector<std::string> LogDebugMarkerFiles() {
    std::vector<std::string> files;
    for (const std::string& folder : {DesktopFolder(), SystemFolder()})
        if (!folder.empty())
            files.push_back(folder + "/" + kDebugMarker);
    return files;
}

tLOG_Level LogLevelFromWord(const std::wstring& word) {
    static const struct {
        const wchar_t* word;
        tLOG_Level level;
    } words[] = {{L"none", LOG_LEVEL_NONE},       {L"critical", LOG_LEVEL_CRITICAL}, {L"error", LOG_LEVEL_ERROR},
                 {L"warning", LOG_LEVEL_WARNING}, {L"info", LOG_LEVEL_INFO},         {L"debug", LOG_LEVEL_DEBUG}};
    for (const auto& w : words)
        if (word == w.word)
            return w.level;
    return LOG_LEVEL_ERROR;
}

CLogger& CLogger::instance() {
    if (g_destroyed)
        throw CMWException(VELNA_ERR_LOGGER_APPLEAVING, __FILE__, __LINE__);
    if (CLogger* logger = g_logger.load())
        return *logger;
    CLogger* created = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_creation);
        if (CLogger* logger = g_logger.load())
            return *logger;
        std::unique_ptr<CLogger> logger(new CLogger);
        {
            CreatingLogger creating;
            logger->initFromConfig();
        }
        g_logger = logger.get();
        created = logger.release();
    }
    WriteDeferredLines(*created);
    return *created;
}

void LogWhenReady(tLOG_Level level, const std::string& message) {
    try {
        if (t_creatingLogger) {
            std::lock_guard<std::mutex> lock(Deferred().mutex);
            Deferred().lines.emplace_back(level, message);
            return;
        }
        CLogger::instance().write(level, "%s", message.c_str());
    } catch (...) {
        // Logging never fails its caller.
    }
}

// The default folder until the settings are read: never the folder the program was started from.
CLogger::CLogger()
    : m_directory(utilStringWiden(DefaultLogFolder())),
      m_prefix(L"ZS"),
      m_fileSize(100000),
      m_fileCount(2),
      m_level(LOG_LEVEL_ERROR),
      m_groupInNewFile(false) {}

CLogger::~CLogger() {
    g_destroyed = true;
    CLogger* self = this;
    g_logger.compare_exchange_strong(self, nullptr);
}

void CLogger::init(const wchar_t* directory, const wchar_t* prefix, long fileSize, long fileCount, tLOG_Level level,
                   bool groupInNewFile) {
    std::lock_guard<std::recursive_mutex> lock(LoggerLock());
    m_directory = directory != nullptr ? directory : L"";
    m_prefix = prefix != nullptr ? prefix : L"";
    m_fileSize = fileSize;
    m_fileCount = fileCount;
    m_level = level;
    m_groupInNewFile = groupInNewFile;
}

void CLogger::init(const char* directory, const char* prefix, long fileSize, long fileCount, tLOG_Level level,
                   bool groupInNewFile) {
    init(utilStringWiden(directory != nullptr ? directory : "").c_str(),
         utilStringWiden(prefix != nullptr ? prefix : "").c_str(), fileSize, fileCount, level, groupInNewFile);
}

void CLogger::initFromConfig() {
    const auto& dirname = CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME;
    const auto& prefix = CConfig::VELNA_CONFIG_PARAM_LOGGING_PREFIX;
    const auto& count = CConfig::VELNA_CONFIG_PARAM_LOGGING_FILENUMBER;
    const auto& size = CConfig::VELNA_CONFIG_PARAM_LOGGING_FILESIZE;
    const auto& level = CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL;
    const auto& group = CConfig::VELNA_CONFIG_PARAM_LOGGING_GROUP;

    std::wstring directory = CConfig::GetString(dirname.csKey, dirname.csSection, dirname.csDefault, true);
    std::wstring filePrefix = CConfig::GetString(prefix.csKey, prefix.csSection, prefix.csDefault, true);
    long fileCount = CConfig::GetLong(count.csKey, count.csSection, count.lDefault);
    long fileSize = CConfig::GetLong(size.csKey, size.csSection, size.lDefault);
    tLOG_Level logLevel = LogLevelFromWord(CConfig::GetString(level.csKey, level.csSection, level.csDefault, true));
    if (DebugMarkerPresent()) {
        logLevel = LOG_LEVEL_DEBUG;
        StoreDebugLevel();
    }
    bool groupInNewFile = CConfig::GetLong(group.csKey, group.csSection, group.lDefault) != 0;
    init(directory.c_str(), filePrefix.c_str(), fileSize, fileCount, logLevel, groupInNewFile);
}

CLog& CLogger::GetLog(const std::wstring& group) {
    std::lock_guard<std::recursive_mutex> lock(LoggerLock());
    const std::string name = utilStringNarrow(group);
    for (const auto& log : m_logs)
        if (log->m_group == name)
            return *log;
    m_logs.push_back(
        std::make_unique<CLog>(m_directory, m_prefix, group, m_fileSize, m_fileCount, m_level, m_groupInNewFile));
    return *m_logs.back();
}

CLog& CLogger::getLogW(const wchar_t* group) { return GetLog(group != nullptr ? group : L""); }

CLog& CLogger::getLogA(const char* group) { return GetLog(utilStringWiden(group != nullptr ? group : "")); }

// Each form finds the group (never throwing) and hands its arguments to CLog::write.
#define JURN_LOGGER_FORWARD(groupLookup, ...)         \
    va_list args;                                     \
    va_start(args, format);                           \
    try {                                             \
        groupLookup.write(__VA_ARGS__, format, args); \
    } catch (...) {                                   \
    }                                                 \
    va_end(args)

void CLogger::writeToGroup(const wchar_t* group, tLOG_Level level, const wchar_t* format, ...) {
    JURN_LOGGER_FORWARD(getLogW(group), level);
}
void CLogger::writeToGroup(const wchar_t* group, tLOG_Level level, int line, const wchar_t* file, const wchar_t* format,
                           ...) {
    JURN_LOGGER_FORWARD(getLogW(group), level, line, file);
}
void CLogger::writeToGroup(const char* group, tLOG_Level level, const char* format, ...) {
    JURN_LOGGER_FORWARD(getLogA(group), level);
}
void CLogger::writeToGroup(const char* group, tLOG_Level level, int line, const char* file, const char* format, ...) {
    JURN_LOGGER_FORWARD(getLogA(group), level, line, file);
}
void CLogger::write(tLOG_Level level, const wchar_t* format, ...) { JURN_LOGGER_FORWARD(getLogW(L""), level); }
void CLogger::write(tLOG_Level level, int line, const wchar_t* file, const wchar_t* format, ...) {
    JURN_LOGGER_FORWARD(getLogW(L""), level, line, file);
}
void CLogger::write(tLOG_Level level, const char* format, ...) { JURN_LOGGER_FORWARD(getLogA(""), level); }
void CLogger::write(tLOG_Level level, int line, const char* file, const char* format, ...) {
    JURN_LOGGER_FORWARD(getLogA(""), level, line, file);
}

}  // namespace Velna
