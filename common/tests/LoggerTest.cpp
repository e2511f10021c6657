#include "common/Logger.h"

#include "common/Config.h"
#include "common/Log.h"
#include "common/FileLock.h"
#include "common/LogFile.h"
#include "common/LogLock.h"
#include "common/MWException.h"
#include "common/Thread.h"
#include "common/tests/ChildProcess.h"
#include "common/tests/ExpectError.h"
#include "common/tests/ForkedChild.h"
#include "common/tests/LogStart.h"
#include "common/tests/SettingsSandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <fnmatch.h>
#include <sstream>
#include <thread>

using namespace Velna;
using JurnTest::ReadFileText;
using JurnTest::SettingsSandbox;

namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (unsigned char c : utf8)
        out += static_cast<wchar_t>(c);  // test paths are ASCII unless said otherwise
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lines are matched as shell patterns: '*' for any text, [0-9] for a digit.
bool Matches(const std::string& text, const std::string& pattern) {
    return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

const std::string kTime = "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]";

// The start of a line up to the group field, for this process and thread.
std::string HeaderStart() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, n > 0 ? static_cast<size_t>(n) : 0) + " - " + kTime + " - " + std::to_string(getpid()) +
           "|" + std::to_string(CThread::getCurrentThreadId()) + " - ";
}

struct LogFolder {
    SettingsSandbox sandbox;
    std::string path = sandbox.dir / "logs";
    LogFolder() { mkdir(path.c_str(), 0700); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    CLog Make(const std::string& group, long size, long count, tLOG_Level level, bool own) const {
        return CLog(Wide(path), L"pre", Wide(group), size, count, level, own);
    }
};

}  // namespace

TEST(CLog, WritesTheLineLayoutOfCommonAndOwnFiles) {
    LogFolder logs;
    CLog common = logs.Make("cardlayer", 0, 2, LOG_LEVEL_WARNING, false);
    common.write(LOG_LEVEL_WARNING, "plain %d", 1);
    common.writeError(12, "src/reader.cpp", "with %s", "position");
    common.write(LOG_LEVEL_INFO, "above the level");
    common.writeCritical(L"wide %ls %s \u00e9", L"J\u00f5\u00e3o", "\xC3\xA7");
    common.write(LOG_LEVEL_ERROR, 0, "ignored.cpp", "line 0 has no position");
    CLog own = logs.Make("cardlayer", 0, 2, LOG_LEVEL_DEBUG, true);
    own.writeDebug(L"own %d", 2);
    own.writeInfo(7, L"w.cpp", L"own with position");

    const std::string start = HeaderStart();
    const std::vector<std::string> commonLines = Lines(ReadFileText(logs.File("pre_0.log")));
    const std::vector<std::string> expected = {
        start + "cardlayer - WARNING: plain 1",
        start + "cardlayer - ERROR -'src/reader.cpp'-line=12: with position",
        start + "cardlayer - CRITICAL: wide J\u00f5\u00e3o \u00e7 \u00e9",
        start + "cardlayer - ERROR: line 0 has no position",
    };
    ASSERT_EQ(commonLines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Matches(commonLines[i], expected[i])) << commonLines[i];

    const std::vector<std::string> ownLines = Lines(ReadFileText(logs.File("pre_cardlayer_0.log")));
    ASSERT_EQ(ownLines.size(), 2u);
    EXPECT_TRUE(Matches(ownLines[0], start + "DEBUG: own 2")) << ownLines[0];
    EXPECT_TRUE(Matches(ownLines[1], start + "INFO -'w.cpp'-line=7: own with position")) << ownLines[1];
    EXPECT_EQ(JurnTest::FileMode(logs.File("pre_0.log")), 0600);
}

TEST(CLog, LevelNoneAndEmptyGroupName) {
    LogFolder logs;
    logs.Make("g", 0, 2, LOG_LEVEL_NONE, false).writeCritical("never");
    EXPECT_FALSE(JurnTest::FileExists(logs.File("pre_0.log")));
    // The empty group always uses the common files, with an empty group field.
    logs.Make("", 0, 2, LOG_LEVEL_ERROR, true).writeError("nameless");
    EXPECT_TRUE(Matches(Lines(ReadFileText(logs.File("pre_0.log"))).at(0), HeaderStart() + " - ERROR: nameless"));
}

