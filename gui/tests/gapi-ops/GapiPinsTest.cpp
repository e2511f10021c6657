// The PIN operations through GAPI on both chip versions, the PINs typed on the simulated PIN-pad
// reader's keypad: verify, change, tries left of the PINs and PUKs, a wrong PIN down to a blocked
// one, the unblock with the PUK, a cancelled and a timed-out entry; no PIN in a debug line.
#include "GapiOpsBench.h"

#include "common/ThreadHandOff.h"

#include "eidlib.h"
#include "gapi/CallBackData.h"
#include "gapi/SecretText.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gapitest {
namespace {

using Velna::QUARN_Pin;

class Pins : public GapiOpsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GapiOpsTest::SetUp();
        InsertInPinpad(GetParam());
    }

    // The tries left and PIN kind of the one result signal that the task sends, the card layer's
    // wrong-PIN dialogs answered with the button.
    std::pair<int, int> Result(QueuedSpy& spy, const char* button = "cancelButton") {
        if (!WaitAnswering(spy, button))
            return {-100, -100};
        return {spy.last().at(0).toInt(), spy.last().at(1).toInt()};
    }
};

using Tries = std::pair<int, int>;

// Ends the test program with the reason when the scope has not ended within two minutes: a call
// that waits for ever would otherwise hang the test program.
class HangWatch {
public:
    explicit HangWatch(const char* reason)
        : m_thread([this, reason] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_changed.wait_for(lock, std::chrono::minutes(2), [this] { return m_ended; })) {
                  std::fprintf(stderr, "%s\n", reason);
                  std::abort();
              }
          }) {}
    ~HangWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::thread m_thread;
};

struct tPin {
    const char* name;
    void (GAPI::*verify)(QString);
    void (GAPI::*change)(QString, QString);
    void (GAPI::*tries)();
    void (GAPI::*pukTries)();
    const char* pin;
    const char* puk;
    unsigned long reference;
    int kind;
};
const tPin PINS[] = {
    {"authentication", &GAPI::verifyAuthPin, &GAPI::changeAuthPin, &GAPI::getTriesLeftAuthPin,
     &GAPI::getTriesLeftAuthPuk, AUTH_PIN, AUTH_PUK, QUARN_Pin::AUTH_PIN, GAPI::AuthPin},
    {"signature", &GAPI::verifySignPin, &GAPI::changeSignPin, &GAPI::getTriesLeftSignPin, &GAPI::getTriesLeftSignPuk,
     SIGN_PIN, SIGN_PUK, QUARN_Pin::SIGN_PIN, GAPI::SignPin},
};

TEST_P(Pins, VerifyChangeAndTriesLeftOfEachPin) {
    GAPI& gapi = Gapi();
    DebugLines debug;
    for (const tPin& pin : PINS) {
        SCOPED_TRACE(pin.name);
        {
            // A wrong PIN typed: the card layer says so and the user gives up.
            QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
            QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
            Type({"9999"});
            (gapi.*pin.verify)(QString());
            EXPECT_EQ(Result(tested, "cancelButton"), Tries(2, pin.kind)) << "a wrong PIN";
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.at(0).at(0).toInt(), GAPI::CardUserPinCancel);
        }
        {
            QueuedSpy tries(&gapi, &GAPI::signalTriesLeftPinFinished);
            (gapi.*pin.tries)();
            EXPECT_EQ(Result(tries), Tries(2, pin.kind));
        }
        {
            // A wrong PIN, then again, the right one.
            const int dialogsBefore = badPinDialogs;
            QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
            Type({"9999", pin.pin});
            (gapi.*pin.verify)(QString());
            EXPECT_EQ(Result(tested, "retryButton"), Tries(3, pin.kind)) << "the right PIN gives the tries back";
            EXPECT_EQ(badPinDialogs, dialogsBefore + 1);
        }
        {
            QueuedSpy puk(&gapi, &GAPI::signalTriesLeftPukFinished);
            (gapi.*pin.pukTries)();
            EXPECT_EQ(Result(puk), Tries(5, pin.kind));
        }
        {
            QueuedSpy modified(&gapi, &GAPI::signalModifyPinFinished);
            Type({pin.pin, "97531", "97531"});
            (gapi.*pin.change)(QString(), QString());
            EXPECT_EQ(Result(modified), Tries(3, pin.kind));
        }
        {
            QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
            Type({"97531"});
            (gapi.*pin.verify)(QString());
            EXPECT_EQ(Result(tested), Tries(3, pin.kind)) << "the new PIN";
        }
        {
            // Back, for the next case: the PINs given in the call this time.
            QueuedSpy modified(&gapi, &GAPI::signalModifyPinFinished);
            (gapi.*pin.change)("97531", pin.pin);
            EXPECT_EQ(Result(modified), Tries(3, pin.kind));
            ClearKeypad();
        }
    }
    EXPECT_FALSE(debug.mention("97531")) << "a PIN in a debug line";
}

