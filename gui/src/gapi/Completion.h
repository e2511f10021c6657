// The end of a job that the GUI thread handed to another thread and waits for. The GUI thread
// waits serving its events: a job that needs it meanwhile (a PIN dialog, the PIN-pad prompt, a
// card task that the job waits for and that needs it) is served, and nothing waits for ever.
#ifndef FASKO_GUI_GAPI_COMPLETION_H
#define FASKO_GUI_GAPI_COMPLETION_H

#include <condition_variable>
#include <mutex>

class Completion {
public:
    // From the job's thread, as its last step; wakes the waiter.
    void set();
    // On the GUI thread: processes events until the job has ended, then delivers what the job
    // posted to this thread (its signals), so that they have come when the caller goes on.
    // Elsewhere: waits.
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
    std::condition_variable m_changed;
    bool m_set = false;
};

// True on the thread of the application object (the GUI thread).
bool OnGuiThread();

#endif
