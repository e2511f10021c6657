// The exported functions in a process without a QApplication, where no window is involved:
// refused arguments, and no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "common/Config.h"
#include "common/Util.h"
#include "dialogs/dialogs.h"
#include "dialogs/helperlocation.h"
#include "dialogs/pinpadprompts.h"

using namespace Velna;

namespace {

const DlgPinInfo kDigits{4, 8, PIN_FLAG_DIGITS};

// Starts and ends showing a prompt in the process's prompt table, as a window would be shown for
// it: the handle it got (the wanted one when that was an open reservation).
uint32_t ShownHandle(uint32_t wanted) {
    Dlg::PinpadPrompts& prompts = Dlg::PinpadPrompts::Instance();
    std::shared_ptr<Dlg::PinpadPrompts::Finished> finished;
    uint32_t handle = wanted;
    if (prompts.BeginShowingReserved(wanted, finished) != Dlg::PinpadPrompts::Reservation::Show)
        prompts.BeginShowing(handle, finished);  // no open reservation: a prompt of its own
    prompts.Ended(handle, finished);
    return handle;
}

void NoDisplay() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
}

}  // namespace

TEST(DialogFunctions, RefusedArgumentsShowNothingAndLeaveBuffersAlone) {
    // A display that would hang any window: nothing here may get as far as one.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    wchar_t pin[17] = L"untouched";
    wchar_t pin2[17] = L"untouched";
    wchar_t tiny[4] = L"abc";

    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(DLG_PIN_OP_CHANGE, DLG_PIN_AUTH, L"x", kDigits, pin, 17, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(DLG_PIN_OP_UNBLOCK_CHANGE, DLG_PIN_AUTH, L"x", kDigits, pin, 17, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(static_cast<DlgPinOperation>(9), DLG_PIN_AUTH, L"x", kDigits, pin, 17, nullptr));
    // No buffer, or one that cannot hold the shortest PIN and its terminator.
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", kDigits, nullptr, 17, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", kDigits, tiny, 4, nullptr));

    EXPECT_EQ(DLG_BAD_PARAM,
              DlgAskPins(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", kDigits, pin, 17, kDigits, pin2, 17, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPins(DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_AUTH, L"x", kDigits, pin, 17, kDigits,
                                        pin2, 17, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM,
              DlgAskPins(DLG_PIN_OP_CHANGE, DLG_PIN_AUTH, L"x", kDigits, pin, 17, kDigits, nullptr, 0, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM,
              DlgAskPins(DLG_PIN_OP_CHANGE, DLG_PIN_AUTH, L"x", kDigits, tiny, 4, kDigits, pin2, 17, nullptr));

    EXPECT_EQ(DLG_BAD_PARAM, DlgBadPin(DLG_PIN_UNKNOWN, L"", 2, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgBadPin(DLG_PIN_UNKNOWN, nullptr, 2, nullptr));

    uint32_t handle = 77;
    EXPECT_EQ(DLG_BAD_PARAM,
              DlgDisplayPinpadInfo(DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_UNKNOWN, L"", nullptr, &handle, nullptr));
    EXPECT_EQ(DLG_BAD_PARAM, DlgDisplayPinpadInfo(static_cast<DlgPinOperation>(5), L"reader", DLG_PIN_AUTH, L"x", L"",
                                                  &handle, nullptr));
    EXPECT_EQ(77u, handle);

    EXPECT_STREQ(L"untouched", pin);
    EXPECT_STREQ(L"untouched", pin2);
    EXPECT_STREQ(L"abc", tiny);
}

TEST(DialogFunctions, WithoutADisplayDialogsAnswerAsWindowsThatCannotBeCreated) {
    NoDisplay();
    wchar_t pin[17] = L"untouched";
    wchar_t pin2[17] = L"untouched";
    EXPECT_EQ(DLG_CANCEL, DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", kDigits, pin, 17, nullptr));
    EXPECT_EQ(DLG_CANCEL,
              DlgAskPins(DLG_PIN_OP_CHANGE, DLG_PIN_AUTH, L"x", kDigits, pin, 17, kDigits, pin2, 17, nullptr));
    // The wrong-PIN notice is not a question the user cancelled: its caller reports the wrong PIN.
    EXPECT_EQ(DLG_ERR, DlgBadPin(DLG_PIN_AUTH, nullptr, 2, nullptr));
    EXPECT_STREQ(L"untouched", pin);
    EXPECT_STREQ(L"untouched", pin2);

    // The prompt counts as closed at once: its handle is forgotten, and closing it finds nothing.
    uint32_t handle = 0;
    EXPECT_EQ(DLG_OK, DlgDisplayPinpadInfo(DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr, &handle, nullptr));
    EXPECT_NE(0u, handle);
    DlgClosePinpadInfo(handle);
    DlgClosePinpadInfo(handle);
    EXPECT_NE(handle, ShownHandle(handle)) << "an ended prompt's handle is no reservation";
}

TEST(DialogFunctions, ClosingUnknownPromptsDoesNothing) {
    const uint32_t open = DlgReservePinpadInfo();
    ASSERT_NE(0u, open);
    DlgClosePinpadInfo(0);
    DlgClosePinpadInfo(0xFFFFFFFFu);
    DlgClosePinpadInfo(open + 1);  // not issued yet
    EXPECT_EQ(open, ShownHandle(open)) << "the reservation is still open";
    const uint32_t next = DlgReservePinpadInfo();
    EXPECT_EQ(open + 1, next);
    EXPECT_EQ(next, ShownHandle(next)) << "an early close of a handle nobody had is not kept for it";

    // A reservation that is closed and then shown ends at once, without a window.
    NoDisplay();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a window shown here would never end
    const uint32_t reserved = DlgReservePinpadInfo();
    ASSERT_NE(0u, reserved);
    DlgClosePinpadInfo(reserved);
    EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr,
                                                   nullptr));
}

TEST(DialogFunctions, PinpadHandleIsOnlyWrittenAndReservationsAreShownExplicitly) {
    NoDisplay();  // every prompt counts as closed at once
    const uint32_t reserved = DlgReservePinpadInfo();
    ASSERT_NE(0u, reserved);
    // An output that happens to hold the reservation (uninitialised memory) does not take it over.
    uint32_t handle = reserved;
    EXPECT_EQ(DLG_OK, DlgDisplayPinpadInfo(DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr, &handle, nullptr));
    EXPECT_GT(handle, reserved);
    EXPECT_EQ(DLG_OK, DlgDisplayPinpadInfo(DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr, nullptr, nullptr));

    EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr,
                                                   nullptr));
    // Handles never handed out are refused, without a window; the ended one counts as closed.
    for (uint32_t never : {0u, 0xFFFFFFFFu})
        EXPECT_EQ(DLG_BAD_PARAM, DlgDisplayReservedPinpadInfo(never, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"",
                                                              nullptr, nullptr));
    EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"", nullptr,
                                                   nullptr));
    // Arguments are checked as for the other form.
    const uint32_t another = DlgReservePinpadInfo();
    EXPECT_EQ(DLG_BAD_PARAM, DlgDisplayReservedPinpadInfo(another, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_UNKNOWN, L"",
                                                          nullptr, nullptr));
    DlgClosePinpadInfo(another);
}

