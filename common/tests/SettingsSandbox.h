#pragma once
// A private home for one test: both settings stores, the XDG folders and HOME point into a fresh
// temporary folder, and the environment is put back afterwards.
#include "common/tests/ScopedEnv.h"
#include "common/tests/TempFolder.h"

#include <sys/stat.h>

#include <string>

namespace JurnTest {

class SettingsSandbox {
public:
    SettingsSandbox() {
        env.Set("HOME", dir / "home");
        env.Set("XDG_CONFIG_HOME", dir / "home/.config");
        env.Set("XDG_DATA_HOME", dir / "home/.local/share");
        env.Set("XDG_RUNTIME_DIR", dir / "run");
        env.Set("XDG_DESKTOP_DIR", dir / "home/Desktop");
        env.Set("JURN_USER_REGISTRY", UserStore());
        env.Set("JURN_MACHINE_REGISTRY", MachineStore());
        for (const char* folder :
             {"home", "home/.config", "home/.local", "home/.local/share", "home/Desktop", "run", "etc"})
            mkdir((dir / folder).c_str(), 0700);
    }

    std::string UserStore() const { return dir / "home/.config/jurn/registry"; }
    std::string MachineStore() const { return dir / "etc/registry"; }
    std::string DataHome() const { return dir / "home/.local/share"; }

    // Replaces a store's whole content (a file as an administrator would write it).
    void WriteUserStore(const std::string& content) const {
        mkdir((dir / "home/.config/jurn").c_str(), 0700);
        WriteFileText(UserStore(), content);
    }
    void WriteMachineStore(const std::string& content) const { WriteFileText(MachineStore(), content); }

    TempFolder dir;
    ScopedEnv env;
};

}  // namespace JurnTest
