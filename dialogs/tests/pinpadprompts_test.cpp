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
    prompts.BeginShowing(first, finished);
    EXPECT_EQ(1u, first);
    prompts.Ended(first, finished);
    EXPECT_EQ(2u, prompts.Reserve());
    // A reservation is never handed to a prompt that did not ask for it.
    prompts.BeginShowing(second, finished);
    EXPECT_EQ(3u, second);
    prompts.Ended(second, finished);
    EXPECT_EQ(PinpadPrompts::Reservation::Show, prompts.BeginShowingReserved(2, finished));
    prompts.Ended(2, finished);
    EXPECT_EQ(0u, prompts.Known());
}

TEST(PinpadPrompts, OnlyAnOpenReservationCanBeShown) {
    PinpadPrompts prompts;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    const uint32_t reserved = prompts.Reserve();
    uint32_t other = 0;
    prompts.BeginShowing(other, finished);
    const struct {
        uint32_t handle;
        PinpadPrompts::Reservation expected;
    } cases[] = {
        {0, PinpadPrompts::Reservation::Unknown},
        {reserved + 2, PinpadPrompts::Reservation::Unknown},  // never handed out
        {other, PinpadPrompts::Reservation::Unknown},         // being shown, not reserved
        {reserved, PinpadPrompts::Reservation::Show},
        {reserved, PinpadPrompts::Reservation::Unknown},  // a second show of the same reservation
    };
    for (const auto& c : cases) {
        std::shared_ptr<PinpadPrompts::Finished> mine;
        EXPECT_EQ(c.expected, prompts.BeginShowingReserved(c.handle, mine)) << c.handle;
    }
}

TEST(PinpadPrompts, CloseOfAnOpenPromptClosesItOnceAndWaitsForItsEnd) {
    PinpadPrompts prompts;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    uint32_t handle = 0;
    prompts.BeginShowing(handle, finished);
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

TEST(PinpadPrompts, ReservationClosedBeforeItIsShownIsFreedAndEndsItsShowAtOnce) {
    PinpadPrompts prompts;
    const uint32_t reserved = prompts.Reserve();
    EXPECT_EQ(1u, prompts.Known());
    prompts.Close(reserved);  // nobody shows it yet: freed, and the closer does not wait
    EXPECT_EQ(0u, prompts.Known());

    std::shared_ptr<PinpadPrompts::Finished> finished;
    EXPECT_EQ(PinpadPrompts::Reservation::Closed, prompts.BeginShowingReserved(reserved, finished));
    EXPECT_EQ(0u, prompts.Known());
}

TEST(PinpadPrompts, CloseRacingTheWindowsCreationClosesItExactlyOnce) {
    for (int round = 0; round < 200; ++round) {
        PinpadPrompts prompts;
        const uint32_t handle = prompts.Reserve();
        std::shared_ptr<PinpadPrompts::Finished> finished;
        ASSERT_EQ(PinpadPrompts::Reservation::Show, prompts.BeginShowingReserved(handle, finished));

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