TEST(DialogFunctions, HelperIsFoundBesideTheLibrary) {
    const std::string path = Dlg::HelperProgramPath();
    ASSERT_FALSE(path.empty());
    // The tests live in the same folder as the library and its helper.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string folder(self, std::string(self).rfind('/') + 1);
    EXPECT_EQ(folder + Dlg::kHelperProgramName, path);
    EXPECT_EQ(0, access(path.c_str(), X_OK)) << path;
}

TEST(DialogFunctions, CallsAreLoggedInTheDialogGroup) {
    // The logger reads its settings on first use, which is the call below.
    const std::string folder = std::string(std::getenv("HOME")) + "/dialog-logs";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME, utilStringWiden(folder));
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"debug");

    wchar_t pin[17] = {};
    EXPECT_EQ(DLG_BAD_PARAM, DlgAskPin(DLG_PIN_OP_CHANGE, DLG_PIN_SIGN, L"Assinatura", kDigits, pin, 17, nullptr));
    DlgClosePinpadInfo(4242);

    std::ifstream file(folder + "/.JURN_0.log");
    std::stringstream log;
    log << file.rdbuf();
    for (const char* line :
         {" - dialog - DEBUG: DlgAskPin() called with arguments usage: 2, PinName: Assinatura, Operation:1\n",
          " - dialog - DEBUG:   --> DlgAskPin() returns DLG_BAD_PARAM\n",
          " - dialog - DEBUG: DlgClosePinpadInfo() called\n",
          " - dialog - DEBUG:   --> DlgClosePinpadInfo() returns\n"})
        EXPECT_NE(std::string::npos, log.str().find(line)) << line << "\nin:\n" << log.str();
}
