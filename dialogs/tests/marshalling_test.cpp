// The exported functions in a process with a QApplication: the windows run on the GUI thread
// whichever thread calls, and the PIN-pad prompt is opened and closed from different threads.
#include <gtest/gtest.h>

#include <QScreen>
#include <QThread>
#include <QTimer>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "common/ThreadHandOff.h"
#include "dialogs/dialogrunner.h"
#include "dialogs/dialogs.h"
#include "dialogs/dlgwndaskpin.h"
#include "dialogs/dlgwndaskpins.h"
#include "dialogs/dlgwndbadpin.h"
#include "dialogs/dlgwndpinpadinfo.h"
#include "dialogs/guithreadrunner.h"
#include "dialogs/requestbuilder.h"
#include "testsettings.h"
#include "windowdriver.h"

using namespace Velna;

namespace {

const DlgPinInfo kDigits{4, 8, PIN_FLAG_DIGITS};

class DialogsInApplication : public testing::Test {
protected:
    void SetUp() override { SetLanguageSetting(L"en"); }
    void TearDown() override {
        SetApplicationWindow(0);
        // No window may outlive its call.
        EXPECT_TRUE(QTest::qWaitFor([] { return FindShownWindow() == nullptr; }, 5000));
    }
};

// Closes the prompt on the GUI thread when the first call posted to it (an event of the library's
// own type) arrives, before it runs.
class CloseBeforePostedCalls : public QObject {
public:
    explicit CloseBeforePostedCalls(uint32_t handle) : m_handle(handle) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // It reads the posted call before the library's receiver does.
        Velna::HandOffReceived(event);
        if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser && !closed) {
            closed = true;
            DlgClosePinpadInfo(m_handle);
        }
        return false;
    }
    bool closed = false;

private:
    uint32_t m_handle;
};

// Sets an environment variable for a scope (unset with a null value), then puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// True once this process has a child running the dialog helper (false after a minute).
bool HelperChildRuns() {
    const std::string self = std::to_string(getpid());
    for (int attempt = 0; attempt < 6000; ++attempt) {
        if (DIR* proc = opendir("/proc")) {
            bool found = false;
            while (dirent* entry = readdir(proc)) {
                std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
                std::string pid, name, state, parent;
                if (stat >> pid >> name >> state >> parent && parent == self && name == "(jurn-dlgswin32-)")
                    found = true;
            }
            closedir(proc);
            if (found)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void TypeAndConfirm(Win32Dialog* window, const char* entryName, const char* text) {
    QTest::keyClicks(Child<QLineEdit>(window, entryName), text);
    QTest::mouseClick(Child<QPushButton>(window, "okButton"), Qt::LeftButton);
}

}  // namespace

TEST_F(DialogsInApplication, PinAskedFromAnotherThreadIsEnteredOnTheGuiThread) {
    wchar_t pin[17] = L"untouched";
    auto result = std::async(std::launch::async, [&] {
        return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_SIGN, nullptr, kDigits, pin, 17, nullptr);
    });
    auto* window = WaitForWindow<dlgWndAskPIN>();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(QApplication::instance()->thread(), window->thread());
    TypeAndConfirm(window, "pinEntry", "24680");
    EXPECT_EQ(DLG_OK, Await(result));
    EXPECT_STREQ(L"24680", pin);
}

TEST_F(DialogsInApplication, PinAskedOnTheGuiThreadWaitsInANestedLoop) {
    QTimer::singleShot(0, [] {
        auto* window = WaitForWindow<dlgWndAskPIN>();
        ASSERT_NE(nullptr, window);
        TypeAndConfirm(window, "pinEntry", "1357");
    });
    wchar_t pin[17] = {};
    EXPECT_EQ(DLG_OK, DlgAskPin(DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_OTHER, L"Card PIN", kDigits, pin, 17, nullptr));
    EXPECT_STREQ(L"1357", pin);
}

TEST_F(DialogsInApplication, EachCallSpeaksTheLanguageSetAtThatTime) {
    const struct {
        const wchar_t* setting;
        const char* secondLine;
    } cases[] = {{L"fr", "PIN bloqué"}, {L"pt", "PIN bloqueado"}, {L"fr-FR", "PIN blocked"}};
    for (const auto& c : cases) {
        SetLanguageSetting(c.setting);
        auto result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_AUTH, nullptr, 0, nullptr); });
        auto* window = WaitForWindow<dlgWndBadPIN>();
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(QString::fromUtf8(c.secondLine), Child<QLabel>(window, "secondLine")->text());
        QTest::mouseClick(Child<QPushButton>(window, "okButton"), Qt::LeftButton);
        EXPECT_EQ(DLG_OK, Await(result));
    }
}