TEST(CLog, RotatesBySizeOverTheFileCount) {
    LogFolder logs;
    const std::string full(1000, 'x');
    auto file = [&](int n) { return logs.File("pre_" + std::to_string(n) + ".log"); };

    // _0 and _1 full, _2 missing: the line goes to _2.
    JurnTest::WriteFileText(file(0), "zero" + full);
    JurnTest::WriteFileText(file(1), "one" + full);
    logs.Make("g", 1000, 3, LOG_LEVEL_ERROR, false).writeError("to two");
    EXPECT_NE(ReadFileText(file(2)).find("to two"), std::string::npos);

    // All three full: _0 goes, the others move down and the line starts a new _2.
    JurnTest::WriteFileText(file(2), "two" + full);
    logs.Make("g", 1000, 3, LOG_LEVEL_ERROR, false).writeError("fresh");
    EXPECT_EQ(ReadFileText(file(0)).substr(0, 3), "one");
    EXPECT_EQ(ReadFileText(file(1)).substr(0, 3), "two");
    EXPECT_NE(ReadFileText(file(2)).find("fresh"), std::string::npos);
    EXPECT_EQ(ReadFileText(file(2)).find("two"), std::string::npos);
    EXPECT_FALSE(JurnTest::FileExists(file(3)));

    // A count of 1 behaves as 2.
    JurnTest::WriteFileText(file(0), full);
    JurnTest::WriteFileText(file(1), full);
    logs.Make("g", 1000, 1, LOG_LEVEL_ERROR, false).writeError("count one");
    EXPECT_NE(ReadFileText(file(1)).find("count one"), std::string::npos);
    EXPECT_EQ(ReadFileText(file(0)), full);

    // Size 0: always _0, without limit.
    logs.Make("g", 0, 3, LOG_LEVEL_ERROR, false).writeError("unlimited");
    EXPECT_NE(ReadFileText(file(0)).find("unlimited"), std::string::npos);
}

TEST(CLog, UsesUtf8PathsAndNeverFollowsSymbolicLinks) {
    LogFolder logs;
    const std::string folder = logs.sandbox.dir / "J\xC3\xB5\xC3\xA3o";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    CLog(Wide(logs.sandbox.dir.Path()) + L"/J\u00f5\u00e3o", L"pr\u00e9", L"g", 0, 2, LOG_LEVEL_ERROR, false)
        .writeError("accented");
    EXPECT_NE(ReadFileText(folder + "/pr\xC3\xA9_0.log").find("accented"), std::string::npos);

    const std::string target = logs.sandbox.dir / "target";
    JurnTest::WriteFileText(target, "untouched");
    ASSERT_EQ(symlink(target.c_str(), logs.File("pre_0.log").c_str()), 0);
    logs.Make("g", 0, 2, LOG_LEVEL_ERROR, true).writeError("must not land");
    EXPECT_EQ(ReadFileText(target), "untouched");
}

TEST(CLog, ReportsLostLinesBeforeTheNextLineThatGetsThrough) {
    LogFolder logs;
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own files" : "common files");
        CLog log = logs.Make("grp", 0, 2, LOG_LEVEL_ERROR, own);
        const std::string path = logs.File(own ? "pre_grp_0.log" : "pre_0.log");
        log.writeError("resets the count");
        // A folder where the file should be: it cannot be opened.
        std::remove(path.c_str());
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        for (int i = 0; i < 3; ++i)
            log.writeError("lost %d", i);
        ASSERT_EQ(rmdir(path.c_str()), 0);
        log.writeError("back");
        const std::vector<std::string> lines = Lines(ReadFileText(path));
        ASSERT_EQ(lines.size(), 2u);
        const std::string notice = kTime + " - " + std::to_string(getpid()) + (own ? "" : " - grp") +
                                   ": ...ERROR: This file could not be opened. 3 logging line(s) are missing...";
        EXPECT_TRUE(Matches(lines[0], notice)) << lines[0];
        EXPECT_NE(lines[1].find("ERROR: back"), std::string::npos);
    }
}

TEST(CLog, AfterSixLostLinesRetriesOnlyEveryHundredth) {
    LogFolder logs;
    CLog log = logs.Make("grp", 0, 2, LOG_LEVEL_ERROR, true);
    const std::string path = logs.File("pre_grp_0.log");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    for (int i = 0; i < 6; ++i)
        log.writeError("lost");
    ASSERT_EQ(rmdir(path.c_str()), 0);
    // The counter stands at 6: lines are dropped without trying until it reaches 100.
    for (int i = 0; i < 94; ++i)
        log.writeError("dropped");
    EXPECT_FALSE(JurnTest::FileExists(path));
    log.writeError("through");
    const std::vector<std::string> lines = Lines(ReadFileText(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" 100 logging line(s) are missing"), std::string::npos);
    EXPECT_NE(lines[1].find("through"), std::string::npos);
}

