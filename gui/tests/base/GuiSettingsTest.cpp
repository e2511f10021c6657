// GUISettings as the program uses it: every value read from the settings files, each setter's value
// in the user's file at once and read back by the next object, the autostart entry written and
// removed, the debug override files removed, and a damaged or unreadable settings file.
#include "settings/AutostartEntry.h"
#include "settings/GUISettings.h"

#include "SdkEnvironment.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

using namespace guitest;
namespace fs = std::filesystem;

namespace {

// GoogleTest takes ownership of the environment and deletes it, so nothing here may. Registering
// it in a namespace-scope initialiser puts it in place before the cases run; the variable exists
// only to make that call possible.
const auto* const g_sdk = ::testing::AddGlobalTestEnvironment(new SdkEnvironment);

// A plain substring search, not a line comparison: "proxy_port=dword:80" would also be found in
// "proxy_port=dword:8080". Callers add "\n" where the end of the value matters.
bool Holds(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// The sandbox must set XDG_CONFIG_HOME: Env gives "" for an unset variable, and the path would
// then start at the root of the file system.
std::string AutostartPath() { return Env("XDG_CONFIG_HOME") + "/autostart/jurn.desktop"; }

// The program that runs here is the test itself, so the autostart entry is expected to name the
// test's own binary with links resolved.
std::string ProgramPath() { return fs::canonical("/proc/self/exe").string(); }

TEST(GuiSettings, FreshStartTakesTheDefaultsAndCopiesTheFlagsThatAreOn) {
    // Written before the object is built, because the values are read on construction. It holds a
    // flag that is on, a flag that is off and two values that are not flags, so the checks of the
    // user's file below can tell the three kinds apart.
    WriteMachineStore(
        "[Software\\JURN\\configuretool]\n"
        "show_picture=dword:1\n"
        "start_minimized=dword:0\n"
        "[Software\\JURN\\proxy]\n"
        "proxy_host=sz:proxy.machine.example\n"
        "proxy_port=dword:3128\n");
    // Construction alone does the reading and the copying; no setter is called in this case.
    GUISettings settings;
    EXPECT_EQ(settings.getLanguage(), "pt");
    EXPECT_TRUE(settings.getPinpadEnabled());
    EXPECT_TRUE(settings.getAutoCardReading());
    EXPECT_TRUE(settings.getRegCert());
    EXPECT_FALSE(settings.getRemoveCert());
    EXPECT_TRUE(settings.getShowPicture()) << "the machine's value";
    EXPECT_FALSE(settings.getStartMinimized());
    EXPECT_FALSE(settings.getDebugMode());
    EXPECT_FALSE(settings.getStartAuto());
    EXPECT_EQ(settings.getProxyHost(), "proxy.machine.example");
    EXPECT_EQ(settings.getProxyPort(), 3128);
    EXPECT_EQ(settings.getQuarnCacheDir().toStdString(), Env("XDG_DATA_HOME") + "/.jurn-ng");
    EXPECT_TRUE(settings.getExePath().isEmpty());
    EXPECT_TRUE(settings.getAppVersion().isEmpty());
    EXPECT_FALSE(settings.getTestMode());

    // Flags that are on by default or only in the machine's file are now the user's; flags that
    // are off, and every other value, are not written.
    const std::string user = UserStoreText();
    // start_with_windows is the exception among the flags that are off: a start stores it as 0.
    for (const char* line : {"use_pinpad=dword:1", "automatic_cardreading=dword:1", "registrate_certificate=dword:1",
                             "show_picture=dword:1", "graphics_accelaration=dword:1", "show_notification=dword:1",
                             "start_autoupdate=dword:1", "start_with_windows=dword:0"})
        EXPECT_TRUE(Holds(user, line)) << line << "\n" << user;
    // The "=" ties the search to the whole end of the name. start_minimized and both proxy values
    // stand in the machine's file and are still not copied.
    for (const char* name : {"start_minimized", "remove_certificate", "show_animations", "language", "log_level",
                             "proxy_host", "proxy_port", "use_system_proxy"})
        EXPECT_FALSE(Holds(user, std::string(name) + "=")) << name << "\n" << user;
    EXPECT_FALSE(fs::exists(AutostartPath()));
}

TEST(GuiSettings, LanguageAndDebugModeAreReadExactly) {
    // Only the value in memory falls back to "pt". "PT" gives "pt" whether the case is folded or
    // the value is refused, so that row fixes the result and not the route to it.
    struct tCase {
        const char* stored;
        const char* language;  // in memory
    } languages[] = {{"en", "en"}, {"fr", "fr"}, {"pt", "pt"}, {"PT", "pt"}, {"de", "pt"}, {"", "pt"}};
    for (const tCase& c : languages) {
        SCOPED_TRACE(c.stored);
        // Stored directly through the SDK and not through setLanguage, so the store can hold
        // values that the interface would not offer, such as "de".
        Velna::QUARN_Config(Velna::QUARN_PARAM_GENERAL_LANGUAGE).setString(c.stored);
        EXPECT_EQ(GUISettings().getLanguage().toStdString(), c.language);
        // The line break closes the value: without it the row with the empty string would match
        // any stored language.
        EXPECT_TRUE(Holds(UserStoreText(), std::string("language=sz:") + c.stored + "\n")) << "the store is kept";
    }

    // Debug mode has no entry of its own. It is derived from log_level, and only the exact
    // lower-case "debug" turns it on.
    struct tLevel {
        const char* stored;
        bool debugMode;
    } levels[] = {{"debug", true}, {"Debug", false}, {"DEBUG", false}, {"info", false}};
    for (const tLevel& c : levels) {
        SCOPED_TRACE(c.stored);
        Velna::QUARN_Config(Velna::QUARN_PARAM_LOGGING_LEVEL).setString(c.stored);
        EXPECT_EQ(GUISettings().getDebugMode(), c.debugMode);
        EXPECT_TRUE(Holds(UserStoreText(), std::string("log_level=sz:") + c.stored + "\n"));
    }
}

// Each setter: the value is in memory, in the user's file at once, and read by the next object.
TEST(GuiSettings, EverySetterStoresAtOnceAndTheNextObjectReadsIt) {
    // The rows run in order on one store, so each starts from what the earlier ones left. Flags
    // known to be on by default are set to off, such as use_pinpad, so a setter that did nothing
    // would fail its row.
    struct tCase {
        const char* line;  // in the user's file afterwards
        // Gives back the setter's own result, which is true when the value was stored.
        std::function<bool(GUISettings&)> set;
        // Takes a const object so that the same check serves the object that was changed and a
        // temporary one built afterwards.
        std::function<bool(const GUISettings&)> holds;
    } cases[] = {
        {"language=sz:en", [](GUISettings& s) { return s.setLanguage("en"); },
         [](const GUISettings& s) { return s.getLanguage() == "en"; }},
        {"use_pinpad=dword:0", [](GUISettings& s) { return s.setPinpadEnabled(false); },
         [](const GUISettings& s) { return !s.getPinpadEnabled(); }},
        {"start_minimized=dword:1", [](GUISettings& s) { return s.setStartMinimized(true); },
         [](const GUISettings& s) { return s.getStartMinimized(); }},
        {"start_autoupdate=dword:0", [](GUISettings& s) { return s.setStartAutoupdate(false); },
         [](const GUISettings& s) { return !s.getStartAutoupdate(); }},
        {"show_picture=dword:1", [](GUISettings& s) { return s.setShowPicture(true); },
         [](const GUISettings& s) { return s.getShowPicture(); }},
        {"show_notification=dword:0", [](GUISettings& s) { return s.setShowNotification(false); },
         [](const GUISettings& s) { return !s.getShowNotification(); }},
        {"show_animations=dword:1", [](GUISettings& s) { return s.setShowAnimations(true); },
         [](const GUISettings& s) { return s.getShowAnimations(); }},
        {"graphics_accelaration=dword:0", [](GUISettings& s) { return s.setGraphicsAccel(false); },
         [](const GUISettings& s) { return !s.getGraphicsAccel(); }},
        {"use_custom_sign=dword:1", [](GUISettings& s) { return s.setUseCustomSignature(true); },
         [](const GUISettings& s) { return s.getUseCustomSignature(); }},
        {"not_show_startup_help=dword:1", [](GUISettings& s) { return s.setNotShowHelpStartUp(true); },
         [](const GUISettings& s) { return s.getNotShowHelpStartUp(); }},
        {"automatic_cardreading=dword:0", [](GUISettings& s) { return s.setAutoCardReading(false); },
         [](const GUISettings& s) { return !s.getAutoCardReading(); }},
        {"registrate_certificate=dword:0", [](GUISettings& s) { return s.setRegCert(false); },
         [](const GUISettings& s) { return !s.getRegCert(); }},
        {"remove_certificate=dword:1", [](GUISettings& s) { return s.setRemoveCert(true); },
         [](const GUISettings& s) { return s.getRemoveCert(); }},
        {"tsa_url=sz:http://tsa.example/ts?a=1",
         [](GUISettings& s) { return s.setTimeStampHost("http://tsa.example/ts?a=1"); },
         [](const GUISettings& s) { return s.getTimeStampHost() == "http://tsa.example/ts?a=1"; }},
        {"use_system_proxy=dword:1", [](GUISettings& s) { return s.setProxySystem(true); },
         [](const GUISettings& s) { return s.getProxySystem(); }},
        {"proxy_host=sz:proxy.example", [](GUISettings& s) { return s.setProxyHost("proxy.example"); },
         [](const GUISettings& s) { return s.getProxyHost() == "proxy.example"; }},
        {"proxy_port=dword:8080", [](GUISettings& s) { return s.setProxyPort(8080); },
         [](const GUISettings& s) { return s.getProxyPort() == 8080; }},
        {"proxy_username=sz:Zoë", [](GUISettings& s) { return s.setProxyUsername(QString::fromUtf8("Zoë")); },
         [](const GUISettings& s) { return s.getProxyUsername() == QString::fromUtf8("Zoë"); }},
        {"proxy_password=sz:p\xC3\xA1ss word",
         [](GUISettings& s) { return s.setProxyPwd(QString::fromUtf8("páss word")); },
         [](const GUISettings& s) { return s.getProxyPwd() == QString::fromUtf8("páss word"); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.line);
        GUISettings settings;
        EXPECT_TRUE(c.set(settings));
        EXPECT_TRUE(c.holds(settings)) << "in memory";
        // Looked at before the next object is built, since construction can write flags to the
        // file too; the line found here comes from the setter.
        EXPECT_TRUE(Holds(UserStoreText(), std::string(c.line) + "\n")) << UserStoreText();
        EXPECT_TRUE(c.holds(GUISettings())) << "read by the next object";
    }

    // Another living object keeps what it read.
    GUISettings first;
    // Both objects start with port 8080, left in the store by the proxy_port row above.
    GUISettings second;
    // -1 has the same 32 bits as 4294967295, so a read that widened the number as unsigned would
    // not give -1 back.
    ASSERT_TRUE(second.setProxyPort(-1));
    EXPECT_EQ(first.getProxyPort(), 8080);
    EXPECT_EQ(GUISettings().getProxyPort(), -1) << "32-bit numbers come back signed";
}

TEST(GuiSettings, StartWithTheSessionWritesAndRemovesTheAutostartEntry) {
    GUISettings settings;
    // Asserted, not just expected, because the rest of the case compares against the entry that
    // this call writes.
    ASSERT_TRUE(settings.setStartAuto(true));
    EXPECT_TRUE(settings.getStartAuto());
    EXPECT_TRUE(Holds(UserStoreText(), "start_with_windows=dword:1\n"));
    const std::string entry = ReadText(AutostartPath());
    EXPECT_TRUE(Holds(entry, "[Desktop Entry]\n")) << entry;
    EXPECT_TRUE(Holds(entry, "Type=Application\n")) << entry;
    // The path is put between quotes unescaped, so this holds only while the test's own path has
    // no character that ExecValue escapes, such as "$" or "%".
    EXPECT_TRUE(Holds(entry, "Exec=\"" + ProgramPath() + "\"\n")) << entry;

    // Each start with the setting on writes the entry again with the running program.
    WriteText(AutostartPath(), "[Desktop Entry]\nType=Application\nExec=/old/place/fasko-gui\n");
    { GUISettings next; }
    { GUISettings again; }
    // The same bytes after two starts: the first replaces the foreign Exec line, the second must
    // leave the result as it was.
    EXPECT_EQ(ReadText(AutostartPath()), entry);
    EXPECT_EQ(fs::directory_iterator(fs::path(AutostartPath()).parent_path())->path(), AutostartPath())
        << "one entry, nothing left beside it";

    ASSERT_TRUE(GUISettings().setStartAuto(false));
    EXPECT_FALSE(fs::exists(AutostartPath()));
    EXPECT_TRUE(Holds(UserStoreText(), "start_with_windows=dword:0\n"));

    // With the setting off, a start removes an entry left from elsewhere.
    WriteText(AutostartPath(), entry);
    // The store says 0 and the entry is back on disk, so only the construction of this object can
    // remove it.
    GUISettings off;
    EXPECT_FALSE(off.getStartAuto());
    EXPECT_FALSE(fs::exists(AutostartPath()));
}

TEST(GuiSettings, AutostartExecLineQuotesThePath) {
    struct tCase {
        const char* path;
        // Two layers of escaping meet here. Quoting puts a backslash before a quote, "$",
        // backquote or backslash, then the string value doubles each backslash: "$" ends up with
        // two before it, and one backslash becomes four. "%" is doubled because a single one
        // starts a field code. A space needs only the quotes.
        const char* exec;
    } cases[] = {
        {"/usr/bin/fasko-gui", "\"/usr/bin/fasko-gui\""},
        {"/opt/Torlanda eID/fasko-gui", "\"/opt/Torlanda eID/fasko-gui\""},
        {"/opt/a\"b/$x`y", "\"/opt/a\\\\\"b/\\\\$x\\\\`y\""},
        {"/opt/back\\slash/100%", "\"/opt/back\\\\\\\\slash/100%%\""},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(fasko::AutostartEntry::ExecValue(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
    // Refused as a whole: the call returns false and no entry is created.
    EXPECT_FALSE(fasko::AutostartEntry::Write("/opt/two\nlines")) << "a line break would start a new key";
    EXPECT_FALSE(fs::exists(AutostartPath()));
}

TEST(GuiSettings, DebugModeOffRemovesTheDesktopOverrideFile) {
    const std::string marker = Env("HOME") + "/Desktop/quarn-debug.conf";
    WriteText(marker, "");

    GUISettings settings;
    // The returned string is the path of an override file that could not be removed; empty means
    // success.
    EXPECT_EQ(settings.setDebugMode(true), "");
    EXPECT_TRUE(settings.getDebugMode());
    EXPECT_TRUE(fs::exists(marker)) << "switching it on touches no file";
    EXPECT_TRUE(Holds(UserStoreText(), "log_level=sz:debug\n"));

    EXPECT_EQ(settings.setDebugMode(false), "");
    EXPECT_FALSE(settings.getDebugMode());
    EXPECT_FALSE(fs::exists(marker));
    // Switching off stores an empty level and does not bring back an earlier one. The "\n"
    // matters, as "log_level=sz:" alone would also match the debug line.
    EXPECT_TRUE(Holds(UserStoreText(), "log_level=sz:\n"));
    EXPECT_EQ(settings.setDebugMode(false), "") << "no file is no failure";

    // The desktop folder named by the user-dirs file is the one the logging looks in.
    WriteText(Env("XDG_CONFIG_HOME") + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Área de trabalho\"\n");
    const std::string moved = Env("HOME") + "/Área de trabalho/quarn-debug.conf";
    WriteText(moved, "");
    // The same object as before finds the new folder, so user-dirs.dirs is read at the call and
    // not on construction.
    EXPECT_EQ(settings.setDebugMode(false), "");
    EXPECT_FALSE(fs::exists(moved));
}

TEST(GuiSettings, DebugModeOffReportsAnOverrideFileThatStays) {
    // A folder of that name cannot be removed as a file, not even by root.
    const std::string marker = Env("HOME") + "/Desktop/quarn-debug.conf";
    // WriteText creates the parent folders, which makes the marker itself a folder that is not
    // empty.
    WriteText(marker + "/inside", "x");
    ASSERT_TRUE(GUISettings().setDebugMode(true).isEmpty());

    EXPECT_EQ(GUISettings().setDebugMode(false).toStdString(), marker);
    EXPECT_TRUE(Holds(UserStoreText(), "log_level=sz:\n")) << "the level is stored before the files go";
    const std::string log = LogText();
    EXPECT_TRUE(Holds(log, "setDebugMode: Could not delete desktop debug file at:")) << log;
    EXPECT_TRUE(Holds(log, marker)) << log;
}

// A settings file that cannot be parsed or read: the program starts with the machine's values and
// the defaults, says so in the log, and a setter reports that its value was not stored.
TEST(GuiSettings, DamagedOrUnreadableUserSettingsGiveTheDefaults) {
    struct tCase {
        const char* name;
        std::function<void()> damage;
        std::string why;  // in the log line of a setting not stored, after the file's name
    } cases[] = {
        {"not parsable", [] { WriteText(UserStorePath(), "[Software\\JURN\\general]\nlanguage=en\n\x01garbage\n"); },
         "line 2: unknown value type (expected sz: or dword:)"},
        {"a folder",
         [] {
             fs::remove_all(UserStorePath());
             // The inner folder keeps the outer one from being empty, so it can neither be removed
             // as a file nor replaced by a rename.
             fs::create_directories(UserStorePath() + "/x");
         },
         std::strerror(EISDIR)},
    };
    // "fr" differs from the default "pt", so reading it proves that the machine's file was used.
    WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:fr\n");
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const std::string before = ReadText(UserStorePath());
        GUISettings settings;
        EXPECT_EQ(settings.getLanguage(), "fr") << "the machine's value";
        EXPECT_TRUE(settings.getPinpadEnabled()) << "the default";
        // False means only that the value did not reach the file; the object still takes it, as
        // the next line shows.
        EXPECT_FALSE(settings.setProxyHost("proxy.example"));
        EXPECT_EQ(settings.getProxyHost(), "proxy.example") << "kept for this run";
        EXPECT_FALSE(settings.setStartAuto(true)) << "the setting itself was not stored";
        EXPECT_EQ(ReadText(UserStorePath()), before) << "a damaged file is never rewritten";
        const std::string log = LogText();
        EXPECT_TRUE(Holds(log, "Could not store the setting proxy host in " + UserStorePath() + ": " + c.why)) << log;
        // Removes a file and a folder alike, so the next row starts without a user's file.
        fs::remove_all(UserStorePath());
        // Removing a path that does not exist is no error, so this works whether or not the failed
        // setStartAuto wrote an entry.
        fs::remove(AutostartPath());
    }
    // Checked after the loop because the log keeps the lines of both rows: a parse error is logged
    // as damaged, a failed read as unreadable.
    EXPECT_TRUE(Holds(LogText(), "Damaged settings file " + UserStorePath())) << LogText();
    EXPECT_TRUE(Holds(LogText(), "Unreadable settings file " + UserStorePath())) << LogText();
}

// GAPI's settings are read on the card-event and task threads while the pages change them on the
// GUI thread (ThreadSanitizer's run of this program finds a value that is not safe to share).
TEST(GuiSettings, ValuesAreReadOnOtherThreadsWhileTheyChange) {
    GUISettings settings;
    std::atomic<bool> stop{false};
    // Do not leave this case before the join below, for instance through an ASSERT: destroying a
    // thread that is still joinable ends the program.
    std::thread reader([&] {
        while (!stop.load()) {
            (void)settings.getLanguage();
            (void)settings.getPinpadEnabled();
            (void)settings.getAutoCardReading();
            (void)settings.getRegCert();
            (void)settings.getRemoveCert();
            (void)settings.getUseCustomSignature();
            (void)settings.getTimeStampHost();
            (void)settings.getProxyHost();
            (void)settings.getProxyPort();
            (void)settings.getExePath();
        }
    });
    // The last round has i = 19, which is odd, so "on" is false and the object ends with "fr" and
    // 8080, the values checked after the join.
    for (int i = 0; i < 20; i++) {
        const bool on = i % 2 == 0;
        settings.setLanguage(on ? "en" : "fr");
        settings.setPinpadEnabled(on);
        settings.setAutoCardReading(on);
        settings.setRegCert(on);
        settings.setRemoveCert(on);
        settings.setUseCustomSignature(on);
        settings.setTimeStampHost(on ? "tsa.example" : "other.example");
        settings.setProxyHost(on ? "proxy.example" : "other.example");
        settings.setProxyPort(on ? 3128 : 8080);
        settings.setExePath(on ? "/opt/jurn" : "/usr/bin");
    }
    // Must come before the join, which would otherwise wait for ever on the reader's loop.
    stop = true;
    reader.join();
    EXPECT_EQ(settings.getProxyPort(), 8080);
    EXPECT_EQ(settings.getLanguage(), "fr");
}

}  // namespace