TEST_F(DialogsInApplication, PinLongerThanTheBufferIsAnErrorNotATruncation) {
    wchar_t pin[6] = L"abcde";
    auto result = std::async(std::launch::async, [&] {
        return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, nullptr, kDigits, pin, 6, nullptr);
    });
    auto* window = WaitForWindow<dlgWndAskPIN>();
    ASSERT_NE(nullptr, window);
    TypeAndConfirm(window, "pinEntry", "123456");
    EXPECT_EQ(DLG_ERR, Await(result));
    EXPECT_STREQ(L"abcde", pin);

    // Five digits and the terminator fit exactly.
    result = std::async(std::launch::async,
                        [&] { return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, nullptr, kDigits, pin, 6, nullptr); });
    window = WaitForWindow<dlgWndAskPIN>();
    ASSERT_NE(nullptr, window);
    TypeAndConfirm(window, "pinEntry", "12345");
    EXPECT_EQ(DLG_OK, Await(result));
    EXPECT_STREQ(L"12345", pin);
}

TEST_F(DialogsInApplication, ChangeFillsBothBuffersAndNoPukLeavesTheFirstAlone) {
    wchar_t first[17] = L"untouched";
    wchar_t second[17] = L"untouched";
    auto result = std::async(std::launch::async, [&] {
        return DlgAskPins(DLG_PIN_OP_CHANGE, DLG_PIN_AUTH, nullptr, kDigits, first, 17, kDigits, second, 17, nullptr);
    });
    auto* window = WaitForWindow<dlgWndAskPINs>();
    ASSERT_NE(nullptr, window);
    QTest::keyClicks(Child<QLineEdit>(window, "firstEntry"), "1111");
    QTest::keyClicks(Child<QLineEdit>(window, "newPinEntry"), "22223333");
    TypeAndConfirm(window, "confirmationEntry", "22223333");
    EXPECT_EQ(DLG_OK, Await(result));
    EXPECT_STREQ(L"1111", first);
    EXPECT_STREQ(L"22223333", second);

    wcscpy(first, L"untouched");
    result = std::async(std::launch::async, [&] {
        return DlgAskPins(DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK, DLG_PIN_AUTH, nullptr, kDigits, first, 17, kDigits, second,
                          17, nullptr);
    });
    window = WaitForWindow<dlgWndAskPINs>();
    ASSERT_NE(nullptr, window);
    QTest::keyClicks(Child<QLineEdit>(window, "newPinEntry"), "4444");
    TypeAndConfirm(window, "confirmationEntry", "4444");
    EXPECT_EQ(DLG_OK, Await(result));
    EXPECT_STREQ(L"untouched", first);
    EXPECT_STREQ(L"4444", second);
}

TEST_F(DialogsInApplication, WrongPinNoticeAnswersRetryCancelOrOk) {
    auto result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_AUTH, L"", 2, nullptr); });
    auto* window = WaitForWindow<dlgWndBadPIN>();
    ASSERT_NE(nullptr, window);
    QTest::mouseClick(Child<QPushButton>(window, "retryButton"), Qt::LeftButton);
    EXPECT_EQ(DLG_RETRY, Await(result));

    result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_OTHER, L"Card PIN", 2, nullptr); });
    window = WaitForWindow<dlgWndBadPIN>();
    ASSERT_NE(nullptr, window);
    window->close();  // through the window manager
    EXPECT_EQ(DLG_CANCEL, Await(result));

    result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_SIGN, nullptr, 0, nullptr); });
    window = WaitForWindow<dlgWndBadPIN>();
    ASSERT_NE(nullptr, window);
    QTest::mouseClick(Child<QPushButton>(window, "okButton"), Qt::LeftButton);
    EXPECT_EQ(DLG_OK, Await(result));
}

TEST_F(DialogsInApplication, PinpadPromptOpenedByOneThreadIsClosedByAnother) {
    uint32_t handle = 0;
    std::thread prompt([&] {
        EXPECT_EQ(DLG_OK, DlgDisplayPinpadInfo(DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"Authentication PIN",
                                               nullptr, &handle, nullptr));
    });
    ASSERT_NE(nullptr, WaitForWindow<dlgWndPinpadInfo>());
    // The handle was written before the window was made (which this thread did).
    const uint32_t shown = __atomic_load_n(&handle, __ATOMIC_ACQUIRE);
    EXPECT_NE(0u, shown);

    auto closed = std::async(std::launch::async, [shown] { DlgClosePinpadInfo(shown); });
    Await(closed);  // the closer returns once the prompt's call has ended
    prompt.join();
    EXPECT_EQ(nullptr, FindShownWindow<dlgWndPinpadInfo>());
    DlgClosePinpadInfo(shown);  // nothing left to close
}

TEST_F(DialogsInApplication, PinpadPromptClosedBeforeItsThreadStartsStillEnds) {
    for (int round = 0; round < 20; ++round) {
        const uint32_t reserved = DlgReservePinpadInfo();
        std::thread prompt([&] {
            EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"",
                                                           nullptr, nullptr));
        });
        // The close may come before the call, while its window is being made, or once it is shown.
        auto closed = std::async(std::launch::async, [reserved] { DlgClosePinpadInfo(reserved); });
        Await(closed);
        prompt.join();
    }
}