TEST(CLog, HeaderAndMessageStepsReleaseTheLockOnEveryPath) {
    LogFolder logs;
    CLog log = logs.Make("g", 0, 2, LOG_LEVEL_INFO, false);
    ExpectError(
        VELNA_FILE_NOT_OPENED, [&] { log.writeLineMessageA("no header"); }, "message without header");
    EXPECT_FALSE(log.writeLineHeaderA(LOG_LEVEL_DEBUG));  // filtered: nothing held
    ASSERT_TRUE(log.writeLineHeaderA(LOG_LEVEL_INFO, 3, "a.cpp"));
    ExpectError(
        VELNA_ERR_UNKNOWN, [&] { log.writeLineHeaderW(LOG_LEVEL_INFO); }, "header over a header");
    ExpectError(
        VELNA_FILE_NOT_OPENED, [&] { log.writeLineMessageW(L"dropped"); }, "message after the drop");

    // No hold is left: the lock file is free for other processes, and another thread can log.
    int fd = open(logs.File("pre_log.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    auto other = std::async(std::launch::async, [&] { log.writeInfo("from another thread"); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);

    ASSERT_TRUE(log.writeLineHeaderW(LOG_LEVEL_INFO));
    EXPECT_TRUE(log.writeLineMessageW(L"two steps %d", 2));
    const std::string text = ReadFileText(logs.File("pre_0.log"));
    EXPECT_NE(text.find("from another thread"), std::string::npos);
    EXPECT_NE(text.find("INFO: two steps 2\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

namespace {

// args: log folder. One line in the common files of group "g", prefix "pre".
int ClogLineRole(const JurnTest::ChildArgs& args) {
    CLog(Wide(args.at(0)), L"pre", L"g", 0, 2, LOG_LEVEL_ERROR, false).writeError("from the child");
    return 0;
}

JurnTest::ChildRoleRegistration clogLine("clog-line", ClogLineRole);

// True once /proc/locks shows a process waiting for an flock on the file (false after a minute).
bool SomeoneWaitsForLock(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    for (int attempt = 0; attempt < 6000; ++attempt) {
        for (const std::string& line : Lines(ReadFileText("/proc/locks")))
            if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(CLog, EveryWriterOfTheFilesTakesTheLockBesideThem) {
    LogFolder logs;
    const std::string lockFile = logs.File("pre_log.lock");
    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    // A process with a runtime folder of its own waits for the same lock all the same.
    const std::string otherRuntime = logs.sandbox.dir / "other-run";
    mkdir(otherRuntime.c_str(), 0700);
    const pid_t child = JurnTest::StartChild("clog-line", {logs.path}, {{"XDG_RUNTIME_DIR", otherRuntime}});
    const bool waited = SomeoneWaitsForLock(lockFile);
    const bool wroteWhileLocked = JurnTest::FileExists(logs.File("pre_0.log"));
    flock(fd, LOCK_UN);
    close(fd);
    ASSERT_EQ(JurnTest::WaitChild(child), 0);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(wroteWhileLocked);
    EXPECT_NE(ReadFileText(logs.File("pre_0.log")).find("ERROR: from the child"), std::string::npos);
    // Groups with files of their own have a lock of their own beside them.
    logs.Make("own", 0, 2, LOG_LEVEL_ERROR, true).writeError("own files");
    EXPECT_EQ(JurnTest::FileMode(logs.File("pre_own_log.lock")), 0600);
}

// A child made by fork() while another thread of the process wrote a line (holding the log's lock)
// logs all the same: it waits only for the lock file, like any other process, until the writer is
// done.
TEST(CLog, AChildForkedWhileALineIsWrittenLogsAllTheSame) {
    LogFolder logs;
    const std::string lockFile = logs.File("pre_log.lock");
    // The child says through the pipe that it was forked. Until then the writer only waits in a
    // read: a thread that allocates while another forks can leave the sanitizer's allocator locked
    // in the child.
    int forked[2];
    ASSERT_EQ(pipe(forked), 0);
    std::promise<void> held;
    std::thread writer([&] {
        LogMutexHold hold(lockFile);
        held.set_value();
        char byte;
        while (read(forked[0], &byte, 1) < 0 && errno == EINTR) {
        }
        SomeoneWaitsForLock(lockFile);  // the child, once it waits for the lock file
    });
    held.get_future().wait();
    const std::string report = JurnTest::RunInForkedChild(
        [&](JurnTest::ChildReport& child) {
            child.Check(write(forked[1], "f", 1) == 1, "the parent was not told of the fork");
            logs.Make("g", 0, 2, LOG_LEVEL_ERROR, false).writeError("from the forked child");
            child.Check(ReadFileText(logs.File("pre_0.log")).find("from the forked child") != std::string::npos,
                        "the line was not written");
        },
        std::chrono::seconds(120));
    writer.join();
    close(forked[0]);
    close(forked[1]);
    EXPECT_EQ(report, "");
}

// A child made by fork() while another thread of the process was finding its line's group (holding
// the logger's own lock, as every line does for a moment) logs: the lock is the child's own.
TEST(CLogger, AChildForkedWhileAThreadHoldsTheLoggersLockLogs) {
    LogFolder logs;
    CLogger& logger = CLogger::instance();
    logger.init(logs.path.c_str(), "forked", 0, 2, LOG_LEVEL_ERROR, false);
    int forked[2];
    ASSERT_EQ(pipe(forked), 0);
    std::promise<void> held;
    std::thread finder([&] {
        const std::lock_guard<std::recursive_mutex> lock(LoggerLock());
        held.set_value();
        char byte;
        while (read(forked[0], &byte, 1) < 0 && errno == EINTR) {
        }
    });
    held.get_future().wait();
    const std::string report = JurnTest::RunInForkedChild(
        [&](JurnTest::ChildReport& child) {
            child.Check(write(forked[1], "f", 1) == 1, "the parent was not told of the fork");
            logger.writeToGroup("forked child", LOG_LEVEL_ERROR, "from the forked child");
            child.Check(ReadFileText(logs.File("forked_0.log")).find("from the forked child") != std::string::npos,
                        "the line was not written");
        },
        std::chrono::seconds(60));
    finder.join();
    close(forked[0]);
    close(forked[1]);
    logger.initFromConfig();  // the settings' folder again, for the cases after this one
    EXPECT_EQ(report, "");
}

// The lock on a lock file goes with its holder's hold, not with a forked child's copy of the
// descriptor: once the holder lets go, others take it while the child still lives.
TEST(FileLock, AForkedChildsCopyHoldsNoLockOnceTheHolderLetsGo) {
    LogFolder logs;
    const std::string path = logs.File("held.lock");
    auto lock = std::make_unique<FileLock>(path, 0600);
    ASSERT_TRUE(lock->Held());
    int toChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toChild[1]);
        char done;
        while (read(toChild[0], &done, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(toChild[0]);
    lock.reset();
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the child's copy still holds the lock";
    close(other);
    close(toChild[1]);  // the child ends
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
}

TEST(LogFile, OnlyTransientOpenErrorsAreRetried) {
    for (int error : {EINTR, EAGAIN, EMFILE, ENFILE})
        EXPECT_TRUE(IsTransientOpenError(error)) << error;
    for (int error : {EACCES, EPERM, ENOENT, EISDIR, ELOOP, EROFS})
        EXPECT_FALSE(IsTransientOpenError(error)) << error;
}

TEST(Logger, LevelWords) {
    const std::map<std::wstring, tLOG_Level> words = {
        {L"none", LOG_LEVEL_NONE},       {L"critical", LOG_LEVEL_CRITICAL}, {L"error", LOG_LEVEL_ERROR},
        {L"warning", LOG_LEVEL_WARNING}, {L"info", LOG_LEVEL_INFO},         {L"debug", LOG_LEVEL_DEBUG},
        {L"", LOG_LEVEL_ERROR},          {L"DEBUG", LOG_LEVEL_ERROR},       {L"verbose", LOG_LEVEL_ERROR}};
    for (const auto& [word, level] : words)
        EXPECT_EQ(LogLevelFromWord(word), level);
}

// --- the process's logger, each case in a fresh process ------------------------------------

namespace {

int Check(bool ok) { return ok ? 0 : 1; }

// MWLOG's levels, modules and exception form, with the settings the parent stored.
int MwlogLevelsRole(const JurnTest::ChildArgs&) {
    bool ok = MWLOG(LEV_INFO, MOD_CARDLAYER, "below the level") && MWLOG(LEV_WARNING, MOD_CARDLAYER, "warned") &&
              MWLOG(static_cast<tLevel>(0), MOD_APPLAYER, L"level %d", 0) &&
              MWLOG(static_cast<tLevel>(7), MOD_APPLAYER, "level %d", 7) &&
              MWLOG(LEV_ERROR, static_cast<tModule>(42), "no module") &&
              MWLOG(LEV_ERROR, MOD_SDK, CMWException(VELNA_ERR_NO_CARD, "x.cpp", 12)) &&
              MWLOG(LEV_ERROR, MOD_SDK, CMWException(VELNA_ERR_NO_CARD, "x.cpp", 0));
    return Check(ok);
}

int MwlogOwnFilesRole(const JurnTest::ChildArgs&) { return Check(MWLOG(LEV_ERROR, MOD_CARDLAYER, "own")); }

int MwlogDebugRole(const JurnTest::ChildArgs&) { return Check(MWLOG(LEV_DEBUG, MOD_EIDGUI, "debug line")); }

// The process's first line. args: its text.
int FirstLineRole(const JurnTest::ChildArgs& args) {
    return Check(MWLOG(LEV_ERROR, MOD_UNIT_TEST, "%s", args.at(0).c_str()));
}

int MwlogAfterDestructionRole(const JurnTest::ChildArgs&) {
    if (!MWLOG(LEV_ERROR, MOD_SDK, "before"))
        return 1;
    delete &CLogger::instance();
    return Check(!MWLOG(LEV_ERROR, MOD_SDK, "after") && !MWLOG(LEV_ERROR, MOD_SDK, L"after"));
}

// args: writer id, number of lines.
int LogLinesRole(const JurnTest::ChildArgs& args) {
    for (int i = 0; i < std::stoi(args.at(1)); ++i)
        if (!MWLOG(LEV_ERROR, MOD_UNIT_TEST, "writer %s seq %d end", args.at(0).c_str(), i))
            return 1;
    return 0;
}

// Logs, reads and writes settings while the user's store is damaged or unreadable.
int DamagedSettingsRole(const JurnTest::ChildArgs&) {
    bool ok = MWLOG(LEV_ERROR, MOD_UNIT_TEST, "first");
    const auto& language = CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE;
    for (int i = 0; i < 3; ++i) {
        ok = ok && CConfig::GetString(language) == L"es";
        try {
            CConfig::SetString(CConfig::USER, language, L"de");
            ok = false;
        } catch (const CMWException&) {
        }
    }
    return Check(ok && MWLOG(LEV_ERROR, MOD_UNIT_TEST, "last"));
}

// Reads, three times each, a number setting stored as a text and a text setting stored as a number.
int WrongTypeSettingsRole(const JurnTest::ChildArgs&) {
    bool ok = MWLOG(LEV_ERROR, MOD_UNIT_TEST, "first");
    for (int i = 0; i < 3; ++i)
        ok = ok && CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT) == 30 &&
             CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE) == L"pt";
    return Check(ok && MWLOG(LEV_ERROR, MOD_UNIT_TEST, "last"));
}

// Threads that log until the logger is gone, while the main thread ends the process under them.
std::atomic<int> g_exitWriters{0};

int LogDuringExitRole(const JurnTest::ChildArgs& args) {
    const int writers = std::stoi(args.at(0));
    for (int w = 0; w < writers; ++w) {
        std::thread([w] {
            for (int i = 0; MWLOG(LEV_ERROR, MOD_UNIT_TEST, "writer %d seq %d end", w, i); ++i)
                if (i == 0)
                    ++g_exitWriters;
        }).detach();
    }
    while (g_exitWriters.load() < writers)
        std::this_thread::yield();
    return 0;  // exit() tears the statics down while every writer is busy
}

JurnTest::ChildRoleRegistration levels("mwlog-levels", MwlogLevelsRole);
JurnTest::ChildRoleRegistration ownFiles("mwlog-own-files", MwlogOwnFilesRole);
JurnTest::ChildRoleRegistration debug("mwlog-debug", MwlogDebugRole);
JurnTest::ChildRoleRegistration firstLine("first-line", FirstLineRole);
JurnTest::ChildRoleRegistration afterDestruction("mwlog-after-destruction", MwlogAfterDestructionRole);
JurnTest::ChildRoleRegistration damagedSettings("damaged-settings", DamagedSettingsRole);
JurnTest::ChildRoleRegistration wrongTypeSettings("wrong-type-settings", WrongTypeSettingsRole);
JurnTest::ChildRoleRegistration logDuringExit("log-during-exit", LogDuringExitRole);
JurnTest::ChildRoleRegistration logLines("log-lines", LogLinesRole);

std::string LoggingSettings(const std::string& folder, const std::string& level, long size, long count,
                            int groupInNewFile) {
    return "[Software\\JURN\\logging]\nlog_dirname=sz:" + folder + "\nlog_level=sz:" + level +
           "\nlog_filesize=dword:" + std::to_string(size) + "\nlog_filenumber=dword:" + std::to_string(count) +
           "\nlog_group_in_new_file=dword:" + std::to_string(groupInNewFile) + "\n";
}

// Any header of a line from another process: program, time, pid|tid, then group and level.
const std::string kAnyHeader = "/* - " + kTime + " - [0-9]*|[0-9]* - ";

}  // namespace

TEST(MWLOG, UsesTheSettingsLevelsAndModuleGroups) {
    SettingsSandbox sandbox;
    const std::string logs = sandbox.DataHome();
    sandbox.WriteUserStore("[Software\\JURN\\logging]\nlog_level=sz:warning\n");
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("mwlog-levels", {})), 0);
    // Default folder ("$home") and prefix (".JURN").
    const std::vector<std::string> lines = Lines(ReadFileText(logs + "/.JURN_0.log"));
    const std::vector<std::string> expected = {
        kAnyHeader + "cardlayer - WARNING: warned",
        kAnyHeader + "applayer - ERROR: level 0",
        kAnyHeader + "applayer - ERROR: level 7",
        kAnyHeader + " - ERROR: no module",
        kAnyHeader + "sdk - ERROR -'x.cpp'-line=12: Exception 0xe1d00205 thrown",
        kAnyHeader + "sdk - ERROR: Exception 0xe1d00205 thrown",
    };
    ASSERT_EQ(lines.size(), expected.size()) << ReadFileText(logs + "/.JURN_0.log");
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Matches(lines[i], expected[i])) << lines[i];
}

// The folder a process was started from is nobody's log folder: whatever the settings say, no line
// and no lock file lands there. A folder that is missing or relative gives way to the default one,
// which is made (for the user alone) when it does not exist yet.
TEST(MWLOG, NoLineLandsInTheFolderTheProcessStartedFrom) {
    for (const JurnTest::LogStartCase& c : JurnTest::LOG_START_CASES) {
        SCOPED_TRACE(c.name);
        const JurnTest::LogStart start(c.setting);
        ASSERT_EQ(JurnTest::WaitChild(
                      JurnTest::StartChild("first-line", {"the first line"}, start.Environment(), start.StartFolder())),
                  0);
        EXPECT_EQ(start.StartFolderEntries(), std::vector<std::string>{});
        EXPECT_TRUE(Matches(start.LogText(), kAnyHeader + "unit_test - ERROR: the first line\n")) << start.LogText();
        EXPECT_EQ(JurnTest::FileMode(start.LogFolder()), 0700);
    }
}

TEST(MWLOG, GroupInNewFileGivesEachModuleItsFiles) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "error", 0, 2, 1) + "log_prefix=sz:.T\n");
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("mwlog-own-files", {})), 0);
    EXPECT_TRUE(Matches(ReadFileText(sandbox.dir / ".T_cardlayer_0.log"), kAnyHeader + "ERROR: own\n"));
}

