#include "dialogs/pinpadprompts.h"

#include <QCoreApplication>
#include <QThread>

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

bool PinpadPrompts::BeginShowing(uint32_t wanted, uint32_t& handle, std::shared_ptr<Finished>& finished) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto reserved = m_entries.find(wanted);
    if (wanted != 0 && reserved != m_entries.end() && reserved->second.state == State::Reserved) {
        handle = wanted;
        finished = reserved->second.finished;
        if (reserved->second.closeRequested) {
            m_entries.erase(reserved);
            return false;
        }
        reserved->second.state = State::Opening;
        return true;
    }
    handle = ++m_counter;
    Entry& entry = m_entries[handle];
    entry.state = State::Opening;
    finished = entry.finished;
    return true;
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
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread())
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
            // No call shows it yet, and there may never be one: remember the close, do not wait.
            entry->second.closeRequested = true;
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
