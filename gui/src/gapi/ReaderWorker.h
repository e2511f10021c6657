// The thread on which GAPI looks after the reader set: it registers and stops the card-event
// callbacks, releases the SDK's readers when the set changed, and carries out the end of the
// program. Those calls take the locks of the SDK's readers, which a card task holds while the user
// types a PIN, also while the task waits for the GUI thread to show or close the PIN dialogs and
// the PIN-pad prompt; made on the GUI thread they would wait for that task, and the task for the
// GUI thread, for ever. Here they wait on a thread that nothing waits for, and one job runs at a
// time, in the order given.
#ifndef FASKO_GUI_GAPI_READERWORKER_H
#define FASKO_GUI_GAPI_READERWORKER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ReaderWorker {
public:
    ReaderWorker();
    // Lets the job that runs end, drops the others, and ends the thread.
    ~ReaderWorker();
    ReaderWorker(const ReaderWorker&) = delete;
    ReaderWorker& operator=(const ReaderWorker&) = delete;

    // Queues the job.
    void post(std::function<void()> job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::thread m_thread;
};

#endif