TEST_F(DialogsInApplication, PinpadPromptClosedBeforeTheGuiThreadMadeItIsNeverShown) {
    // The GUI thread may be busy (even sending the PIN-pad command itself) when the prompt is asked
    // for; here it closes the prompt just before it would make the window.
    const uint32_t reserved = DlgReservePinpadInfo();
    CloseBeforePostedCalls closer(reserved);
    qApp->installEventFilter(&closer);
    std::thread prompt([&] {
        EXPECT_EQ(DLG_OK, DlgDisplayReservedPinpadInfo(reserved, DLG_PIN_OP_VERIFY, L"reader", DLG_PIN_AUTH, L"",
                                                       nullptr, nullptr));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return closer.closed; }, 10000));
    qApp->removeEventFilter(&closer);
    prompt.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, FindShownWindow<dlgWndPinpadInfo>());
}

TEST_F(DialogsInApplication, PinpadPromptClosedByTheUserEndsItsCall) {
    uint32_t handle = 0;
    std::thread prompt([&] {
        EXPECT_EQ(DLG_OK, DlgDisplayPinpadInfo(DLG_PIN_OP_UNBLOCK_CHANGE, L"reader", DLG_PIN_SIGN, L"Sig", nullptr,
                                               &handle, nullptr));
    });
    auto* window = WaitForWindow<dlgWndPinpadInfo>();
    ASSERT_NE(nullptr, window);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindShownWindow<dlgWndPinpadInfo>() == nullptr; }, 5000));
    prompt.join();
    DlgClosePinpadInfo(handle);  // the card layer's later close finds nothing
}

TEST_F(DialogsInApplication, WindowsAreCentredOnTheApplicationWindowAndBlockIt) {
    QWidget application;
    application.setGeometry(100, 120, 800, 500);
    application.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&application));
    SetApplicationWindow(application.winId());

    auto result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_AUTH, nullptr, 1, nullptr); });
    auto* window = WaitForWindow<dlgWndBadPIN>();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(application.windowHandle(), window->windowHandle()->transientParent());
    EXPECT_EQ(Qt::WindowModal, window->windowHandle()->modality());
    EXPECT_LE((window->frameGeometry().center() - application.frameGeometry().center()).manhattanLength(), 2);
    window->close();
    EXPECT_EQ(DLG_CANCEL, Await(result));

    // Without an application window: centred on the screen, blocking nothing.
    SetApplicationWindow(0);
    result = std::async(std::launch::async, [] { return DlgBadPin(DLG_PIN_AUTH, nullptr, 1, nullptr); });
    window = WaitForWindow<dlgWndBadPIN>();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, window->windowHandle()->transientParent());
    EXPECT_EQ(Qt::NonModal, window->windowHandle()->modality());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 2);
    window->close();
    EXPECT_EQ(DLG_CANCEL, Await(result));
}

TEST_F(DialogsInApplication, GuiThreadBlockedOnTheCallerDoesNotHangTheDialog) {
    // The GUI thread waits for the thread that asks, running no events. With no display left for
    // the helper program, the dialog answers as a window that cannot be created.
    ScopedVariable platform("QT_QPA_PLATFORM", nullptr), display("DISPLAY", nullptr),
        wayland("WAYLAND_DISPLAY", nullptr);
    wchar_t pin[17] = L"untouched";
    auto asked = std::async(std::launch::async,
                            [&] { return DlgAskPin(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"", kDigits, pin, 17, nullptr); });
    ASSERT_EQ(std::future_status::ready, asked.wait_for(std::chrono::minutes(1)));
    EXPECT_EQ(DLG_CANCEL, asked.get());
    EXPECT_STREQ(L"untouched", pin);
    // The start that the GUI thread finds afterwards shows nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, FindShownWindow());
}

TEST_F(DialogsInApplication, DialogTheBlockedGuiThreadLeftToTheHelperIsClosedThroughTheSameHandler) {
    // A PIN-pad prompt handed to the helper program (offscreen here, so only a close ends it); its
    // close handler was given out before anyone knew where the window would live.
    std::optional<Dlg::DialogRequest> request =
        Dlg::PinpadInfoRequest(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"", nullptr, Dlg::LANG_EN);
    ASSERT_TRUE(request);
    std::promise<Dlg::CloseHandler> handler;
    auto shown = std::async(std::launch::async, [&] {
        return Dlg::RunDialogOnGuiThread(
            *request, [&](Dlg::CloseHandler close) { handler.set_value(std::move(close)); },
            std::chrono::milliseconds(100));
    });
    Dlg::CloseHandler close = handler.get_future().get();
    auto closer = std::async(std::launch::async, [&] {
        const bool helperRan = HelperChildRuns();
        close();
        return helperRan;
    });
    ASSERT_EQ(std::future_status::ready, shown.wait_for(std::chrono::minutes(1)));
    EXPECT_TRUE(closer.get());
    EXPECT_EQ(Dlg::DialogAnswer::Outcome::Ended, shown.get().outcome);
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, FindShownWindow());
}