TEST_P(Pins, WrongPinsBlockAndThePukUnblocks) {
    GAPI& gapi = Gapi();
    DebugLines debug;
    for (const tPin& pin : PINS) {
        SCOPED_TRACE(pin.name);
        // Given in the call, a wrong PIN asks nothing more: the tries left come back.
        for (int expected : {2, 1, 0}) {
            QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
            (gapi.*pin.verify)("9999");
            EXPECT_EQ(Result(tested), Tries(expected, pin.kind));
        }
        {
            QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
            QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
            (gapi.*pin.verify)(pin.pin);
            ASSERT_TRUE(WaitAnswering(tested, "okButton"));
            EXPECT_EQ(tested.last().at(1).toInt(), pin.kind);
            // The card says blocked either as an error or as no tries left.
            if (errors.count() > 0)
                EXPECT_EQ(errors.at(0).at(0).toInt(), GAPI::PinBlocked);
            else
                EXPECT_EQ(tested.last().at(0).toInt(), 0);
        }
        {
            QueuedSpy tries(&gapi, &GAPI::signalTriesLeftPinFinished);
            (gapi.*pin.tries)();
            EXPECT_EQ(Result(tries), Tries(0, pin.kind));
        }

        // The unblock runs as a card task and answers once, naming its PIN: a wrong PUK with the
        // PUK's tries left, then the PUK with a new PIN. Another PIN operation asked while the
        // unblock waits for the card (held there) is refused: a second unblock (it would give the
        // same PUK again), a verification or a change of either PIN (it would ask for a PIN again
        // once the first had ended). Each answers at once, without a count. The pages see that
        // one runs until its answer comes.
        const tPin& other = &pin == &PINS[0] ? PINS[1] : PINS[0];
        QueuedSpy success(&gapi, &GAPI::signalActivatePINSuccess);
        QueuedSpy failed(&gapi, &GAPI::signalActivatePINError);
        QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
        QueuedSpy modified(&gapi, &GAPI::signalModifyPinFinished);
        Control(PINPAD).fault("*", "hold");
        gapi.unlockPIN("11112222", "5678", pin.reference, true);
        ASSERT_TRUE(Control(PINPAD).waitHeld(std::chrono::milliseconds(WAIT_MS)));
        EXPECT_TRUE(gapi.property("pinOperationRunning").toBool());
        gapi.unlockPIN("11112222", "5678", pin.reference, true);
        (gapi.*other.verify)(other.pin);
        (gapi.*pin.change)("9999", "5678");
        (gapi.*other.change)(other.pin, other.pin);
        ASSERT_TRUE(failed.wait());
        EXPECT_EQ(failed.last(), (QVariantList{1000, pin.kind})) << "the second unblock";
        ASSERT_TRUE(tested.wait());
        EXPECT_EQ(tested.last(), (QVariantList{1000, other.kind})) << "a verification";
        ASSERT_TRUE(modified.wait(2));
        EXPECT_EQ(modified.at(0), (QVariantList{1000, pin.kind})) << "a change";
        EXPECT_EQ(modified.at(1), (QVariantList{1000, other.kind})) << "a change";
        EXPECT_TRUE(gapi.property("pinOperationRunning").toBool()) << "the refusals ended the unblock";
        Control(PINPAD).release();
        ASSERT_TRUE(failed.wait(2));
        EXPECT_EQ(failed.last(), (QVariantList{4, pin.kind})) << "the first unblock";
        // Its end came before its answer.
        EXPECT_FALSE(gapi.property("pinOperationRunning").toBool()) << "the answer came while it still ran";
        ASSERT_TRUE(WaitUntil([&] { return gapi.runningCardTasks() == 0; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(failed.count(), 2) << "each unblock answered once";
        EXPECT_EQ(tested.count() + modified.count(), 3) << "each refused operation answered once";

        gapi.unlockPIN(pin.puk, "5678", pin.reference, true);
        ASSERT_TRUE(success.wait());
        EXPECT_EQ(success.last(), QVariantList{pin.kind});
        QueuedSpy typed(&gapi, &GAPI::signalTestPinFinished);
        Type({"5678"});
        (gapi.*pin.verify)(QString());
        EXPECT_EQ(Result(typed), Tries(3, pin.kind)) << "the new PIN, typed";
    }
    // A reference that names no PIN of the card: the unblock does nothing and says so.
    QueuedSpy success(&gapi, &GAPI::signalActivatePINSuccess);
    QueuedSpy failed(&gapi, &GAPI::signalActivatePINError);
    gapi.unlockPIN(AUTH_PUK, "5678", QUARN_Pin::ADDR_PIN, true);
    ASSERT_TRUE(failed.wait());
    EXPECT_EQ(failed.last(), (QVariantList{1000, -1}));
    ASSERT_TRUE(WaitUntil([&] { return gapi.runningCardTasks() == 0; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(success.count() + failed.count(), 1);
    for (const char* secret : {AUTH_PUK, SIGN_PUK, "11112222", "5678"})
        EXPECT_FALSE(debug.mention(secret)) << secret << " in a debug line";
}

TEST_P(Pins, CancelledAndTimedOutEntries) {
    GAPI& gapi = Gapi();
    struct tCase {
        const char* keypad;
        int error;
    };
    const tCase cases[] = {{"cancel", GAPI::CardUserPinCancel}, {"timeout", GAPI::CardPinTimeout}};
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.keypad);
        for (bool change : {false, true}) {
            QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
            QueuedSpy result(&gapi, change ? &GAPI::signalModifyPinFinished : &GAPI::signalTestPinFinished);
            Type({row.keypad});
            if (change)
                gapi.changeSignPin(QString(), QString());
            else
                gapi.verifySignPin(QString());
            EXPECT_EQ(Result(result), Tries(1000, GAPI::SignPin)) << "no tries obtained";
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.at(0).at(0).toInt(), row.error);
            ClearKeypad();
        }
    }
    QueuedSpy tries(&gapi, &GAPI::signalTriesLeftPinFinished);
    gapi.getTriesLeftSignPin();
    EXPECT_EQ(Result(tries), Tries(3, GAPI::SignPin)) << "nothing counted against the PIN";
}

INSTANTIATE_TEST_SUITE_P(BothChips, Pins, ::testing::ValuesIn(BOTH_CHIPS),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

using PinsWithoutCard = GapiOpsTest;

// Every PIN call answers once, naming its PIN, also when the lookup finds no card: after the
// lookup's report, without a count, so that the page that waits for it goes on.
TEST_F(PinsWithoutCard, TheLookupSaysWhyAndEachCallAnswersWithoutACount) {
    GAPI& gapi = Gapi();
    struct tCall {
        const char* name;
        std::function<void()> call;
        void (GAPI::*answer)(int, int);
        int pin;
    };
    const tCall calls[] = {
        {"PUK tries", [&] { gapi.getTriesLeftSignPuk(); }, &GAPI::signalTriesLeftPukFinished, GAPI::SignPin},
        {"PIN tries", [&] { gapi.getTriesLeftAuthPin(); }, &GAPI::signalTriesLeftPinFinished, GAPI::AuthPin},
        {"verify", [&] { gapi.verifySignPin(SIGN_PIN); }, &GAPI::signalTestPinFinished, GAPI::SignPin},
        {"change", [&] { gapi.changeAuthPin(AUTH_PIN, "2468"); }, &GAPI::signalModifyPinFinished, GAPI::AuthPin},
        {"unblock", [&] { gapi.unlockPIN(SIGN_PUK, "", QUARN_Pin::SIGN_PIN, false); }, &GAPI::signalActivatePINError,
         GAPI::SignPin},
    };
    for (const tCall& c : calls) {
        SCOPED_TRACE(c.name);
        QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
        QueuedSpy answers(&gapi, c.answer);
        c.call();
        ASSERT_TRUE(answers.wait());
        EXPECT_EQ(answers.last(), (QVariantList{1000, c.pin}));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.last().at(0).toInt(), GAPI::NoCardFound);
        ASSERT_TRUE(WaitUntil([&] { return gapi.runningCardTasks() == 0; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(answers.count(), 1);
    }
}

// A secret that this test gives the program, kept here only masked, so that the search of the
// process's memory below never finds the test's own copy of it.
class MaskedPin {
public:
    // The digits of the number (no text of them in the program either).
    explicit MaskedPin(unsigned long number) {
        for (; number != 0; number /= 10)
            m_masked.insert(m_masked.begin(), static_cast<char>(('0' + number % 10) ^ MASK));
    }
    // The PIN as a text for GAPI; the caller wipes it (WipeText) once GAPI has it no longer.
    QString Text() const {
        QString text(static_cast<int>(m_masked.size()), QChar());
        for (size_t i = 0; i < m_masked.size(); ++i)
            text[static_cast<int>(i)] = QChar(static_cast<char16_t>(m_masked[i] ^ MASK));
        return text;
    }
    // How many times the PIN stands in the readable memory of this process, in Latin-1 and in
    // UTF-16 (the copies of a QString).
    std::pair<int, int> CopiesInMemory() const {
        std::ifstream maps("/proc/self/maps");
        const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        std::pair<int, int> found{0, 0};
        std::string line;
        std::vector<unsigned char> chunk(1 << 20);
        while (std::getline(maps, line)) {
            std::istringstream fields(line);
            std::string range, permissions;
            fields >> range >> permissions;
            const unsigned long start = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
            const unsigned long end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
            // The sanitizers' shadow and reserved spaces are huge and hold no data of the program.
            if (permissions[0] != 'r' || end - start > (1ul << 30) || line.find("[vvar]") != std::string::npos)
                continue;
            for (unsigned long at = start; at < end; at += chunk.size() - 2 * m_masked.size()) {
                const size_t want = std::min<unsigned long>(chunk.size(), end - at);
                const ssize_t got = ::pread(mem, chunk.data(), want, static_cast<off_t>(at));
                if (got <= 0)
                    break;
                Count(chunk.data(), static_cast<size_t>(got), found);
                if (static_cast<size_t>(got) < chunk.size())
                    break;
            }
        }
        ::close(mem);
        return found;
    }

private:
    static constexpr char MASK = 0x5A;

    void Count(const unsigned char* bytes, size_t size, std::pair<int, int>& found) const {
        const size_t n = m_masked.size();
        for (size_t i = 0; i + n <= size; ++i) {
            if ((bytes[i] ^ MASK) != static_cast<unsigned char>(m_masked[0]))
                continue;
            size_t k = 1;
            while (k < n && (bytes[i + k] ^ MASK) == static_cast<unsigned char>(m_masked[k]))
                ++k;
            if (k == n) {
                found.first++;
                continue;
            }
            if (i + 2 * n > size)
                continue;
            k = 0;
            while (k < n && (bytes[i + 2 * k] ^ MASK) == static_cast<unsigned char>(m_masked[k]) &&
                   bytes[i + 2 * k + 1] == 0)
                ++k;
            if (k == n)
                found.second++;
        }
    }

    std::string m_masked;
};

// A PIN given to GAPI stays nowhere in the process once the operation has ended: not in GAPI's
// copies of the texts nor in the card layer (which keeps a verified PIN only for single sign-on,
// off here). Searched in the process's memory as it is after the change and a verification.
TEST_F(GapiOpsTest, NoCopyOfAGivenPinStaysBehind) {
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    GAPI& gapi = Gapi();
    gapi.setReaderByUser(static_cast<ulong>(ReaderIndex("Reader A")));
    const MaskedPin newPin(97531864);
    {
        QString current = QString::fromLatin1(AUTH_PIN);
        QString next = newPin.Text();
        QueuedSpy modified(&gapi, &GAPI::signalModifyPinFinished);
        gapi.changeAuthPin(current, next);
        ASSERT_TRUE(modified.wait());
        EXPECT_EQ(modified.last().at(0).toInt(), 3);
        QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
        gapi.verifyAuthPin(next);
        ASSERT_TRUE(tested.wait());
        EXPECT_EQ(tested.last().at(0).toInt(), 3);
        ASSERT_TRUE(WaitUntil([&] { return gapi.runningCardTasks() == 0 && next.isDetached(); }));
        gapisecret::WipeText(next);
    }
    const std::pair<int, int> copies = newPin.CopiesInMemory();
    EXPECT_EQ(copies.first, 0) << "copies in Latin-1";
    EXPECT_EQ(copies.second, 0) << "copies in UTF-16";
}

// A PIN typed on the PIN pad holds its reader while the prompt shows, and the task waits for the
// GUI thread to close the prompt once the entry ends. What the GUI thread asks meanwhile with the
// readers (the end of the program, the callbacks registered again as after a change of the reader
// set, the signature PIN's tries that the signature pages ask) waits for the entry on other
// threads and goes on once it has ended; the GUI thread never waits for the reader itself, which
// would hang both for ever.
class WhileThePinPadWaits : public GapiOpsTest {
protected:
    void SetUp() override {
        GapiOpsTest::SetUp();
        InsertInPinpad("chip1-vob");
    }

    static bool PromptShown() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->objectName() == "dlgWndPinpadInfo")
                return true;
        }
        return false;
    }

    // Runs the action on the GUI thread while a verification waits for the keypad; the keypad gets
    // the PIN once the action has begun. An action that has not returned long after the entry
    // ended hangs for ever: the program is ended with the reason.
    void DuringEntry(const std::function<void()>& action) {
        GAPI& gapi = Gapi();
        QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
        gapi.verifyAuthPin(QString());
        ASSERT_TRUE(WaitUntil([&] { return PromptShown(); }));
        ASSERT_TRUE(Control(PINPAD).waitKeypad(std::chrono::milliseconds(WAIT_MS)));

        std::mutex mutex;
        std::condition_variable changed;
        bool begun = false, returned = false;
        std::thread keypad([&] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return begun; });
            }
            Type({AUTH_PIN});
            std::unique_lock<std::mutex> lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(120), [&] { return returned; })) {
                std::fprintf(stderr, "the GUI thread waited for the reader that the PIN-pad entry holds\n");
                std::abort();
            }
        });
        {
            std::lock_guard<std::mutex> lock(mutex);
            begun = true;
        }
        changed.notify_all();
        action();
        {
            std::lock_guard<std::mutex> lock(mutex);
            returned = true;
        }
        changed.notify_all();
        keypad.join();
        EXPECT_TRUE(tested.wait());
        EXPECT_EQ(tested.last().at(0).toInt(), 3) << "the entry ended with the PIN verified";
        EXPECT_FALSE(PromptShown());
    }
};

