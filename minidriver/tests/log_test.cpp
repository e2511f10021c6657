// The minidriver's log file: where it goes, which lines each level lets through, the line and dump
// formats, and a file that is not the user's own.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "md_fixture.h"

namespace mdrvtest {
namespace {

namespace fs = std::filesystem;

class MinidriverLog : public MinidriverTest {
protected:
    // Runs a few calls that log at every kind: info (entry and exit), debug (the private-key
    // directory's parse), error (a refused version) and the answer-to-reset dump.
    void exercise() {
        ejectCard();
        auto harness = openCard("chip1-vob");
        EXPECT_TRUE(harness->call("read mscp cmapfile").ok());
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->call("acquire version=3").rc(), 1306u);
        EXPECT_EQ(harness->finish(), 0);
    }
    static std::string textOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    std::string loggingKey(const std::string& values) const { return "[Software\\JURN\\Logging]\n" + values; }
};

TEST_P(MinidriverLog, EachLevelLetsThroughItsLines) {
    struct Case {
        const char* level;
        bool debug, info, error;
    };
    const std::string dump = "00000000: 3B D8 96 00 80 31 FE 44 00 53 12 00 84 0F 90 00 \n00000010: 1F \n\n";
    for (const Case& c :
         {Case{"debug", true, true, true}, Case{"info", false, true, true}, Case{"warning", false, false, true},
          Case{"error", false, false, true}, Case{"none", false, false, false}, Case{"Debug", false, true, true},
          Case{"loud", false, true, true}}) {
        SCOPED_TRACE(c.level);
        fs::remove(logPath());
        writeMachineStore(loggingKey(std::string("log_level=sz:") + c.level + "\nlog_dirname=sz:" + dir() + "/log\n"));
        exercise();
        const std::string text = logText();
        EXPECT_EQ(has(text, "|sequence [0x30]"), c.debug);
        EXPECT_EQ(has(text, "|Enter API..."), c.info);
        EXPECT_EQ(has(text, "|Invalid parameter [pCardData->dwVersion][3]"), c.error);
        EXPECT_FALSE(has(text, "|Card is confused")) << "no warning was due";
        EXPECT_TRUE(has(text, dump)) << "dumps are written at every level";
    }
}

TEST_P(MinidriverLog, LinesCarryProgramProcessThreadTimeAndTag) {
    exercise();
    const std::string text = logText();
    const std::string tail = "|" + std::string(10, ' ') + "CardAcquireContext()|Enter API...\n";
    const std::size_t end = text.find(tail);
    ASSERT_NE(end, std::string::npos) << text.substr(0, 2000);
    const std::size_t start = text.rfind('\n', end) + 1;
    // "<program> <process> <thread> DD/MM/YYYY - HH:MM:SS"
    std::istringstream head(text.substr(start, end - start));
    std::string program, date, dash, time;
    long process = 0, thread = 0;
    head >> program >> process >> thread >> date >> dash >> time;
    EXPECT_NE(program.find("jurn-mdrv-host" + std::to_string(bits())), std::string::npos);
    EXPECT_GT(process, 0);
    EXPECT_GT(thread, 0);
    EXPECT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_EQ(dash, "-");
    EXPECT_EQ(time.size(), 8u);
    EXPECT_TRUE(has(text, "|" + std::string(23, ' ') + "DllMain|DLL_PROCESS_ATTACH...\n"));
    EXPECT_TRUE(has(text, "|" + std::string(23, ' ') + "DllMain|DLL_PROCESS_DETACH...\n"));
    struct stat st {};
    ASSERT_EQ(stat(logPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_P(MinidriverLog, WhereTheLogGoes) {
    // Without the logging key: the temporary folder.
    writeMachineStore("");
    exercise();
    EXPECT_TRUE(has(textOf(dir() + "/tmp/jurn-mdrv.log"), "|Enter API..."));

    // With the key but no folder named: the default folder under the user's data folder, and
    // only when it exists (it is never created).
    writeMachineStore(loggingKey("log_level=sz:info\n"));
    const std::string folder = dir() + "/data/SmartCardMinidriverLog";
    exercise();
    EXPECT_FALSE(fs::exists(folder));
    fs::create_directories(folder);
    exercise();
    EXPECT_TRUE(has(textOf(folder + "/jurn-mdrv.LOG"), "|Enter API..."));

    // Key and value names are matched without regard to case; an empty folder is no folder.
    writeMachineStore("[software\\jurn\\LOGGING]\nLOG_DIRNAME=sz:\n");
    fs::remove(folder + "/jurn-mdrv.LOG");
    exercise();
    EXPECT_TRUE(has(textOf(folder + "/jurn-mdrv.LOG"), "|Enter API..."));
}

// A relative folder, from the settings or the environment, would be found from the folder the host
// program was started from: the log then goes where it would without that folder.
TEST_P(MinidriverLog, NeverInTheFolderTheHostStartedFrom) {
    const std::string start = dir() + "/start";
    for (const char* folder : {"tmp", "log", "data/SmartCardMinidriverLog"})
        fs::create_directories(start + "/" + folder);
    const auto filesIn = [](const std::string& folder) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory())
                files.push_back(entry.path());
        return files;
    };
    const std::string fallback = dir() + "/data/SmartCardMinidriverLog/jurn-mdrv.LOG";
    fs::create_directories(fs::path(fallback).parent_path());
    struct {
        const char* name;
        std::string machineStore;
        std::string tmpdir;
        std::string logFile;  // where the lines go instead
    } cases[] = {
        {"a relative temporary folder", "", "tmp", fallback},
        {"a relative log folder", loggingKey("log_level=sz:info\nlog_dirname=sz:log\n"), dir() + "/tmp", fallback},
        {"the current folder", loggingKey("log_level=sz:info\nlog_dirname=sz:.\n"), dir() + "/tmp", fallback},
        {"a relative data folder", loggingKey("log_level=sz:info\n"), dir() + "/tmp", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(fallback);
        writeMachineStore(c.machineStore);
        std::map<std::string, std::string> environment = env();
        environment["TMPDIR"] = c.tmpdir;
        if (c.logFile.empty())
            environment["XDG_DATA_HOME"] = "data";
        Harness harness(bits(), environment, start);
        EXPECT_EQ(harness.finish(), 0);
        EXPECT_EQ(filesIn(start), std::vector<std::string>{});
        if (!c.logFile.empty()) {
            EXPECT_TRUE(has(textOf(c.logFile), "DllMain|DLL_PROCESS_ATTACH...")) << c.logFile;
        }
    }
}

TEST_P(MinidriverLog, ALinkInPlaceOfTheLogIsNotFollowed) {
    const std::string target = dir() + "/victim";
    std::ofstream(target) << "untouched\n";
    fs::create_symlink(target, logPath());
    exercise();
    EXPECT_EQ(textOf(target), "untouched\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, MinidriverLog, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
