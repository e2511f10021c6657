// Calls from several threads: readers work in parallel, and calls on one reader wait for each other
// instead of failing. A PIN typed on the PIN pad holds a call inside the SDK for as long as the test
// wants.
#include "HeldCalls.h"
#include "OutsideBench.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace Velna;
using namespace outside_test;

namespace {

// How long a thread may need to reach the PIN pad on a loaded machine; only a bound for a failure.
const std::chrono::milliseconds PINPAD_REACHED(120000);

class Threads : public OutsideTest {
protected:
    // Starts an authentication PIN entry on the PIN pad in a thread and waits until the reader waits
    // for the keypad (the call then holds the reader inside the SDK).
    void StartPinPadEntry(QUARN_EIDCard& card) {
        m_pin = &card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
        m_entry = std::thread([this] {
            unsigned long tries = 0;
            m_verified = m_pin->verifyPin("", tries, false);
        });
        ASSERT_TRUE(Control("PinPad B").waitKeypad(PINPAD_REACHED));
    }
    void TypeThePin() {
        m_typed = true;
        Control("PinPad B").keypad({AUTH_PIN});
        m_entry.join();
        EXPECT_TRUE(m_verified);
    }
    void TearDown() override {
        if (m_entry.joinable())
            TypeThePin();
        OutsideTest::TearDown();
    }

    std::atomic<bool> m_typed{false};

private:
    QUARN_Pin* m_pin = nullptr;
    std::thread m_entry;
    std::atomic<bool> m_verified{false};
};

TEST_F(Threads, TwoReadersRunInParallel) {
    QUARN_EIDCard& other = InsertEIDCard("chip1-vob", "Reader A");
    QUARN_EIDCard& pinpad = InsertEIDCard("chip0-vob", "PinPad B");
    StartPinPadEntry(pinpad);
    // Reader A answers while reader B's call waits for the keypad.
    EXPECT_EQ(other.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).getTriesLeft(), 3L);
    EXPECT_FALSE(m_typed);
    TypeThePin();
}

TEST_F(Threads, TwoThreadsOnOneReaderTakeTurns) {
    QUARN_EIDCard& pinpad = InsertEIDCard("chip0-vob", "PinPad B");
    QUARN_Pin& sign = pinpad.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN);
    StartPinPadEntry(pinpad);
    std::atomic<bool> typedWhenAnswered{false};
    std::atomic<long> tries{0};
    std::thread second([&] {
        tries = sign.getTriesLeft();  // waits for the entry instead of finding the reader busy
        typedWhenAnswered = m_typed.load();
    });
    TypeThePin();
    second.join();
    EXPECT_EQ(tries, 3L);
    EXPECT_TRUE(typedWhenAnswered) << "the second call answered before the first one ended";
}

// The reader set's look-ups that ask the readers for their cards ask each reader as a call on it
// does: they wait for a call that holds a reader instead of finding it busy.
TEST_F(Threads, TheReaderOfACardIsFoundWhileItIsBusy) {
    QUARN_EIDCard& pinpad = InsertEIDCard("chip0-vob", "PinPad B");
    const std::string name = Reader("PinPad B").getName();
    const std::string serial = pinpad.getVersionInfo().getSerialNumber();
    const struct {
        const char* way;
        std::function<QUARN_ReaderContext&(QUARN_ReaderSet&)> find;
    } lookUps[] = {
        {"getReader", [](QUARN_ReaderSet& set) -> QUARN_ReaderContext& { return set.getReader(); }},
        {"getReaderByCardSerialNumber",
         [&serial](QUARN_ReaderSet& set) -> QUARN_ReaderContext& {
             return set.getReaderByCardSerialNumber(serial.c_str());
         }},
    };
    for (const auto& lookUp : lookUps) {
        SCOPED_TRACE(lookUp.way);
        m_typed = false;
        StartPinPadEntry(pinpad);
        std::string found;
        std::atomic<bool> typedWhenFound{false};
        tHostCall finder([&] {
            try {
                found = lookUp.find(QUARN_ReaderSet::instance()).getName();
            } catch (QUARN_Exception& e) {
                found = "error " + std::to_string(e.GetError());
            }
            typedWhenFound = m_typed.load();
        });
        finder.WaitInsideOrDone();
        TypeThePin();
        finder.Join();
        EXPECT_EQ(found, name);
        EXPECT_TRUE(typedWhenFound) << "answered before the entry ended";
    }
}

// After a restart of the card service the reader set hands out a new object for a reader until its
// list is made again; the earlier object works on. Calls through either wait for each other.
TEST_F(Threads, TwoObjectsOfOneReaderTakeTurnsAfterAServiceRestart) {
    QUARN_ReaderContext& earlier = Reader("PinPad B");
    StopService()->resume();
    Insert("chip0-vob", "PinPad B");
    QUARN_EIDCard& card = earlier.getEIDCard();
    QUARN_ReaderContext& later = Reader("PinPad B");
    ASSERT_NE(&later, &earlier) << "the reader set handed out the same object";
    StartPinPadEntry(card);
    long tries = 0;
    std::atomic<bool> typedWhenAnswered{false};
    tHostCall second([&] {
        try {
            tries = later.getEIDCard().getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft();
        } catch (QUARN_Exception& e) {
            tries = e.GetError();
        }
        typedWhenAnswered = m_typed.load();
    });
    second.WaitInsideOrDone();
    TypeThePin();
    second.Join();
    EXPECT_EQ(tries, 3L);
    EXPECT_TRUE(typedWhenAnswered) << "answered before the entry through the earlier object ended";
}

// A byte view reads its bytes directly: it answers while another call holds its reader.
TEST_F(Threads, AByteViewAnswersWhileItsReaderIsBusy) {
    QUARN_EIDCard& pinpad = InsertEIDCard("chip0-vob", "PinPad B");
    const QUARN_ByteArray& der = pinpad.getAuthenticationCert().getCertData();
    const QUARN_ByteArray copy(der);
    StartPinPadEntry(pinpad);
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool equal = false;
    std::thread viewer([&] {
        const bool same = der.Size() == copy.Size() && der.GetBytes() != nullptr && der.Equals(copy);
        std::lock_guard<std::mutex> lock(mutex);
        equal = same;
        answered = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait_for(lock, PINPAD_REACHED, [&] { return answered; });
        EXPECT_TRUE(answered) << "the view waited for the reader";
        EXPECT_TRUE(equal);
    }
    EXPECT_FALSE(m_typed);
    TypeThePin();
    viewer.join();
}

}  // namespace
