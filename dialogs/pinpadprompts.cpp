#include "dialogs/pinpadprompts.h"

#include "dialogs/inprocesswindows.h"

namespace Velna::Dlg {

PinpadPrompts& PinpadPrompts::Instance() {
    // Never destroyed: a prompt thread may still end after static destruction has begun.
    static PinpadPrompts* prompts = new PinpadPrompts();
    return *prompts;
}

uint32_t PinpadPrompts::Reserve() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t handle = ++m_counter;
    m_entries[handle] = Entry();
    return handle;
}

void PinpadPrompts::BeginShowing(uint32_t& handle, std::shared_ptr<Finished>& finished) {
    std::lock_guard<std::mutex> lock(m_mutex);
    handle = ++m_counter;
    Entry& entry = m_entries[handle];
    entry.state = State::Opening;
    finished = entry.finished;
}

PinpadPrompts::Reservation PinpadPrompts::BeginShowingReserved(uint32_t handle, std::shared_ptr<Finished>& finished) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (handle == 0 || handle > m_counter)
        return Reservation::Unknown;
    auto entry = m_entries.find(handle);
    // Handles are never reused: one handed out but no longer known was closed (or was shown
    // and has ended, which is the same to the caller).
    if (entry == m_entries.end())
        return Reservation::Closed;
    if (entry->second.state != State::Reserved)
        return Reservation::Unknown;
    entry->second.state = State::Opening;
    finished = entry->second.finished;
    return Reservation::Show;
}

void PinpadPrompts::Opened(uint32_t handle, CloseHandler close) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto entry = m_entries.find(handle);
        if (entry != m_entries.end() && !entry->second.closeRequested) {
            entry->second.state = State::Open;
            entry->second.close = std::move(close);
            return;
        }
    }
    // Closed while the window was being made.
    if (close)
        close();
}

size_t PinpadPrompts::Known() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

void PinpadPrompts::Finished::Set() {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    changed.notify_all();
}

void PinpadPrompts::Finished::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return done; });
}

void PinpadPrompts::Ended(uint32_t handle, const std::shared_ptr<Finished>& finished) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto entry = m_entries.find(handle);
        if (entry != m_entries.end() && entry->second.finished == finished)
            m_entries.erase(entry);
    }
    finished->Set();
}

void PinpadPrompts::WaitUnlessGuiThread(const std::shared_ptr<Finished>& finished) {
    // Only a process with Qt Widgets loaded can have windows on a GUI thread of its own.
    const InProcessWindows* windows = InProcessWindowsOfHost();
    if (windows != nullptr && windows->onGuiThread())
        return;
    finished->Wait();
}

void PinpadPrompts::Close(uint32_t handle) {
    CloseHandler close;
    std::shared_ptr<Finished> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto entry = m_entries.find(handle);
        if (entry == m_entries.end() || entry->second.closeRequested)
            return;
        if (entry->second.state == State::Reserved) {
            // No call shows it yet, and there may never be one: free it, and do not wait.
            m_entries.erase(entry);
            return;
        }
        finished = entry->second.finished;
        if (entry->second.state == State::Opening) {
            entry->second.closeRequested = true;
        } else {
            close = std::move(entry->second.close);
            m_entries.erase(entry);
        }
    }
    if (close)
        close();
    WaitUnlessGuiThread(finished);
}

}  // namespace Velna::Dlg
