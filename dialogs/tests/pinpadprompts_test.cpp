// The PIN-pad prompt table: handles, closing from another thread, and a close that comes before
// the prompt is shown.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "dialogs/pinpadprompts.h"

using namespace Velna::Dlg;

TEST(PinpadPrompts, HandlesStartAtOneAndAreNeverReused) {
    PinpadPrompts prompts;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(prompts.BeginShowing(0, first, finished));
    EXPECT_EQ(1u, first);
    prompts.Ended(first, finished);
    EXPECT_EQ(2u, prompts.Reserve());
    // A handle that is not a reservation (here one that has ended) gets a new one.
    ASSERT_TRUE(prompts.BeginShowing(first, second, finished));
    EXPECT_EQ(3u, second);
    prompts.Ended(second, finished);
}

TEST(PinpadPrompts, CloseOfAnOpenPromptClosesItOnceAndWaitsForItsEnd) {
    PinpadPrompts prompts;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    uint32_t handle = 0;
    ASSERT_TRUE(prompts.BeginShowing(0, handle, finished));
    std::atomic<int> closes{0};
    std::promise<void> closeRequested;
    prompts.Opened(handle, [&] {
        ++closes;
        closeRequested.set_value();
    });

    std::atomic<bool> closerReturned{false};
    std::thread closer([&] {
        prompts.Close(handle);
        closerReturned = true;
    });
    closeRequested.get_future().wait();
    EXPECT_FALSE(closerReturned);  // the prompt's call has not ended yet
    prompts.Ended(handle, finished);
    closer.join();
    EXPECT_TRUE(closerReturned);

    prompts.Close(handle);  // a second close, and an unknown handle, change nothing
    prompts.Close(0);
    prompts.Close(4711);
    EXPECT_EQ(1, closes);
}

TEST(PinpadPrompts, CloseBeforeTheReservedPromptIsShownEndsItAtOnce) {
    PinpadPrompts prompts;
    const uint32_t reserved = prompts.Reserve();
    prompts.Close(reserved);  // nobody shows it yet: remembered, and the closer does not wait

    uint32_t handle = 0;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    EXPECT_FALSE(prompts.BeginShowing(reserved, handle, finished));
    EXPECT_EQ(reserved, handle);
}

TEST(PinpadPrompts, CloseRacingTheWindowsCreationClosesItExactlyOnce) {
    for (int round = 0; round < 200; ++round) {
        PinpadPrompts prompts;
        uint32_t handle = 0;
        std::shared_ptr<PinpadPrompts::Finished> finished;
        ASSERT_TRUE(prompts.BeginShowing(prompts.Reserve(), handle, finished));

        std::atomic<bool> closerReturned{false};
        std::thread closer([&] {
            prompts.Close(handle);
            closerReturned = true;
        });
        // Whichever comes first, the close reaches the window once.
        std::atomic<int> closes{0};
        std::promise<void> closed;
        prompts.Opened(handle, [&] {
            if (++closes == 1)
                closed.set_value();
        });
        closed.get_future().wait();
        EXPECT_FALSE(closerReturned);
        prompts.Ended(handle, finished);
        closer.join();
        EXPECT_EQ(1, closes);
    }
}
