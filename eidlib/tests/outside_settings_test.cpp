// Settings, the log and the proxy look-up as an outside developer uses them: values written through
// the SDK land in the user's settings file and read back, an administrator's machine settings file
// is read beneath them, and the wrong kind or number of a setting is an SDK exception.
#include "eidErrors.h"
#include "eidlib.h"

#include "HeldCalls.h"
#include "LoopbackHttpServer.h"
#include "OutsideCodes.h"
#include "PermissionsHeld.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace Velna;
using outside_test::ErrorOf;

namespace {

// Bytes as a test's message may show them.
std::string EscapedBytes(const std::string& text) {
    std::string shown;
    for (const unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return shown;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string UserStorePath() {
    const std::string overridden = Env("JURN_USER_REGISTRY");
    return !overridden.empty() ? overridden : Env("XDG_CONFIG_HOME") + "/jurn/registry";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes of this program's that still run the SDK's PAC evaluator (the kernel names a
// process by the first 15 bytes of its program's name).
std::vector<std::string> PacEvaluators() {
    std::vector<std::string> found;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return found;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::istringstream children(ReadText(std::string("/proc/self/task/") + task->d_name + "/children"));
        std::string pid;
        while (children >> pid)
            if (ReadText("/proc/" + pid + "/comm").rfind("jurn-pac-evalua", 0) == 0)
                found.push_back(pid);
    }
    closedir(tasks);
    return found;
}

size_t RunningPacEvaluators() { return PacEvaluators().size(); }

// A process still runs (it has not ended, nor become a zombie).
bool Runs(const std::string& pid) {
    const std::string stat = ReadText("/proc/" + pid + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z' && stat[name + 2] != 'X';
}

// The bits of a process status's signal sets (bit n - 1 for signal n) of glibc's own two signals.
const unsigned long long kGlibcInternalSignals = (1ULL << 31) | (1ULL << 32);

// What a process's descriptors above 2 are open on ("pipe:[1234]", a file's path), by number.
std::map<std::string, std::string> OpenAbove2(const std::string& pid) {
    std::map<std::string, std::string> open;
    const std::string folderPath = "/proc/" + pid + "/fd";
    DIR* folder = opendir(folderPath.c_str());
    if (folder == nullptr)
        return open;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) <= 2)
            continue;
        char target[4096];
        const ssize_t length = readlink((folderPath + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        open[entry->d_name] = length > 0 ? std::string(target, static_cast<size_t>(length)) : "";
    }
    closedir(folder);
    return open;
}

// The descriptors of a child above 2 that are open on something this process holds open too: what
// it inherited (its own, such as the sanitizers' look at its memory map while it starts, are not).
std::vector<std::string> InheritedDescriptors(const std::string& pid) {
    std::set<std::string> ours;
    for (const auto& [number, target] : OpenAbove2("self"))
        ours.insert(target);
    std::vector<std::string> inherited;
    for (const auto& [number, target] : OpenAbove2(pid))
        if (ours.count(target) != 0)
            inherited.push_back(number + " -> " + target);
    return inherited;
}

// One line's value of a process's status ("SigBlk", "SigIgn").
std::string StatusLine(const std::string& pid, const std::string& key) {
    std::istringstream lines(ReadText("/proc/" + pid + "/status"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", key.size() + 1));
    return "";
}

// The disposition of a signal for the whole process while it lives; the one before is put back.
class SignalDisposition {
public:
    SignalDisposition(int signal, void (*handler)(int)) : m_signal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(m_signal, &action, &m_before);
    }
    ~SignalDisposition() { sigaction(m_signal, &m_before, nullptr); }
    SignalDisposition(const SignalDisposition&) = delete;
    SignalDisposition& operator=(const SignalDisposition&) = delete;

private:
    int m_signal;
    struct sigaction m_before {};
};

const long PARAM_BAD = outside_test::Code(0xE1D00100u);
// The time a PAC script has for its answer.
const int kPacSeconds = 5;

class OutsideSettings : public ::testing::Test {
protected:
    void SetUp() override {
        machineStore = Env("JURN_MACHINE_REGISTRY");
        ASSERT_FALSE(machineStore.empty()) << "the tests run with a machine settings file of their own";
        ASSERT_FALSE(Env("XDG_CONFIG_HOME").empty());
    }
    // What an administrator puts into the machine's settings file.
    void WriteMachineStore(const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(machineStore).parent_path());
        std::ofstream(machineStore, std::ios::binary | std::ios::trunc) << content;
    }

    std::string machineStore;
};

TEST_F(OutsideSettings, ValuesWrittenReadBackFromTheUsersSettings) {
    struct tTextCase {
        QUARN_Param param;
        const char* value;
        const char* storedAs;  // the line in the user's settings file
    } texts[] = {
        {QUARN_PARAM_GENERAL_LANGUAGE, "en", "language=sz:en"},
        {QUARN_PARAM_PROXY_HOST, "proxy.example", "proxy_host=sz:proxy.example"},
        {QUARN_PARAM_XSIGN_TSAURL, "http://tsa.example/ts?a=1", "tsa_url=sz:http://tsa.example/ts?a=1"},
        {QUARN_PARAM_GUITOOL_FILESAVE, "/home/ana/Documentos assinados",
         "default_save_path=sz:/home/ana/Documentos assinados"},
    };
    for (const tTextCase& c : texts) {
        SCOPED_TRACE(c.value);
        QUARN_Config(c.param).setString(c.value);
        EXPECT_STREQ(QUARN_Config(c.param).getString(), c.value) << "a new object reads the stored value";
        EXPECT_NE(ReadText(UserStorePath()).find(c.storedAs), std::string::npos);
    }

    struct tNumberCase {
        QUARN_Param param;
        long value;
    } numbers[] = {
        {QUARN_PARAM_GENERAL_PINPAD_ENABLED, 0},
        {QUARN_PARAM_GUITOOL_CARDREADNUMB, -1},  // negative numbers come back negative
        {QUARN_PARAM_LOGGING_FILESIZE, 2097152},
        {QUARN_PARAM_PROXY_PORT, 3128},
    };
    for (const tNumberCase& c : numbers) {
        SCOPED_TRACE(c.value);
        QUARN_Config(c.param).setLong(c.value);
        EXPECT_EQ(QUARN_Config(c.param).getLong(), c.value);
    }

    // The settings file may hold the proxy password: only its owner reads it. Nothing is left
    // beside it from the replacements.
    struct stat info = {};
    ASSERT_EQ(::stat(UserStorePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(UserStorePath()).parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry" || name == "registry.lock") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(machineStore)) << "the SDK writes the user's settings only";
}

// A person who writes the settings file by hand, as the README invites, gets their umask's mode
// (0644): once the SDK has written the proxy password into it, only its owner reads it.
TEST_F(OutsideSettings, AFileWrittenByHandIsTheOwnersAloneOnceThePasswordIsIn) {
    const std::string path = UserStorePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Software\\JURN\\general]\nlanguage=sz:en\n";
    std::filesystem::permissions(path, std::filesystem::perms(0644));

    QUARN_Config(QUARN_PARAM_PROXY_PWD).setString("s3cret proxy word");
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_PROXY_PWD).getString(), "s3cret proxy word");
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).getString(), "en") << "the person's line is kept";
}

TEST_F(OutsideSettings, TheMachinesSettingsLieBeneathTheUsers) {
    WriteMachineStore(
        "# written by the administrator\n"
        "[Software\\JURN\\general]\n"
        "language=sz:fr\n"
        "cache_dirname=sz:/var/cache/jurn\n"
        "[Software\\JURN\\xsign]\n"
        "timeout=dword:45\n");
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).getString(), "fr");
    EXPECT_EQ(QUARN_Config(QUARN_PARAM_XSIGN_TIMEOUT).getLong(), 45);
    // Numbers 1 and 2 are one value with two defaults: the stored value wins for both.
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_CACHEDIR).getString(), "/var/cache/jurn");
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_QUARN_CACHEDIR).getString(), "/var/cache/jurn");

    QUARN_Config language(QUARN_PARAM_GENERAL_LANGUAGE);
    language.setString("en");
    EXPECT_STREQ(language.getString(), "en") << "the user's value comes first";
    QUARN_Config("timeout", "xsign", 30L).setLong(60);
    EXPECT_EQ(QUARN_Config(QUARN_PARAM_XSIGN_TIMEOUT).getLong(), 60);
    EXPECT_NE(ReadText(machineStore).find("language=sz:fr"), std::string::npos) << "the machine's file is untouched";
}

