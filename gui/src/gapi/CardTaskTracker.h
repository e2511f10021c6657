// The card tasks a GAPI started and that have not ended yet, so that GAPI outlives them: its
// destructor waits until the count is 0. Beside it the readers' gate: every card task holds it
// shared while it runs, the reader-set jobs alone, so that the SDK's readers are released and
// their callbacks stopped only while no card task works on a reader (a task holds its reader's
// lock while the user types a PIN, and the release would wait for that lock holding the lock of
// the SDK's reader set, which the GUI thread takes).
#ifndef FASKO_GUI_GAPI_CARDTASKTRACKER_H
#define FASKO_GUI_GAPI_CARDTASKTRACKER_H

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

struct CardTaskTracker {
    void begin() {
        std::lock_guard<std::mutex> lock(mutex);
        running++;
    }
    void end() {
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0)
            idle.notify_all();
    }
    void waitUntilIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return running == 0; });
    }

    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::shared_mutex readerGate;
};

#endif
