/*
 * Gives the tests plain text access to the settings files and the logs. Paths are worked out from
 * the environment or the SDK's configuration at each call, so nothing is cached between cases.
 */
#include "SettingsFiles.h"

#include "eidlib.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace guitest {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to callers.
    return value != nullptr ? value : "";
}

std::string ReadText(const std::string& path) {
    // A file that cannot be opened gives "", with no error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text can be read on return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string UserStorePath() {
    const std::string overridden = Env("JURN_USER_REGISTRY");
    return !overridden.empty() ? overridden : Env("XDG_CONFIG_HOME") + "/jurn/registry";
}

std::string MachineStorePath() { return Env("JURN_MACHINE_REGISTRY"); }

std::string UserStoreText() { return ReadText(UserStorePath()); }

void WriteMachineStore(const std::string& text) { WriteText(MachineStorePath(), text); }

std::string LogText() {
    const std::string folder = Velna::QUARN_Config(Velna::QUARN_PARAM_LOGGING_DIRNAME).getString();
    const std::string prefix = Velna::QUARN_Config(Velna::QUARN_PARAM_LOGGING_PREFIX).getString();
    std::string text;
    // The folder's order is unspecified, so lines from different files may not follow in time.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            text += ReadText(entry.path().string());
    return text;
}

}  // namespace guitest
