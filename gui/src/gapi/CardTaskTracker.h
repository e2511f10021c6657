// The card tasks a GAPI started and that have not ended yet, so that GAPI outlives them: its
// destructor waits until the count is 0.
#ifndef FASKO_GUI_GAPI_CARDTASKTRACKER_H
#define FASKO_GUI_GAPI_CARDTASKTRACKER_H

#include <condition_variable>
#include <mutex>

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
};

#endif
