// Card-event callbacks and the end of the SDK: releaseSDK while a callback runs and keeps calling
// the SDK. The callback must get an exception, never reach an object that the release freed (the
// sanitizer build watches for that), and the release must wait for it to return.
#include "OutsideBench.h"

#include <condition_variable>
#include <mutex>
#include <typeinfo>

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

}  // namespace