TEST_F(OutsideSettings, DefaultsAndSettingsBySectionAndKey) {
    const std::string home = Env("XDG_DATA_HOME");
    EXPECT_EQ(std::string(QUARN_Config(QUARN_PARAM_GENERAL_INSTALLDIR).getString()), home) << "$home expanded";
    EXPECT_EQ(std::string(QUARN_Config(QUARN_PARAM_GENERAL_QUARN_CACHEDIR).getString()), home + "/.jurn-ng");
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).getString(), "pt");
    EXPECT_EQ(QUARN_Config(QUARN_PARAM_LOGGING_FILENUMBER).getLong(), 20);
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_BASIC_AUTH).getString(), "default");
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_LOGGING_LEVEL).getString(), "error");
    const std::string updates = QUARN_Config(QUARN_PARAM_AUTOUPDATES_VERIFY_URL).getString();
    EXPECT_EQ(updates.rfind("https://", 0), 0U) << updates;

    QUARN_Config text("favourite_reader", "sdk_tests", "none yet");
    EXPECT_STREQ(text.getString(), "none yet");
    text.setString("Jurn Sim Reader A");
    EXPECT_STREQ(QUARN_Config("favourite_reader", L"sdk_tests", L"").getString(), "Jurn Sim Reader A");
    QUARN_Config number("retries", "sdk_tests", 3L);
    EXPECT_EQ(number.getLong(), 3);
    number.setLong(7);
    EXPECT_EQ(QUARN_Config("retries", "sdk_tests", 0L).getLong(), 7);
}

