// The helper program, as a process without a QApplication uses it: a real X server (Xvfb) and
// keys typed as a user would, or the offscreen platform where no input is needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/Config.h"
#include "common/Util.h"
#include "dialogs/dialogs.h"
#include "dialogs/helperlocation.h"
#include "dialogs/helperprotocol.h"
#include "xserver.h"

using namespace Velna;

namespace {

const DlgPinInfo kDigits{4, 8, PIN_FLAG_DIGITS};

// A display of our own for the helper's windows.
class HelperOnXServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << "Xvfb did not start";
        setenv("DISPLAY", m_server.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
    }

    XServer m_server;
};

// Starts the helper by hand with `fd` (if not -1) as its descriptor 3; its exit status.
int RunHelperWith(int fd) {
    const std::string helper = Dlg::HelperProgramPath();
    const pid_t pid = fork();
    if (pid == 0) {
        if (fd >= 0)
            dup2(fd, 3);
        else
            close(3);
        execl(helper.c_str(), helper.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The GUI toolkit's libraries (Qt, OpenGL, X11) mapped into this process.
std::set<std::string> ToolkitLibrariesLoaded() {
    std::set<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string file = line.substr(slash + 1);
        for (const char* toolkit : {"libQt", "libGL", "libEGL", "libX11", "libxcb"})
            if (file.rfind(toolkit, 0) == 0)
                found.insert(file);
    }
    return found;
}

// The middleware's log, in a folder of the test's own, at the debug level; the helper reads the
// same settings.
std::string LogToOwnFolder() {
    const std::string folder = std::string(std::getenv("HOME")) + "/helper-logs";
    EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME, utilStringWiden(folder));
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"debug");
    return folder + "/.JURN_0.log";
}

size_t LinesWith(const std::string& file, const std::string& part) {
    std::ifstream in(file);
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(HelperOnXServer, PinTypedInTheHelpersWindowReachesTheCaller) {
    wchar_t pin[17] = L"untouched";
    auto result = std::async(
        std::launch::async, [&] { return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"", kDigits, pin, 17, nullptr); });
    const std::string window = WaitForHelperWindow();
    ASSERT_FALSE(window.empty());
    // Letters are refused by the digits-only box; the ninth digit by its limit of 8.
    ASSERT_TRUE(TypeInto(window, {"1", "a", "2", "3", "4", "5", "6", "7", "8", "9", "Return"}));
    EXPECT_EQ(DLG_OK, result.get());
    EXPECT_STREQ(L"12345678", pin);
    // The window came without a GUI toolkit in this process, as in every host of the SDK and of the
    // PKCS#11 module (a browser, ssh, the Java machine).
    EXPECT_EQ(std::set<std::string>(), ToolkitLibrariesLoaded());
}

TEST_F(HelperOnXServer, EscapeCancelsAndTheNewPinsMustMatch) {
    wchar_t current[17] = L"untouched";
    wchar_t newPin[17] = L"untouched";
    auto result = std::async(std::launch::async, [&] {
        return DlgAskPins(DLG_PIN_OP_CHANGE, DLG_PIN_SIGN, nullptr, kDigits, current, 17, kDigits, newPin, 17, nullptr);
    });
    const std::string window = WaitForHelperWindow();
    ASSERT_FALSE(window.empty());
    // A mismatched confirmation keeps the window open; Esc then cancels it.
    ASSERT_TRUE(TypeInto(
        window, {"1", "1", "1", "1", "Tab", "2", "2", "2", "2", "Tab", "2", "2", "2", "3", "Return", "Escape"}));
    EXPECT_EQ(DLG_CANCEL, result.get());
    EXPECT_STREQ(L"untouched", current);
    EXPECT_STREQ(L"untouched", newPin);
}

TEST_F(HelperOnXServer, PinpadPromptOpenedAndClosedFromAnotherThread) {
    const uint32_t reserved = DlgReservePinpadInfo();
    auto shown = std::async(std::launch::async, [&] {
        return DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_CHANGE, L"reader", DLG_PIN_SIGN, L"Signature PIN",
                                            nullptr, nullptr);
    });
    ASSERT_FALSE(WaitForHelperWindow().empty());
    DlgClosePinpadInfo(reserved);  // returns once the prompt's call has ended
    ASSERT_EQ(std::future_status::ready, shown.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(DLG_OK, shown.get());
}

