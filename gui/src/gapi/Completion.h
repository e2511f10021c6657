// The end of a job that the GUI thread handed to another thread, for the program's last wait: once
// its event loop has ended, the program waits for its card work to end before it releases the
// SDK. The wait serves the GUI thread's events: a card task that needs the GUI thread meanwhile (a
// PIN dialog, the PIN-pad prompt) is served, and nothing waits for ever. Nothing else waits on
// the GUI thread: card work asked for there runs as a task and answers with a signal.
#ifndef FASKO_GUI_GAPI_COMPLETION_H
#define FASKO_GUI_GAPI_COMPLETION_H

#include <mutex>

class Completion {
public:
    // From the job's thread, as its last step; wakes the waiter.
    void set();
    // On the GUI thread, after its event loop: processes events until the job has ended, then
    // delivers what the job posted to this thread (its signals), so that they have come when the
    // caller goes on.
    void wait();

    // Sets the completion when it goes, on every way out of the job.
    class Mark {
    public:
        explicit Mark(Completion& completion) : m_completion(completion) {}
        ~Mark() { m_completion.set(); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        Completion& m_completion;
    };

private:
    bool isSet();

    std::mutex m_mutex;
    bool m_set = false;
};

#endif
