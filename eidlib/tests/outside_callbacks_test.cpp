// Card-event callbacks: across a restart of the card service (with the host reading through the
// reader object it registered on), their stop after releaseReaders, and at the end of the SDK
// (releaseSDK while a callback runs and keeps calling the SDK: the callback must get an exception,
// never reach an object that the release freed (the sanitizer build watches for that), and the
// release must wait for it to return).
#include "OutsideBench.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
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

// What the host reads through its reader object when a call says a card is in: the document
// number, or the code of the exception.
std::string ReadThrough(QUARN_ReaderContext& reader) {
    try {
        return reader.getEIDCard().getID().getDocumentNumber();
    } catch (QUARN_Exception& e) {
        char text[32];
        std::snprintf(text, sizeof(text), "error %08lx", static_cast<unsigned long>(e.GetError()) & 0xFFFFFFFFUL);
        return text;
    }
}

// Every call a host's callback received, in order. A host given a reader object reads the card
// through it on every call that says a card is in, as a host does that reads the card on its
// callback's word; a call counts as received once that read is done.
class tCallLog {
public:
    struct tCall {
        long lRet;
        unsigned long ulState;
        std::string read;  // what the read gave (ReadThrough), empty when there was none
    };
    explicit tCallLog(QUARN_ReaderContext* readThrough = nullptr) : m_readThrough(readThrough) {}
    static void Record(long lRet, unsigned long ulState, void* pvRef) {
        tCallLog& log = *static_cast<tCallLog*>(pvRef);
        tCall call{lRet, ulState, std::string()};
        if (log.m_readThrough != nullptr && lRet == 0 && (ulState & 0x20) != 0)
            call.read = ReadThrough(*log.m_readThrough);
        {
            std::lock_guard<std::mutex> lock(log.m_mutex);
            log.m_calls.push_back(call);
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
    QUARN_ReaderContext* const m_readThrough;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<tCall> m_calls;
};

bool CardIn(const tCallLog::tCall& call) { return call.lRet == 0 && (call.ulState & 0x20) != 0; }
bool ReaderEmpty(const tCallLog::tCall& call) { return call.lRet == 0 && (call.ulState & 0x10) != 0; }

// The card service stops and starts again (an upgrade of pcsc-lite, a crash and a start on demand)
// under a host that registered its callback once and never asks the SDK for another reader object:
// the callback is told of the loss once, then of the reader's state on the return, then of every
// card event; and on every call that says a card is in, the host reads the card through the reader
// object it registered on, made before the restart.
struct tServiceReturn {
    const char* name;
    const char* cardOnReturn;  // in the reader when the service comes back; null: empty
};

void PrintTo(const tServiceReturn& way, std::ostream* out) { *out << way.name; }

class EventCallbacksAcrossARestart : public OutsideTest, public ::testing::WithParamInterface<tServiceReturn> {};

TEST_P(EventCallbacksAcrossARestart, GoOnAfterOneReportOfTheLoss) {
    const tServiceReturn& way = GetParam();
    Insert("chip1-vob");
    QUARN_ReaderContext& reader = Reader();
    tCallLog log(&reader);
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

    if (way.cardOnReturn != nullptr) {
        outage->resume({{"Reader A", ImageFile(std::string("cards/") + way.cardOnReturn + "/image.json")}});
        const long back = log.WaitFor(lost + 1, CardIn);
        ASSERT_GT(back, lost) << "the card found on the return was not reported";
        Remove();
        const long empty = log.WaitFor(back + 1, ReaderEmpty);
        ASSERT_GT(empty, back) << "the removal after the return";
        Insert("chip1-kal");
        EXPECT_GT(log.WaitFor(empty + 1, CardIn), empty) << "the insertion after the removal";
    } else {
        outage->resume();
        const long back = log.WaitFor(lost + 1, ReaderEmpty);
        ASSERT_GT(back, lost) << "the empty reader on the return was not reported";
        Insert("chip1-kal");
        EXPECT_GT(log.WaitFor(back + 1, CardIn), back) << "the insertion after the return";
    }
    size_t losses = 0;
    for (const tCallLog::tCall& call : log.Calls()) {
        losses += call.lRet != 0 ? 1 : 0;
        if (CardIn(call)) {
            EXPECT_NE(call.read.compare(0, 5, "error"), 0) << "read through the first reader object: " << call.read;
        }
    }
    EXPECT_EQ(losses, 1u) << "one report of the loss";
}

INSTANTIATE_TEST_SUITE_P(Ways, EventCallbacksAcrossARestart,
                         ::testing::Values(tServiceReturn{"EmptyOnReturn", nullptr},
                                           tServiceReturn{"CardKeptIn", "chip1-vob"},
                                           tServiceReturn{"CardPutInWhileAway", "chip1-kal"}),
                         [](const auto& info) { return std::string(info.param.name); });

// releaseReaders(false), as a host does when the reader set changes, releases the reader objects but
// not the callbacks registered through them: a stop through another object of the same reader, or
// through the released object itself, ends the registration, and nothing calls the callback after
// the stop returned. A witness registered afterwards paces the test: each card event it reports is
// one the stopped callback would have been told of too, within the same pause of its thread.
struct tStopAfterRelease {
    const char* name;
    bool freeObjects;      // releaseReaders(true)
    bool throughReleased;  // the stop goes through the object the callback was registered on
};

void PrintTo(const tStopAfterRelease& way, std::ostream* out) { *out << way.name; }

class StopAfterReleaseReaders : public OutsideTest, public ::testing::WithParamInterface<tStopAfterRelease> {};

TEST_P(StopAfterReleaseReaders, NoCallAfterTheStopReturned) {
    const tStopAfterRelease& way = GetParam();
    tCallLog stopped;
    QUARN_ReaderContext& registeredOn = Reader();
    const unsigned long handle = registeredOn.SetEventCallback(&tCallLog::Record, &stopped);
    ASSERT_EQ(stopped.WaitFor(0, ReaderEmpty), 0) << "the reader's state at the registration";

    QUARN_ReaderSet::instance().releaseReaders(way.freeObjects);
    QUARN_ReaderContext& stopThrough = way.throughReleased ? registeredOn : Reader();
    stopThrough.StopEventCallback(handle);
    const size_t callsAtTheStop = stopped.Calls().size();
    EXPECT_NO_THROW(Reader().StopEventCallback(handle)) << "a second stop of an ended registration";

    tCallLog witness;
    struct tStop {
        unsigned long handle;
        ~tStop() {
            try {
                QUARN_ReaderSet::instance().getReaderByNum(0).StopEventCallback(handle);
            } catch (...) {
            }
        }
    } stopWitness{Reader().SetEventCallback(&tCallLog::Record, &witness)};
    ASSERT_EQ(witness.WaitFor(0, ReaderEmpty), 0);
    Insert("chip1-vob");
    const long in = witness.WaitFor(1, CardIn);
    ASSERT_GT(in, 0);
    Remove();
    const long out = witness.WaitFor(in + 1, ReaderEmpty);
    ASSERT_GT(out, in);
    Insert("chip1-kal");
    ASSERT_GT(witness.WaitFor(out + 1, CardIn), out);
    EXPECT_EQ(stopped.Calls().size(), callsAtTheStop) << "the stopped callback was called after the stop returned";
}

INSTANTIATE_TEST_SUITE_P(Ways, StopAfterReleaseReaders,
                         ::testing::Values(tStopAfterRelease{"ThroughAFreshObject", false, false},
                                           tStopAfterRelease{"ThroughTheReleasedObject", false, true},
                                           tStopAfterRelease{"ObjectsFreedThroughAFreshObject", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handle that the reader never gave out, or one of another reader (while it runs or once it has
// ended), is refused: the call never returns as if it had stopped a callback that goes on.
TEST_F(OutsideTest, StopEventCallbackRefusesAHandleNotOfItsReader) {
    tCallLog log;
    const unsigned long handle = Reader("Reader A").SetEventCallback(&tCallLog::Record, &log);
    ASSERT_EQ(log.WaitFor(0, ReaderEmpty), 0);
    EXPECT_THROW(Reader("PinPad B").StopEventCallback(handle), QUARN_ExParamRange);
    EXPECT_THROW(Reader("Reader A").StopEventCallback(handle + 1000), QUARN_ExParamRange);
    EXPECT_THROW(Reader("Reader A").StopEventCallback(0), QUARN_ExParamRange);
    EXPECT_NO_THROW(Reader("Reader A").StopEventCallback(handle));
    EXPECT_THROW(Reader("PinPad B").StopEventCallback(handle), QUARN_ExParamRange) << "ended, still of reader A";
}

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
