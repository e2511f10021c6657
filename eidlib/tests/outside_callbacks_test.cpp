// Card-event callbacks: across a restart of the card service, and at the end of the SDK (releaseSDK
// while a callback runs and keeps calling the SDK: the callback must get an exception, never reach an
// object that the release freed (the sanitizer build watches for that), and the release must wait
// for it to return).
#include "OutsideBench.h"

#include <condition_variable>
#include <mutex>
#include <typeinfo>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

struct tCallbackRun {
    QUARN_ReaderContext* reader = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool returned = false;
    long calls = 0;
    bool refusedAsReaderSetChanged = false;
    long code = 0;
};

// The first event calls the reader until the SDK refuses; later events return at once.
void CallTheSdkUntilRefused(long, unsigned long, void* pvRef) {
    tCallbackRun& run = *static_cast<tCallbackRun*>(pvRef);
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        if (run.entered)
            return;
        run.entered = true;
    }
    run.changed.notify_all();
    long calls = 0;
    bool readerSetChanged = false;
    long code = 0;
    for (;;) {
        try {
            run.reader->isCardPresent();
            calls++;
        } catch (QUARN_Exception& e) {
            readerSetChanged = typeid(e) == typeid(QUARN_ExReaderSetChanged);
            code = e.GetError();
            break;
        }
    }
    std::lock_guard<std::mutex> lock(run.mutex);
    run.calls = calls;
    run.refusedAsReaderSetChanged = readerSetChanged;
    run.code = code;
    run.returned = true;
}

using EventCallbacks = OutsideTest;

TEST_F(EventCallbacks, ReleaseWaitsForARunningCallbackThatGetsAnException) {
    Insert("chip1-vob");
    tCallbackRun run;
    run.reader = &Reader();
    run.reader->SetEventCallback(CallTheSdkUntilRefused, &run);
    {
        // The event thread reports the reader's state at once.
        std::unique_lock<std::mutex> lock(run.mutex);
        run.changed.wait(lock, [&] { return run.entered; });
    }
    QUARN_ReleaseSDK();
    std::lock_guard<std::mutex> lock(run.mutex);
    EXPECT_TRUE(run.returned) << "the release returned before the callback did";
    EXPECT_TRUE(run.refusedAsReaderSetChanged) << "code " << run.code;
    EXPECT_EQ(run.code, static_cast<long>(VELNA_ERR_READERSET_CHANGED));
}

// Every call a host's callback received, in order.
class tCallLog {
public:
    struct tCall {
        long lRet;
        unsigned long ulState;
    };
    static void Record(long lRet, unsigned long ulState, void* pvRef) {
        tCallLog& log = *static_cast<tCallLog*>(pvRef);
        {
            std::lock_guard<std::mutex> lock(log.m_mutex);
            log.m_calls.push_back({lRet, ulState});
        }
        log.m_changed.notify_all();
    }
    // Waits for a call after the first `from` ones that the test accepts; its index, or -1 when none
    // came within the bound of a loaded machine.
    long WaitFor(size_t from, const std::function<bool(const tCall&)>& accepted) {
        std::unique_lock<std::mutex> lock(m_mutex);
        long found = -1;
        m_changed.wait_for(lock, std::chrono::minutes(2), [&] {
            for (size_t i = from; i < m_calls.size() && found < 0; i++)
                found = accepted(m_calls[i]) ? static_cast<long>(i) : -1;
            return found >= 0;
        });
        return found;
    }
    std::vector<tCall> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<tCall> m_calls;
};

bool CardIn(const tCallLog::tCall& call) { return call.lRet == 0 && (call.ulState & 0x20) != 0; }
bool ReaderEmpty(const tCallLog::tCall& call) { return call.lRet == 0 && (call.ulState & 0x10) != 0; }

// The card service stops and starts again (an upgrade of pcsc-lite, a crash and a start on demand)
// under a host that registered its callback once and never asks the SDK again: the callback is told
// of the loss once, then of the reader's state on the return, then of every card event.
struct tServiceReturn {
    const char* name;
    bool cardPutInWhileAway;  // chip1-kal in the reader when the service comes back; else empty
};

void PrintTo(const tServiceReturn& way, std::ostream* out) { *out << way.name; }

class EventCallbacksAcrossARestart : public OutsideTest, public ::testing::WithParamInterface<tServiceReturn> {};

TEST_P(EventCallbacksAcrossARestart, GoOnAfterOneReportOfTheLoss) {
    const tServiceReturn& way = GetParam();
    Insert("chip1-vob");
    tCallLog log;
    QUARN_ReaderContext& reader = Reader();
    // The callback runs no more once the test ends, whichever way: the log it writes to is the test's.
    struct tStop {
        QUARN_ReaderContext& reader;
        unsigned long handle;
        ~tStop() {
            try {
                reader.StopEventCallback(handle);
            } catch (...) {
            }
        }
    } stop{reader, reader.SetEventCallback(&tCallLog::Record, &log)};
    ASSERT_EQ(log.WaitFor(0, CardIn), 0) << "the reader's state at the registration";

    auto outage = StopService();
    const long lost = log.WaitFor(1, [](const tCallLog::tCall& call) { return call.lRet != 0; });
    ASSERT_GT(lost, 0) << "the host was not told of the loss";
    EXPECT_EQ(log.Calls()[lost].ulState, 0u);

    if (way.cardPutInWhileAway) {
        outage->resume({{"Reader A", ImageFile("cards/chip1-kal/image.json")}});
        const long back = log.WaitFor(lost + 1, CardIn);
        ASSERT_GT(back, lost) << "the card found on the return was not reported";
        Remove();
        EXPECT_GT(log.WaitFor(back + 1, ReaderEmpty), back) << "the removal after the return";
    } else {
        outage->resume();
        const long back = log.WaitFor(lost + 1, ReaderEmpty);
        ASSERT_GT(back, lost) << "the empty reader on the return was not reported";
        Insert("chip1-kal");
        EXPECT_GT(log.WaitFor(back + 1, CardIn), back) << "the insertion after the return";
    }
    size_t losses = 0;
    for (const tCallLog::tCall& call : log.Calls())
        losses += call.lRet != 0 ? 1 : 0;
    EXPECT_EQ(losses, 1u) << "one report of the loss";
}

INSTANTIATE_TEST_SUITE_P(Ways, EventCallbacksAcrossARestart,
                         ::testing::Values(tServiceReturn{"EmptyOnReturn", false},
                                           tServiceReturn{"CardPutInWhileAway", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A restart of the card service is a change of the reader set for whoever asks, however many ask
// and in whatever order (a card call asks too, on its way to the reader), until the reader list is
// made again: the same readers listed on either side of the restart do not hide it.
TEST_F(OutsideTest, AServiceRestartStaysAChangeUntilTheListIsMadeAgain) {
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    ASSERT_NE(readers.readerList(true), nullptr);
    EXPECT_FALSE(readers.getReaderByNum(0).isCardPresent());
    EXPECT_FALSE(readers.isReadersChanged());

    StopService()->resume();
    EXPECT_FALSE(readers.getReaderByNum(0).isCardPresent());
    EXPECT_TRUE(readers.isReadersChanged()) << "a card call took the change";
    EXPECT_TRUE(readers.isReadersChanged()) << "the first question took the change";

    readers.readerList(true);
    EXPECT_FALSE(readers.isReadersChanged()) << "the list made again, the change is known";
}

}  // namespace