TEST(MWLOG, DebugMarkerForcesAndStoresTheDebugLevel) {
    SettingsSandbox sandbox;
    JurnTest::WriteFileText(sandbox.dir / "home/Desktop/quarn-debug.conf", "");
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "warning", 0, 2, 0));
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("mwlog-debug", {})), 0);
    EXPECT_NE(ReadFileText(sandbox.dir / ".JURN_0.log").find("DEBUG: debug line"), std::string::npos);
    EXPECT_NE(ReadFileText(sandbox.UserStore()).find("log_level=sz:debug\n"), std::string::npos);

    // When the level cannot be stored (a damaged user store), logging still works and never throws.
    const std::string damaged = "[Software\\JURN\\logging]\nlog_level=sz:warning\nbroken\n";
    sandbox.WriteUserStore(damaged);
    sandbox.WriteMachineStore(LoggingSettings(sandbox.dir / "machine", "error", 0, 2, 0));
    mkdir((sandbox.dir / "machine").c_str(), 0700);
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("mwlog-debug", {})), 0);
    EXPECT_NE(ReadFileText(sandbox.dir / "machine/.JURN_0.log").find("DEBUG: debug line"), std::string::npos);
    EXPECT_EQ(ReadFileText(sandbox.UserStore()), damaged);
}