TEST_F(OutsideSettings, UnknownNumbersAndWrongKindsRaise) {
    for (int number : {-1, 11, 12, 15, 27, 57, 1000, INT32_MIN}) {
        SCOPED_TRACE(number);
        EXPECT_THROW(QUARN_Config config(static_cast<QUARN_Param>(number)), QUARN_ExParamRange);
    }
    EXPECT_NO_THROW(QUARN_Config config(QUARN_PARAM_AUTOUPDATES_VERIFY_URL));

    QUARN_Config text(QUARN_PARAM_GENERAL_LANGUAGE);
    QUARN_Config number(QUARN_PARAM_GENERAL_PINPAD_ENABLED);
    EXPECT_EQ(ErrorOf([&] { text.getLong(); }), PARAM_BAD);
    EXPECT_EQ(ErrorOf([&] { text.setLong(1); }), PARAM_BAD);
    EXPECT_EQ(ErrorOf([&] { number.getString(); }), PARAM_BAD);
    EXPECT_EQ(ErrorOf([&] { number.setString("1"); }), PARAM_BAD);
    EXPECT_EQ(ErrorOf([&] { text.setString(nullptr); }), PARAM_BAD);
    EXPECT_FALSE(std::filesystem::exists(UserStorePath())) << "nothing was written";
}

// A setting that cannot be saved, of either kind and by either way of naming it: one code, a message
// that names the settings file and the cause, an ERROR line in the log, and the file as it was (a
// new object reads the value that was there before, never the one that was not saved).
TEST_F(OutsideSettings, ASettingThatCannotBeSavedNamesItsFileAndCause) {
    struct tKind {
        const char* name;
        const char* key;
        const char* section;
        std::function<void()> save;
        std::function<std::string()> read;  // as a new object of that setting reads it
    } kinds[] = {
        {"a text setting by number", "language", "general",
         [] { QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).setString("fr"); },
         [] { return std::string(QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).getString()); }},
        {"a number setting by number", "proxy_port", "proxy",
         [] { QUARN_Config(QUARN_PARAM_PROXY_PORT).setLong(3128); },
         [] { return std::to_string(QUARN_Config(QUARN_PARAM_PROXY_PORT).getLong()); }},
        {"a text setting by section and key", "favourite_reader", "sdk_tests",
         [] { QUARN_Config("favourite_reader", "sdk_tests", "").setString("Jurn Sim PinPad B"); },
         [] { return std::string(QUARN_Config("favourite_reader", "sdk_tests", "").getString()); }},
        {"a text setting by wide section and key", "favourite_reader", "sdk_tests",
         [] { QUARN_Config("favourite_reader", L"sdk_tests", L"").setString("Jurn Sim PinPad B"); },
         [] { return std::string(QUARN_Config("favourite_reader", L"sdk_tests", L"").getString()); }},
        {"a number setting by section and key", "retries", "sdk_tests",
         [] { QUARN_Config("retries", "sdk_tests", 3L).setLong(7); },
         [] { return std::to_string(QUARN_Config("retries", "sdk_tests", 3L).getLong()); }},
    };
    const std::string path = UserStorePath();
    const std::string folder = std::filesystem::path(path).parent_path();
    const std::string stored =
        "[Software\\JURN\\general]\nlanguage=sz:en\n[Software\\JURN\\proxy]\nproxy_port=dword:8080\n"
        "[Software\\JURN\\sdk_tests]\nfavourite_reader=sz:Jurn Sim Reader A\nretries=dword:5\n";
    struct tFault {
        const char* name;
        std::string content;  // of the settings file
        bool lockFile;        // whether its lock file is there
        mode_t folderMode;
        const char* cause;
    } faults[] = {
        {"a folder that may not be written", stored, true, 0500, "Permission denied"},
        {"a folder where the lock file cannot be made", stored, false, 0500, "Permission denied"},
        {"a damaged file", stored + "retries=dword:6\n", true, 0700, "line 8: the value appears twice in its key"},
    };
    for (const tFault& fault : faults) {
        for (const tKind& kind : kinds) {
            SCOPED_TRACE(std::string(fault.name) + ", " + kind.name);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << fault.content;
            if (fault.lockFile)
                std::ofstream(path + ".lock");
            const std::string before = kind.read();
            ASSERT_EQ(::chmod(folder.c_str(), fault.folderMode), 0);
            long code = 0;
            std::string file;
            std::string message;
            {
                const JurnTest::PermissionsHeld permissions;
                ASSERT_TRUE(permissions.Held());
                try {
                    kind.save();
                } catch (QUARN_Exception& e) {
                    EXPECT_EQ(typeid(e), typeid(QUARN_Exception));
                    code = e.GetError();
                    file = e.GetFile();
                    message = e.GetMessage();
                }
            }
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
            EXPECT_EQ(code, outside_test::Code(0xE1D00218u)) << "no false success, and one code for both kinds";
            EXPECT_EQ(file, path);
            EXPECT_EQ(message, "Error getting or writing config data (" + std::string(fault.cause) + "): " + path);
            EXPECT_EQ(ReadText(path), fault.content) << "the file is as it was";
            EXPECT_EQ(kind.read(), before) << "the value that was not saved is not read back";
        }
    }
    // Each is in the log at the error level, with the setting, the file and the cause.
    const std::string log = ReadText(std::string(QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString()) + "/" +
                                     QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString() + "_0.log");
    for (const tFault& fault : faults)
        for (const tKind& kind : kinds) {
            const std::string line = std::string("sdk - ERROR: The setting ") + kind.key + " of [" + kind.section +
                                     "] could not be saved in the settings file " + path + ": " + fault.cause;
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        }
}