TEST_F(HelperOnXServer, WindowIsCentredOnTheApplicationWindowOfAnotherProcess) {
    // The application window: a PIN-pad prompt of another helper, moved to the screen's corner.
    const uint32_t reserved = DlgReservePinpadInfo();
    auto prompt = std::async(std::launch::async, [&] {
        return DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr,
                                            nullptr);
    });
    const std::string application = WaitForHelperWindow();
    ASSERT_FALSE(application.empty());
    ASSERT_EQ(0, RunProgram({"xdotool", "windowmove", "--sync", application, "10", "20"}));
    ASSERT_EQ("10,20", WindowPosition(application));
    SetApplicationWindow(std::stoul(application));

    wchar_t pin[17] = {};
    auto asked = std::async(std::launch::async,
                            [&] { return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"", kDigits, pin, 17, nullptr); });
    const std::string dialog = WaitForHelperWindow(application);
    ASSERT_FALSE(dialog.empty());
    EXPECT_EQ("10,20", WindowPosition(dialog));  // both windows have the same size
    ASSERT_TRUE(TypeInto(dialog, {"Escape"}));
    EXPECT_EQ(DLG_CANCEL, asked.get());
    SetApplicationWindow(0);
    DlgClosePinpadInfo(reserved);
    EXPECT_EQ(DLG_OK, prompt.get());
}

TEST(DialogHelper, PromptClosedAtAnyMomentOfItsStartEnds) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // nobody could close it but the closer
    for (int round = 0; round < 4; ++round) {
        const uint32_t reserved = DlgReservePinpadInfo();
        std::thread prompt([&] {
            EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"",
                                                           nullptr, nullptr));
        });
        if (round % 2 == 1)
            std::this_thread::yield();
        DlgClosePinpadInfo(reserved);
        prompt.join();
    }
}

// A program that asks for a PIN owns its terminal: whatever the helper's Qt says (here that the
// runtime folder is not set) goes into the middleware's log, and nothing that anything in the
// helper writes reaches the caller's standard output or error: Qt's warnings, its debug lines, the
// dynamic loader's lines.
TEST(DialogHelper, SaysNothingOnTheCallersOutput) {
    const std::string log = LogToOwnFolder();
    const std::string warning = " - dialog - WARNING:   --> PIN dialog helper: QStandardPaths: XDG_RUNTIME_DIR not set";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("XDG_RUNTIME_DIR");
    struct Case {
        const char* what;
        const char* variable;  // set for the helper, or none
        const char* value;
    };
    const Case cases[] = {
        {"Qt's warnings", nullptr, nullptr},
        {"Qt's debug lines", "QT_DEBUG_PLUGINS", "1"},
        {"the loader's lines", "LD_DEBUG", "statistics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.variable != nullptr)
            setenv(c.variable, c.value, 1);
        const size_t before = LinesWith(log, warning);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const uint32_t reserved = DlgReservePinpadInfo();
        std::thread prompt([&] {
            EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"",
                                                           nullptr, nullptr));
        });
        // The helper's Qt has started once its warning is in the log.
        bool logged = false;
        for (int wait = 0; wait < 400 && !logged; ++wait) {
            logged = LinesWith(log, warning) > before;
            if (!logged)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        DlgClosePinpadInfo(reserved);
        prompt.join();
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.variable != nullptr)
            unsetenv(c.variable);
        EXPECT_TRUE(logged) << "no \"" << warning << "\" in " << log;
        EXPECT_EQ(output, "");
        EXPECT_EQ(errors, "");
    }
}

TEST(DialogHelper, UnreachableDisplayAnswersCancel) {
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":32761", 1);  // no server there
    wchar_t pin[17] = L"untouched";
    EXPECT_EQ(DLG_CANCEL, DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"", kDigits, pin, 17, nullptr));
    EXPECT_STREQ(L"untouched", pin);
}

TEST(DialogHelper, RefusesToRunWithoutTheLibrarysChannel) {
    EXPECT_EQ(2, RunHelperWith(-1));

    // A malformed request ends it before it touches any display.
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    const Dlg::SecureBytes garbage = {'R', 1, 2, 3};
    ASSERT_TRUE(Dlg::WriteFrame(ends[0], garbage));
    EXPECT_EQ(3, RunHelperWith(ends[1]));
    close(ends[0]);
    close(ends[1]);
}