TEST(MWLOG, ReturnsFalseAndWritesNothingOnceTheLoggerIsGone) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "error", 0, 2, 0));
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("mwlog-after-destruction", {})), 0);
    const std::string text = ReadFileText(sandbox.dir / ".JURN_0.log");
    EXPECT_NE(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
}

// A user's settings file that does not parse or cannot be read: its settings give way to the
// machine's, writes fail, and the log names the file and why once.
TEST(MWLOG, FaultySettingsFileIsLoggedOnceWithItsNameAndCause) {
    const struct {
        const char* name;
        void (*make)(const SettingsSandbox& sandbox);
        const char* fault;   // how the log calls the file
        std::string logged;  // after the file's name
    } cases[] = {
        {"damaged",
         [](const SettingsSandbox& sandbox) {
             sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:en\nlanguage=sz:fr\n");
         },
         "Damaged", ": line 3: the value appears twice in its key (*"},
        {"a folder",
         [](const SettingsSandbox& sandbox) {
             mkdir((sandbox.dir / "home/.config/jurn").c_str(), 0700);
             mkdir(sandbox.UserStore().c_str(), 0700);
             JurnTest::WriteFileText(sandbox.UserStore() + "/kept", "language=sz:en\n");
         },
         "Unreadable", ": " + std::string(std::strerror(EISDIR)) + " (*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first report comes while the logger is being created from those very settings.
        SettingsSandbox sandbox;
        c.make(sandbox);
        sandbox.WriteMachineStore(LoggingSettings(sandbox.dir.Path(), "error", 0, 2, 0) +
                                  "[Software\\JURN\\general]\nlanguage=sz:es\n");
        ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("damaged-settings", {})), 0);
        const std::vector<std::string> lines = Lines(ReadFileText(sandbox.dir / ".JURN_0.log"));
        const std::string notice =
            kAnyHeader + " - ERROR: " + c.fault + " settings file " + sandbox.UserStore() + c.logged;
        ASSERT_EQ(lines.size(), 3u) << ReadFileText(sandbox.dir / ".JURN_0.log");
        EXPECT_TRUE(Matches(lines[0], notice)) << lines[0];
        EXPECT_TRUE(Matches(lines[1], kAnyHeader + "unit_test - ERROR: first")) << lines[1];
        EXPECT_TRUE(Matches(lines[2], kAnyHeader + "unit_test - ERROR: last")) << lines[2];
    }
}