// A text longer than a read can take back (255 UTF-16 code units) is refused as one that cannot be
// saved, rather than kept in the file while every read gives the value before it.
TEST_F(OutsideSettings, ATextTooLongToBeReadBackIsNotSaved) {
    QUARN_Config folder(QUARN_PARAM_GUITOOL_FILESAVE);
    const std::string fits = "/home/ana/" + std::string(245, 'd');
    folder.setString(fits.c_str());
    EXPECT_EQ(std::string(QUARN_Config(QUARN_PARAM_GUITOOL_FILESAVE).getString()), fits);
    const std::string tooLong = fits + "/";
    try {
        folder.setString(tooLong.c_str());
        ADD_FAILURE() << "saved in vain";
    } catch (QUARN_Exception& e) {
        EXPECT_EQ(e.GetError(), outside_test::Code(0xE1D00218u));
        EXPECT_EQ(std::string(e.GetFile()), UserStorePath());
        EXPECT_EQ(std::string(e.GetMessage()),
                  "Error getting or writing config data (a text longer than a setting holds, 255 UTF-16 code units): " +
                      UserStorePath());
    }
    EXPECT_EQ(std::string(QUARN_Config(QUARN_PARAM_GUITOOL_FILESAVE).getString()), fits);
}

// Writers of other settings at the same time: every value written is kept (each write re-reads
// the file under its lock, and readers never see a half-written file).
TEST_F(OutsideSettings, ConcurrentWritersLoseNothing) {
    const int WRITERS = 4;
    const int WRITES = 15;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; w++) {
        writers.emplace_back([w] {
            const std::string key = "counter" + std::to_string(w);
            QUARN_Config config(key.c_str(), "sdk_tests", 0L);
            for (int i = 1; i <= WRITES; i++) {
                config.setLong(i);
                QUARN_Config(QUARN_PARAM_GENERAL_LANGUAGE).getString();
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (int w = 0; w < WRITERS; w++) {
        const std::string key = "counter" + std::to_string(w);
        EXPECT_EQ(QUARN_Config(key.c_str(), "sdk_tests", 0L).getLong(), WRITES) << key;
    }
}

TEST_F(OutsideSettings, LogLinesGoToTheNamedGroupAtTheirLevel) {
    // The configured level is "error": critical and error lines pass, debug lines do not.
    QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "sdk_tests", "critical line %d", 1);
    QUARN_LOG(static_cast<QUARN_LogLevel>(42), "sdk_tests", "out-of-range line %s", "two");
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "sdk_tests", "error line %d", 3);
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "sdk_tests", "debug line %d", 4);

    const std::string folder = QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString();
    const std::string prefix = QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString();
    const std::string log = ReadText(folder + "/" + prefix + "_0.log");
    EXPECT_NE(log.find("sdk_tests - CRITICAL: critical line 1"), std::string::npos) << log;
    EXPECT_NE(log.find("sdk_tests - CRITICAL: out-of-range line two"), std::string::npos) << log;
    EXPECT_NE(log.find("sdk_tests - ERROR: error line 3"), std::string::npos) << log;
    EXPECT_EQ(log.find("debug line"), std::string::npos) << log;
}

