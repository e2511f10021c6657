/*
 * Prepares the folders and settings for one start of a program and reads back what it left. The
 * constructor builds all of it below the temporary folder, Environment() directs the program
 * there, and LogText() and StartFolderEntries() are read after it has run.
 */
#include "common/tests/LogStart.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace JurnTest {

const std::vector<LogStartCase> LOG_START_CASES = {
    {"DefaultFolder", LogFolderSetting::NONE},
    {"NamedFolder", LogFolderSetting::EXISTING},
    {"MissingFolder", LogFolderSetting::MISSING},
    {"CurrentFolder", LogFolderSetting::CURRENT},
};

LogStart::LogStart(LogFolderSetting setting) : m_setting(setting) {
    // mkdir makes one level at a time, so parents come before their children. "gone" is left out
    // for the MISSING case.
    for (const char* folder : {"start", "home", "home/.config", "home/.config/jurn", "logs", "machine"})
        mkdir((m_dir / folder).c_str(), 0700);
    std::string settings = "[Software\\JURN\\logging]\nlog_level=sz:debug\n";
    if (setting == LogFolderSetting::EXISTING)
        settings += "log_dirname=sz:" + (m_dir / "logs") + "\n";
    else if (setting == LogFolderSetting::MISSING)
        settings += "log_dirname=sz:" + (m_dir / "gone") + "\n";
    else if (setting == LogFolderSetting::CURRENT)
        settings += "log_dirname=sz:.\n";
    WriteFileText(m_dir / "home/.config/jurn/registry", settings);
    WriteFileText(m_dir / "machine/registry", "");
}

std::vector<std::pair<std::string, std::string>> LogStart::Environment() const {
    return {{"HOME", Home()},
            {"XDG_CONFIG_HOME", Home() + "/.config"},
            {"XDG_DATA_HOME", Home() + "/.local/share"},
            {"XDG_CACHE_HOME", Home() + "/.cache"},
            {"JURN_USER_REGISTRY", Home() + "/.config/jurn/registry"},
            {"JURN_MACHINE_REGISTRY", m_dir / "machine/registry"}};
}

// MISSING and CURRENT fall back to the default like NONE. The default path must stay equal to
// XDG_DATA_HOME in Environment().
std::string LogStart::LogFolder() const {
    return m_setting == LogFolderSetting::EXISTING ? m_dir / "logs" : Home() + "/.local/share";
}

std::string LogStart::LogText() const { return ReadFileText(LogFolder() + "/.JURN_0.log"); }

std::vector<std::string> LogStart::StartFolderEntries() const {
    std::vector<std::string> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(StartFolder().c_str()), closedir);
    // A list with one entry, so that a vanished folder does not pass for an empty one.
    if (!folder)
        return {"(the folder is gone)"};
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        // Directory listings normally include these two, even for an empty folder.
        if (name != "." && name != "..")
            entries.push_back(name);
    }
    return entries;
}

}  // namespace JurnTest