TEST(MWLOG, SettingOfTheWrongTypeIsLoggedOnceWithItsKeyAndFile) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore("[Software\\JURN\\general]\nservice_timeout=sz:5\nlanguage=dword:1\n");
    sandbox.WriteMachineStore(LoggingSettings(sandbox.dir.Path(), "error", 0, 2, 0));
    ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("wrong-type-settings", {})), 0);
    const std::vector<std::string> lines = Lines(ReadFileText(sandbox.dir / ".JURN_0.log"));
    const std::string setting = kAnyHeader + " - ERROR: The setting ";
    const std::string in = " of \\[Software\\\\JURN\\\\general\\] in " + sandbox.UserStore() + " is ";
    ASSERT_EQ(lines.size(), 4u) << ReadFileText(sandbox.dir / ".JURN_0.log");
    EXPECT_TRUE(Matches(lines[0], kAnyHeader + "unit_test - ERROR: first")) << lines[0];
    EXPECT_TRUE(Matches(lines[1], setting + "service_timeout" + in +
                                      "a text (sz:) where a number (dword:) is expected: it is not used"))
        << lines[1];
    EXPECT_TRUE(Matches(lines[2],
                        setting + "language" + in + "a number (dword:) where a text (sz:) is expected: it is not used"))
        << lines[2];
    EXPECT_TRUE(Matches(lines[3], kAnyHeader + "unit_test - ERROR: last")) << lines[3];
}