TEST_F(WhileThePinPadWaits, TheEndOfTheProgramWaitsForTheEntry) {
    DuringEntry([this] {
        QTimer::singleShot(0, &Gapi(), &GAPI::quitApplication);
        QCoreApplication::exec();
    });
    EXPECT_EQ(GAPI::runningEventCallbacks(), 0);
}

// Sees the PIN-pad prompt shown by this process's GUI thread.
class PromptShownHere : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        // It reads the events posted from other threads before their receivers do.
        Velna::HandOffReceived(event);
        if (event->type() == QEvent::Show && object->objectName() == "dlgWndPinpadInfo") {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shown = true;
            m_changed.notify_all();
        }
        return false;
    }
    // From another thread: true once shown; false if it was not within the time-out.
    bool waitShown() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return m_shown; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_shown = false;
};

// The loop ended some other way (the last window closed, the session's end) as an entry starts:
// the program's wait for the card tasks serves the GUI thread, which shows the entry's prompt (a
// GUI thread that does not leaves it to the helper program, once the entry has waited for it),
// and the entry ends. The card's first answer comes late, so that the prompt is asked for after
// the loop has ended.
TEST_F(WhileThePinPadWaits, AnEndOfTheLoopWithoutQuitServesTheEntry) {
    GAPI& gapi = Gapi();
    QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
    PromptShownHere prompt;
    qApp->installEventFilter(&prompt);
    // The PIN goes in once the prompt shows (the prompt's thread and the entry run side by side).
    bool shownHere = false;
    std::thread keypad([&] {
        shownHere = prompt.waitShown();
        if (Control(PINPAD).waitKeypad(std::chrono::milliseconds(WAIT_MS)))
            Type({AUTH_PIN});
    });
    Control(PINPAD).fault("*", "skip 0 delay 500");
    gapi.verifyAuthPin(QString());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    gapi.waitForCardTasks();
    keypad.join();
    qApp->removeEventFilter(&prompt);
    EXPECT_TRUE(shownHere) << "the prompt was not shown by the program's GUI thread";
    EXPECT_TRUE(tested.wait());
    EXPECT_EQ(tested.last().at(0).toInt(), 3) << "the entry ended with the PIN verified";
}