TEST_F(OutsideSettings, ProxyFromAnAutoConfigFile) {
    const std::string folder = Env("XDG_DATA_HOME");
    const std::string pac = folder + "/proxy.pac";
    std::ofstream(pac) << "function FindProxyForURL(url, host) {\n"
                          "  if (dnsDomainIs(host, \".direct.example\")) return \"DIRECT\";\n"
                          "  if (dnsDomainIs(host, \".portless.example\")) return \"PROXY proxy.example\";\n"
                          "  if (dnsDomainIs(host, \".ipv6.example\")) return \"PROXY [2001:db8::1]:8080\";\n"
                          "  if (dnsDomainIs(host, \".socks.example\")) return \"SOCKS 127.0.0.1:1080\";\n"
                          "  if (dnsDomainIs(host, \".socks5.example\")) return \"socks5 127.0.0.1:1081\";\n"
                          "  if (dnsDomainIs(host, \".https.example\")) return \"HTTPS 127.0.0.1:3129\";\n"
                          "  if (dnsDomainIs(host, \".lower.example\")) return \"proxy 127.0.0.1:3129\";\n"
                          "  if (dnsDomainIs(host, \".hostless.example\")) return \"PROXY :3129\";\n"
                          "  if (dnsDomainIs(host, \".bare.example\")) return \"PROXY\";\n"
                          "  if (dnsDomainIs(host, \".empty-first.example\")) return \"; PROXY 127.0.0.1:3128\";\n"
                          "  if (dnsDomainIs(host, \".spaced-first.example\")) return \" ;PROXY 127.0.0.1:3128\";\n"
                          "  if (dnsDomainIs(host, \".line-end.example\")) return \"PROXY 127.0.0.1:3128\\n\";\n"
                          "  if (dnsDomainIs(host, \".crlf.example\")) return \"PROXY 127.0.0.1:3128\\r\\n\";\n"
                          "  if (dnsDomainIs(host, \".spaced-host.example\")) return \"PROXY p.example :3128\";\n"
                          "  if (dnsDomainIs(host, \".tabs.example\")) return \"\\tSOCKS5\\t[::1]\\t: 3128\\v;\";\n"
                          "  if (dnsDomainIs(host, \".only-empty.example\")) return \" ;\\t; \";\n"
                          "  return \"PROXY proxy.example:3128; DIRECT\";\n"
                          "}\n";
    struct tCase {
        const char* name;
        std::string pacUrl;
        const char* target;
        const char* host;
        const char* port;
    } cases[] = {
        {"through the proxy", "file://" + pac, "https://service.example/api", "proxy.example", "3128"},
        {"direct", "file://" + pac, "https://www.direct.example/", "", ""},
        {"a proxy without a port", "file://" + pac, "https://www.portless.example/", "proxy.example", ""},
        {"an IPv6 proxy", "file://" + pac, "https://www.ipv6.example/", "2001:db8::1", "8080"},
        {"a SOCKS proxy", "file://" + pac, "https://www.socks.example/", "127.0.0.1", "1080"},
        {"a SOCKS5 proxy, lower case", "file://" + pac, "https://www.socks5.example/", "127.0.0.1", "1081"},
        {"an HTTPS proxy", "file://" + pac, "https://www.https.example/", "127.0.0.1", "3129"},
        {"proxy in lower case", "file://" + pac, "https://www.lower.example/", "127.0.0.1", "3129"},
        {"a proxy without a host", "file://" + pac, "https://www.hostless.example/", "", ""},
        {"PROXY alone", "file://" + pac, "https://www.bare.example/", "", ""},
        // Empty entries are passed over, and white space of any kind around an entry and its parts
        // is none of it.
        {"an empty first entry", "file://" + pac, "https://www.empty-first.example/", "127.0.0.1", "3128"},
        {"a blank first entry", "file://" + pac, "https://www.spaced-first.example/", "127.0.0.1", "3128"},
        {"a line end", "file://" + pac, "https://www.line-end.example/", "127.0.0.1", "3128"},
        {"a CR LF line end", "file://" + pac, "https://www.crlf.example/", "127.0.0.1", "3128"},
        {"a space before the port", "file://" + pac, "https://www.spaced-host.example/", "p.example", "3128"},
        {"tabs and a vertical tab", "file://" + pac, "https://www.tabs.example/", "::1", "3128"},
        {"empty entries alone", "file://" + pac, "https://www.only-empty.example/", "", ""},
        {"no such file", "file://" + folder + "/missing.pac", "https://service.example/", "", ""},
        {"unreachable server", "http://127.0.0.1:1/proxy.pac", "https://service.example/", "", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string host = "left over";
        std::string port = "99";
        QUARN_GetProxyFromPac(c.pacUrl.c_str(), c.target, &host, &port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
    // An entry that names no proxy a request can use is said in the log, with the entry.
    const std::string logFolder = QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString();
    const std::string log =
        ReadText(logFolder + "/" + std::string(QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString()) + "_0.log");
    const std::string lines[] = {
        "names a proxy without a host for https://www.hostless.example/: \"PROXY :3129\"",
        "names a proxy without a host for https://www.bare.example/: \"PROXY\"",
        "names a proxy without a usable port for https://www.portless.example/",
        // A file that cannot be used sends the request direct, and the log says why.
        "The PAC file file://" + folder + "/missing.pac could not be loaded (",
        "could not be loaded (Couldn't connect to server): the request for https://service.example/ goes direct",
    };
    for (const std::string& line : lines)
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("WinHttp"), std::string::npos);
}

// The process's locale while it lives; the one before is put back.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : m_before(std::setlocale(LC_ALL, nullptr)) {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool Set() const { return m_set; }

private:
    std::string m_before;
    bool m_set = false;
};

// A host in the C locale and the desktop program in a UTF-8 one read an answer alike: its white
// space is the ASCII kinds alone, its keywords are ASCII; a port is its value, however many zeros
// lead it; and what it holds that cannot be printed reaches the log escaped, never raw.
TEST_F(OutsideSettings, AnAutoConfigAnswerIsReadAlikeInEveryLocale) {
    // Before anything starts the logger: the script engine's lines are written too.
    QUARN_Config(QUARN_PARAM_LOGGING_LEVEL).setString("debug");
    const std::string pac = Env("XDG_DATA_HOME") + "/answer.pac";
    // Answers as written in the script's JavaScript text, its characters beyond ASCII as UTF-8.
    const struct {
        const char* answer;
        const char* host;
        const char* port;
    } cases[] = {
        {"PROXY p.example:003128", "p.example", "3128"},
        {"PROXY p.example:0000000000080", "p.example", "80"},
        {"PROXY p.example:000000", "p.example", ""},
        {"PROXY p.example:0065536", "p.example", ""},
        {"PROXY [::1]\\v\\f\\r\\n:3128", "::1", "3128"},
        // An em space, an ideographic space and a no-break space are no white space between the
        // keyword and its address, before a port or after it.
        {"PROXY\u2003p.example:3128", "", ""},
        {"PROXY\u3000p.example:3128", "", ""},
        {"PROXY\u00A0p.example:3128", "", ""},
        {"PROXY [::1]\u2003:3128", "::1", ""},
        {"PROXY p.example:3128\u2003", "p.example", ""},
        // A long s is no S of a keyword.
        {"\u017Fock\u017F5 127.0.0.1:1080", "", ""},
        {"PROXY :3129\\x07", "", ""},
        {"PROXY :1\\nERROR forged line", "", ""},
        // A character beyond ASCII is itself, written as a JavaScript escape too, never its low
        // byte: no keyword, host or port holds one, and the entry is broken.
        {"\\u0153OCKS 127.0.0.1:1080", "", ""},
        {"PROXY\\u0120127.0.0.1\\u013A3128", "", ""},
        {"PROXY p.example:31\\u300028", "p.example", ""},
        {"PROXY p.example:3128\\u0000", "p.example", ""},
        {"PROXY p.example:\\uFF13128", "p.example", ""},
        {"PROXY pr\\u00F6xy.example:3128", "", ""},
        {"PROXY p\u202Eelpmaxe.:3128", "", ""},
        // A host is a name or an address: with a space, a control character or a character that a
        // proxy's address cannot hold it is none.
        {"PROXY 127.0.0.1 evil:3128", "", ""},
        {"PROXY \\u001B[31mred.example:3128", "", ""},
        {"PROXY user@p.example:3128", "", ""},
        {"PROXY p.example/path:3128", "", ""},
        {"PROXY :1\u2028ERROR forged line", "", ""},
    };
    for (const char* locale : {"C", "C.UTF-8"}) {
        const ProcessLocale inLocale(locale);
        ASSERT_TRUE(inLocale.Set()) << locale;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.answer);
            std::ofstream(pac, std::ios::trunc)
                << "function FindProxyForURL(url, host) { return \"" << c.answer << "\"; }\n";
            std::string host = "left over";
            std::string port = "99";
            QUARN_GetProxyFromPac(("file://" + pac).c_str(), "https://service.example/", &host, &port);
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    // What the script throws reaches the log through the engine's words, escaped as well.
    std::ofstream(pac, std::ios::trunc)
        << "function FindProxyForURL(url, host) { throw \"x\\x01y\\nERROR thrown line\"; }\n";
    std::string host;
    QUARN_GetProxyFromPac(("file://" + pac).c_str(), "https://service.example/", &host, nullptr);
    EXPECT_EQ(host, "");

    const std::string logFolder = QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString();
    const std::string log =
        ReadText(logFolder + "/" + std::string(QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString()) + "_0.log");
    EXPECT_NE(log.find("uncaught exception: x\\x01y\\x0AERROR thrown line"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nERROR thrown line"), std::string::npos);
    EXPECT_NE(log.find("names a proxy without a host for https://service.example/: \"PROXY :3129\\x07\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(": \"PROXY :1\\x0AERROR forged line\" (its answer: \"PROXY :1\\x0AERROR forged line\")"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x07'), std::string::npos);
    EXPECT_EQ(log.find('\x01'), std::string::npos);
    EXPECT_EQ(log.find("\nERROR forged line"), std::string::npos);
    // A host that is none is named as such, the entry escaped; a line separator and the
    // characters that turn the direction of the text reach the log escaped too.
    EXPECT_NE(log.find("names a proxy whose host is no host name for https://service.example/: \"PROXY 127.0.0.1 "
                       "evil:3128\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"PROXY \\x1B[31mred.example:3128\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"PROXY p\\xE2\\x80\\xAEelpmaxe.:3128\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"PROXY :1\\xE2\\x80\\xA8ERROR forged line\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"PROXY p.example:3128\\x00\""), std::string::npos) << log;
    for (const char* raw : {"\u2028", "\u202E", "\x1B"})
        EXPECT_EQ(log.find(raw), std::string::npos) << "raw in the log: " << EscapedBytes(raw);
}

// The script is read as UTF-8 (one that is not as Latin-1), and the address and host it is asked for
// reach it as they are (a quote, a character beyond ASCII): its own comparisons hold. An answer longer than the
// evaluator's reply may be is said to be too long.
TEST_F(OutsideSettings, APacScriptSeesItsTextAndItsQuestionAsWritten) {
    const std::string pac = Env("XDG_DATA_HOME") + "/text.pac";
    std::ofstream(pac, std::ios::trunc)
        << "function FindProxyForURL(url, host) {\n"
           "  if (host == \"long.example\") { var s = \"x\"; while (s.length < 2000000) s += s; return s; }\n"
           "  var asWritten = \"\\u00FC\" == \"\u00FC\" && \"\\u00FC\".length == 1;\n"
           "  var question = url == \"https://b\\u00FCcher.example/a'b\\\\c\" && host == \"b\\u00FCcher.example\";\n"
           "  return asWritten && question ? \"PROXY right.example:3128\" : \"PROXY wrong.example:3128\";\n"
           "}\n";
    std::string host;
    std::string port;
    QUARN_GetProxyFromPac(("file://" + pac).c_str(), "https://b\u00FCcher.example/a'b\\c", &host, &port);
    EXPECT_EQ(host + ":" + port, "right.example:3128");

    // A file that is not UTF-8 is read as Latin-1, as such a file most likely is.
    const std::string latin1 = Env("XDG_DATA_HOME") + "/latin1.pac";
    std::ofstream(latin1, std::ios::trunc)
        << "function FindProxyForURL(url, host) {\n"
           "  return \"\\u00FC\" == \"\xFC\" ? \"PROXY right.example:3128\" : \"PROXY wrong.example:3128\";\n"
           "}\n";
    QUARN_GetProxyFromPac(("file://" + latin1).c_str(), "https://service.example/", &host, &port);
    EXPECT_EQ(host + ":" + port, "right.example:3128");

    QUARN_GetProxyFromPac(("file://" + pac).c_str(), "https://long.example/", &host, &port);
    EXPECT_EQ(host, "");
    const std::string log = ReadText(std::string(QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString()) + "/" +
                                     QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString() + "_0.log");
    EXPECT_NE(log.find("gave too long an answer for https://long.example/ (its reply passed 1048576 bytes)"),
              std::string::npos)
        << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(log.find("gave no answer for https://long.example/"), std::string::npos);
}

// A script that never returns for one host counts as one that failed once it has run 5 seconds:
// its request goes direct and the log names the file. Meanwhile a good file, asked from another
// thread, answers at once, and the script is stopped rather than left running. For a while it is
// not run again for that host; for another host it is, and answers.
//
// The evaluator starts clean, whatever the thread that asks holds: none of the host's descriptors
// (a pipe whose reader waits for its end sees it at once), no blocked signal, none ignored.
TEST_F(OutsideSettings, APacScriptThatNeverReturnsIsStopped) {
    JurnTest::LoopbackHttpServer server;
    const std::string type = "application/x-ns-proxy-autoconfig";
    server.Serve("/loop.pac", 200, type,
                 "function FindProxyForURL(url, host) {\n"
                 "  if (host == \"loop.example\") while (true) {}\n"
                 "  return \"PROXY other.example:3128\";\n"
                 "}\n");
    server.Serve("/good.pac", 200, type,
                 "function FindProxyForURL(url, host) { return \"PROXY good.example:3128\"; }\n");
    const std::string looping = server.Url("/loop.pac");
    const auto ask = [](const std::string& pacUrl, const char* target) {
        std::string host = "left over";
        std::string port = "99";
        QUARN_GetProxyFromPac(pacUrl.c_str(), target, &host, &port);
        return host + ":" + port;
    };

    // A descriptor of the host's without close-on-exec, an ignored signal (the one the evaluator
    // ends itself with when its caller is gone) and signals blocked in the thread that asks.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const SignalDisposition ignored(SIGALRM, SIG_IGN);
    auto asked = std::async(std::launch::async, [&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGUSR1);
        sigaddset(&blocked, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        return ask(looping, "https://loop.example/");
    });
    ASSERT_EQ(server.WaitForRequests(1).front().target, "/loop.pac");
    const auto limit = std::chrono::steady_clock::now() + outside_test::HANG;
    std::vector<std::string> evaluators;
    while ((evaluators = PacEvaluators()).empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(evaluators.size(), 1u) << "the looping script's evaluator runs";
    const std::string evaluator = evaluators.front();
    EXPECT_EQ(InheritedDescriptors(evaluator), std::vector<std::string>());
    EXPECT_EQ(StatusLine(evaluator, "SigBlk"), "0000000000000000");
    // glibc's posix_spawn ignores its own two signals (32 and 33) in every child it starts, which
    // no program sets through the C library; no other is ignored.
    EXPECT_EQ(std::stoull(StatusLine(evaluator, "SigIgn"), nullptr, 16) & ~kGlibcInternalSignals, 0u)
        << StatusLine(evaluator, "SigIgn");
    close(pipeEnds[1]);
    pollfd end{pipeEnds[0], POLLIN, 0};
    ASSERT_EQ(poll(&end, 1, static_cast<int>(std::chrono::milliseconds(outside_test::HANG).count())), 1);
    char byte;
    EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0);
    close(pipeEnds[0]);
    EXPECT_TRUE(Runs(evaluator)) << "the pipe's end came only with the evaluator's";

    auto good =
        std::async(std::launch::async, [&] { return ask(server.Url("/good.pac"), "https://service.example/"); });
    outside_test::StopOnHang(good.wait_for(outside_test::HANG) == std::future_status::ready,
                             "the good PAC file waits behind the looping one");
    EXPECT_EQ(good.get(), "good.example:3128");
    EXPECT_EQ(asked.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the good file was answered only after the looping script had ended";

    outside_test::StopOnHang(asked.wait_for(outside_test::HANG) == std::future_status::ready,
                             "the looping PAC script is never stopped");
    EXPECT_EQ(asked.get(), ":") << "the request goes direct";
    EXPECT_EQ(RunningPacEvaluators(), 0u) << "the looping script still runs";
    // Asked again for that host, the same script is not run again: direct at once. Another host's
    // request runs it, and it answers.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(looping, "https://loop.example/again"), ":");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(kPacSeconds));
    EXPECT_EQ(ask(looping, "https://service.example/"), "other.example:3128");

    const std::string log = ReadText(std::string(QUARN_Config(QUARN_PARAM_LOGGING_DIRNAME).getString()) + "/" +
                                     QUARN_Config(QUARN_PARAM_LOGGING_PREFIX).getString() + "_0.log");
    const std::string lines[] = {
        "The PAC file " + looping +
            " did not answer within the time allowed for https://loop.example/ (its script was stopped after 5 "
            "seconds): the request goes direct",
        "The PAC file " + looping +
            " gives no answer for https://loop.example/again (its script ran longer than 5 seconds for this host "
            "less than a minute ago, and runs again for it only after that minute or once the file changes): the "
            "request goes direct",
    };
    for (const std::string& line : lines)
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A host that reaps every child of its own (a SIGCHLD handler that waits for any, as many servers
// have, or SIGCHLD ignored, which has the kernel reap them) loses no answer and waits for nothing:
// the evaluator of an answer, of one too long and of a script that fails may each be reaped before
// the SDK looks for its end.
void ReapEveryChild(int) {
    const int saved = errno;
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    errno = saved;
}

TEST_F(OutsideSettings, AHostThatReapsEveryChildLosesNoAnswer) {
    JurnTest::LoopbackHttpServer server;
    const std::string type = "application/x-ns-proxy-autoconfig";
    server.Serve("/reaped.pac", 200, type,
                 "function FindProxyForURL(url, host) {\n"
                 "  if (host == \"long.example\") { var s = \"x\"; while (s.length < 2000000) s += s; return s; }\n"
                 "  if (host == \"throw.example\") throw \"no\";\n"
                 "  return \"PROXY p.example:3128\";\n"
                 "}\n");
    const struct {
        const char* target;
        const char* proxy;
    } cases[] = {
        {"https://service.example/", "p.example:3128"},
        {"https://long.example/", ":"},
        {"https://throw.example/", ":"},
        {"https://service.example/again", "p.example:3128"},
    };
    for (void (*reaping)(int) : {ReapEveryChild, SIG_IGN}) {
        SCOPED_TRACE(reaping == SIG_IGN ? "SIGCHLD ignored" : "a handler that reaps");
        const SignalDisposition reaper(SIGCHLD, reaping);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.target);
            auto asked = std::async(std::launch::async, [&] {
                std::string host;
                std::string port;
                QUARN_GetProxyFromPac(server.Url("/reaped.pac").c_str(), c.target, &host, &port);
                return host + ":" + port;
            });
            outside_test::StopOnHang(asked.wait_for(outside_test::HANG) == std::future_status::ready,
                                     "the SDK waits for an evaluator that the host reaped");
            EXPECT_EQ(asked.get(), c.proxy);
        }
    }
    EXPECT_EQ(RunningPacEvaluators(), 0u);
}

}  // namespace