namespace {

// Every line of the files, in order; fails the test on any line that is not whole.
std::vector<std::pair<int, int>> WriterLines(const std::string& folder, long count) {
    std::vector<std::pair<int, int>> seen;
    const std::string marker = "unit_test - ERROR: writer ";
    for (long n = 0; n < count; ++n) {
        const std::string path = folder + "/.JURN_" + std::to_string(n) + ".log";
        if (!JurnTest::FileExists(path))
            break;
        for (const std::string& text : Lines(ReadFileText(path))) {
            int writer = -1;
            int seq = -1;
            char end[4] = "";
            const size_t at = text.find(marker);
            const bool whole = Matches(text, kAnyHeader + marker + "[0-9]* seq [0-9]* end") &&
                               std::sscanf(text.c_str() + at + marker.size(), "%d seq %d %3s", &writer, &seq, end) == 3;
            EXPECT_TRUE(whole) << "damaged line: " << text;
            if (whole)
                seen.emplace_back(writer, seq);
        }
    }
    return seen;
}

}  // namespace

TEST(MWLOG, SeveralProcessesLoseAndInterleaveNoLine) {
    SettingsSandbox sandbox;
    const int writers = 4;
    const int perWriter = 150;
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "error", 4000, 200, 0));
    std::vector<JurnTest::ChildArgs> args;
    for (int w = 0; w < writers; ++w)
        args.push_back({std::to_string(w), std::to_string(perWriter)});
    ASSERT_EQ(JurnTest::RunChildren("log-lines", args), 0);

    std::map<int, std::vector<int>> perWriterSeen;
    for (const auto& [writer, seq] : WriterLines(sandbox.dir.Path(), 200))
        perWriterSeen[writer].push_back(seq);
    ASSERT_EQ(perWriterSeen.size(), static_cast<size_t>(writers));
    for (const auto& [writer, seqs] : perWriterSeen) {
        ASSERT_EQ(seqs.size(), static_cast<size_t>(perWriter)) << "writer " << writer;
        for (int i = 0; i < perWriter; ++i)
            EXPECT_EQ(seqs[i], i) << "writer " << writer;
    }
}

