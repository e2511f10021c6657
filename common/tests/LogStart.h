#pragma once
// A program started from an empty folder, with a home of its own whose data folder (the default log
// folder) is not made yet, and settings that log at the debug level into the folder they name, or
// into the default one: what a test needs to check that a start leaves no log or lock file in the
// folder it was started from, and that every line, the first included, reaches the log folder.
#include "common/tests/TempFolder.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace JurnTest {

// What the settings say of the log folder.
enum class LogFolderSetting {
    NONE,      // nothing: the default folder
    EXISTING,  // a folder that exists
    MISSING,   // a folder that does not exist
    CURRENT,   // "." (a relative path)
};

struct LogStartCase {
    const char* name;
    LogFolderSetting setting;
};
extern const std::vector<LogStartCase> LOG_START_CASES;
// A case by its name, in a parameterized test's report.
inline void PrintTo(const LogStartCase& c, std::ostream* out) { *out << c.name; }

class LogStart {
public:
    explicit LogStart(LogFolderSetting setting);

    // The empty folder to start the program from.
    std::string StartFolder() const { return m_dir / "start"; }
    // What the program gets in place of the test's own variables: the home, its XDG folders and
    // both settings stores.
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // The folder the lines must reach: the one the settings name when it exists, else the default.
    std::string LogFolder() const;
    // The common log file's text there.
    std::string LogText() const;
    // Whatever the program left in the folder it was started from.
    std::vector<std::string> StartFolderEntries() const;

private:
    std::string Home() const { return m_dir / "home"; }

    TempFolder m_dir;
    LogFolderSetting m_setting;
};

}  // namespace JurnTest
