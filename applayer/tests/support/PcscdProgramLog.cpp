/*
 * Gives the test program a debug log and lets a case read just the part it caused. A global test
 * environment points the logger at the folder before the first case runs; a case then takes
 * LogSizes, does its work and passes the sizes to LogLinesSince, which returns what was appended
 * after them.
 */
#include "PcscdProgramLog.h"

#include "common/Config.h"
#include "common/Logger.h"
#include "common/tests/TempFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace applayer_test {

namespace {

// A local static exists from its first use, whatever the order of initialisation between files; it
// is empty until SetUp fills it.
std::string& LogDir() {
    static std::string dir;
    return dir;
}

// The logger takes its settings once per process, when it is first used: they are set before that.
class DebugLogging : public ::testing::Environment {
public:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        const std::string dir = std::string(home != nullptr ? home : "/tmp") + "/logs";
        // A folder left by an earlier run is fine; any other failure stops the set-up.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make " + dir);
        LogDir() = dir;
        using Velna::CConfig;
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME,
                           std::wstring(dir.begin(), dir.end()));
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"debug");
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_FILESIZE, 0);
        // Made now, before a case puts private settings in place of these.
        Velna::CLogger::instance();
    }
};
// In every program that reads its log (and so links this file).
::testing::Environment* const g_debugLogging = ::testing::AddGlobalTestEnvironment(new DebugLogging);

}  // namespace

std::map<std::string, size_t> LogSizes() {
    std::map<std::string, size_t> sizes;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(LogDir().c_str()), closedir);
    if (!dir)
        return sizes;
    for (const dirent* entry = readdir(dir.get()); entry != nullptr; entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat info {};
        // The length is checked first, so the subtraction cannot wrap; a file named just ".log" is
        // passed over.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0 &&
            stat((LogDir() + "/" + name).c_str(), &info) == 0)
            sizes[name] = static_cast<size_t>(info.st_size);
    }
    return sizes;
}

std::string LogLinesSince(const std::map<std::string, size_t>& before) {
    std::string lines;
    // The files come in the order of their names, so lines from different files are not in order
    // of time.
    for (const auto& [name, size] : LogSizes()) {
        const auto earlier = before.find(name);
        // A file that is new since the sizes were taken counts from 0. With 100 bytes before and
        // 150 now, the text from offset 100 on is added; a file that has not grown is not read at
        // all.
        const size_t from = earlier == before.end() ? 0 : earlier->second;
        if (size > from)
            lines += JurnTest::ReadFileText(LogDir() + "/" + name).substr(from);
    }
    return lines;
}

}  // namespace applayer_test