TEST(MWLOG, ThreadsLoggingWhileTheProcessExitsWriteWholeLinesOrNothing) {
    SettingsSandbox sandbox;
    const int writers = 4;
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "error", 0, 2, 0));
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(JurnTest::WaitChild(JurnTest::StartChild("log-during-exit", {std::to_string(writers)})), 0);

    // Each run's writers start at 0 and lose no line before the end.
    std::map<int, std::vector<int>> perWriterSeen;
    for (const auto& [writer, seq] : WriterLines(sandbox.dir.Path(), 1))
        perWriterSeen[writer].push_back(seq);
    ASSERT_EQ(perWriterSeen.size(), static_cast<size_t>(writers));
    for (const auto& [writer, seqs] : perWriterSeen) {
        int expected = 0;
        for (int seq : seqs) {
            if (seq == 0)
                expected = 0;
            EXPECT_EQ(seq, expected++) << "writer " << writer;
        }
    }
}

TEST(MWLOG, SeveralProcessesRotateOverTheFileCount) {
    SettingsSandbox sandbox;
    const int writers = 3;
    const int perWriter = 200;
    const long count = 3;
    sandbox.WriteUserStore(LoggingSettings(sandbox.dir.Path(), "error", 3000, count, 0));
    // Each with a runtime folder of its own: the lock goes with the files, not the environment.
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const std::string runtime = sandbox.dir / ("run" + std::to_string(w));
        mkdir(runtime.c_str(), 0700);
        children.push_back(JurnTest::StartChild("log-lines", {std::to_string(w), std::to_string(perWriter)},
                                                {{"XDG_RUNTIME_DIR", runtime}}));
    }
    for (pid_t child : children)
        ASSERT_EQ(JurnTest::WaitChild(child), 0);

    for (long n = 0; n < count; ++n)
        EXPECT_TRUE(JurnTest::FileExists(sandbox.dir / (".JURN_" + std::to_string(n) + ".log")));
    EXPECT_FALSE(JurnTest::FileExists(sandbox.dir / (".JURN_" + std::to_string(count) + ".log")));
    // Only the oldest lines went with the rotated files: what is left of each writer is the
    // unbroken end of its sequence.
    std::map<int, std::vector<int>> perWriterSeen;
    for (const auto& [writer, seq] : WriterLines(sandbox.dir.Path(), count))
        perWriterSeen[writer].push_back(seq);
    for (const auto& [writer, seqs] : perWriterSeen) {
        ASSERT_FALSE(seqs.empty());
        EXPECT_EQ(seqs.back(), perWriter - 1) << "writer " << writer;
        for (size_t i = 1; i < seqs.size(); ++i)
            EXPECT_EQ(seqs[i], seqs[i - 1] + 1) << "writer " << writer;
    }
}
