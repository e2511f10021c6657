// The open PIN-pad prompts by handle, so that another thread can close them.
//
// A prompt's entry goes through: reserved (the handle is known, no one is showing it yet), opening
// (its call has begun but the window does not exist yet), open (the window can be closed). A close
// of a reservation frees it: a call that shows it afterwards finds it gone and ends at once. A close
// that comes while the window is being made is remembered in the entry (a pending close) and
// carried out as soon as the window exists.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "dialogs/dialogrunner.h"

namespace Velna::Dlg {

class PinpadPrompts {
public:
    // Set once the call that showed a prompt is over.
    struct Finished {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;

        void Set();
        void Wait();
    };

    // A new handle (the first of a process is 1; none is reused) entered as reserved.
    uint32_t Reserve();

    // Starts showing a prompt under a new handle. `finished` is to be handed to Ended.
    void BeginShowing(uint32_t& handle, std::shared_ptr<Finished>& finished);

    enum class Reservation {
        Show,     // reserved and not yet shown: show it (and hand `finished` to Ended)
        Closed,   // closed before it could be shown: there is nothing to show
        Unknown,  // never handed out by Reserve, or already being shown
    };
    // Starts showing the prompt of a handle from Reserve.
    Reservation BeginShowingReserved(uint32_t handle, std::shared_ptr<Finished>& finished);

    // The window exists: keeps its CloseHandler, or uses it at once when a close came first.
    void Opened(uint32_t handle, CloseHandler close);

    // The call that showed the prompt is over: forgets the handle, if it is still known, and lets
    // the closers that wait go on.
    void Ended(uint32_t handle, const std::shared_ptr<Finished>& finished);

    // Closes the prompt with this handle; an unknown or already closed handle changes nothing.
    // When a call is showing the prompt, waits until that call has ended (except on the GUI thread,
    // which has to take the window down itself).
    void Close(uint32_t handle);

    // How many handles the table holds (reserved, opening or open).
    size_t Known();

    static PinpadPrompts& Instance();

private:
    enum class State { Reserved, Opening, Open };

    struct Entry {
        State state = State::Reserved;
        bool closeRequested = false;
        CloseHandler close;
        std::shared_ptr<Finished> finished = std::make_shared<Finished>();
    };

    void WaitUnlessGuiThread(const std::shared_ptr<Finished>& finished);

    std::mutex m_mutex;
    uint32_t m_counter = 0;
    std::map<uint32_t, Entry> m_entries;
};

}  // namespace Velna::Dlg