// What the GUI thread asks meanwhile with the readers (the callbacks registered again, as after a
// change of the reader set; the signature PIN's and PUK's tries, which the pages ask) returns at once: the work waits
// for the entry on other threads and answers once it has ended.
TEST_F(WhileThePinPadWaits, TheGuiThreadsCallsReturnAtOnceAndAnswerAfterTheEntry) {
    GAPI& gapi = Gapi();
    QueuedSpy tested(&gapi, &GAPI::signalTestPinFinished);
    QueuedSpy tries(&gapi, &GAPI::signalTriesLeftPinFinished);
    QueuedSpy puk(&gapi, &GAPI::signalTriesLeftPukFinished);
    gapi.verifyAuthPin(QString());
    ASSERT_TRUE(WaitUntil([&] { return PromptShown(); }));
    ASSERT_TRUE(Control(PINPAD).waitKeypad(std::chrono::milliseconds(WAIT_MS)));
    const long endedBefore = CallBackRegistry::ended();
    const long readers = gapi.getRetReaderList().size();
    {
        // A call that waited for the reader would wait for ever: the entry ends only below.
        const HangWatch watch("the GUI thread waited for the reader that the PIN-pad entry holds");
        gapi.setEventCallbacks();
        gapi.getTriesLeftSignPin();
        gapi.getTriesLeftSignPuk();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tries.count() + puk.count(), 0) << "answered while the entry holds the reader";
    Type({AUTH_PIN});
    ASSERT_TRUE(tested.wait());
    EXPECT_EQ(tested.last().at(0).toInt(), 3) << "the entry ended with the PIN verified";
    ASSERT_TRUE(tries.wait());
    EXPECT_EQ(tries.last().at(0).toInt(), 3);
    ASSERT_TRUE(puk.wait());
    EXPECT_EQ(puk.last().at(0).toInt(), 5);
    // The callbacks registered again (once the entry had ended) report the card events.
    ASSERT_TRUE(WaitUntil([&] { return CallBackRegistry::ended() >= endedBefore + readers; }) && CallbacksSettled());
    QCoreApplication::sendPostedEvents();
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    Remove(PINPAD);
    EXPECT_TRUE(changed.wait());
}

}  // namespace
}  // namespace gapitest
