#pragma once
// The window that asks the user to type the PIN on the reader's keypad. It is shown by a small
// helper program (jurn-mdrv-pinpad, beside the library), started from a thread of its own while
// the caller's thread waits in the reader; no window code runs inside the caller's process.
//
// The helper gets only the window's texts; it learns that it should close when its standard input
// ends (also when this process dies) or when it is told to terminate.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace mdrv {

class PinPadWindow {
public:
    PinPadWindow() = default;
    // Closes the window and waits for its thread, whatever path the verification took.
    ~PinPadWindow() { close(); }
    PinPadWindow(const PinPadWindow&) = delete;
    PinPadWindow& operator=(const PinPadWindow&) = delete;

    // Starts the window's thread.
    void open();
    // Sets the close request, ends the helper and waits until the window's thread has ended.
    void close();

private:
    void run();

    std::mutex mutex_;  // guards the helper's process id and pipe against a close that comes early
    std::atomic<bool> closeRequested_{false};
    pid_t helper_ = -1;
    int toHelper_ = -1;
    std::thread thread_;
};

// The helper program's path: beside the library.
std::string pinPadHelperPath();

}  // namespace mdrv
