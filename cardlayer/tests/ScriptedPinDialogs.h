// A stand-in for the PIN dialogs: PIN requests are answered from a script, wrong-PIN notices with
// scripted choices, and every call is recorded. The PIN-pad prompt behaves as the real one does:
// it blocks its thread until it is closed by its handle (a close may come before the prompt shows).
#ifndef JURN_CARDLAYER_TESTS_SCRIPTEDPINDIALOGS_H
#define JURN_CARDLAYER_TESTS_SCRIPTEDPINDIALOGS_H

#include "cardlayer/PinDialogs.h"

#include <condition_variable>
#include <cwchar>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Velna {
namespace p15test {

class CScriptedPinDialogs : public CPinDialogs {
public:
    struct tAnswer {
        DlgRet ret = DLG_OK;
        std::string pin1, pin2;
    };
    struct tCall {
        std::string function;  // "AskPin", "AskPins", "BadPin", "Pinpad"
        int operation = -1;
        int usage = -1;
        std::wstring name;
        uint32_t tries = 0;
    };

    CScriptedPinDialogs() { CPinDialogs::Install(this); }
    // Waits for every reserved prompt to have come and gone: a prompt's thread may outlive the
    // command that closed it.
    ~CScriptedPinDialogs() override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holdAfterClose = false;
            m_changed.wait(lock, [&] { return m_returned >= m_reservations && m_returned == m_shown; });
        }
        CPinDialogs::Install(nullptr);
    }

    // Answers of the next AskPin/AskPins calls, and choices of the next BadPin calls, in order.
    std::deque<tAnswer> answers;
    std::deque<DlgRet> badPinChoices;
    // Runs inside the next AskPin call, before it answers: what happens while the user types.
    std::function<void()> whileAsking;

    std::vector<tCall> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Prompts shown so far, and the number of them still open.
    size_t PromptsShown() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    size_t PromptsOpen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open.size();
    }

    DlgRet AskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo, wchar_t* pin,
                  uint32_t pinLength, void*) override {
        Record({"AskPin", operation, usage, pinName ? pinName : L"", 0});
        if (whileAsking) {
            std::function<void()> action = std::move(whileAsking);
            whileAsking = nullptr;
            action();
        }
        tAnswer answer = Next();
        if (answer.ret == DLG_OK)
            Copy(answer.pin1, pin, pinLength);
        return answer.ret;
    }

    DlgRet AskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo, wchar_t* pin1,
                   uint32_t pin1Length, DlgPinInfo, wchar_t* pin2, uint32_t pin2Length, void*) override {
        Record({"AskPins", operation, usage, pinName ? pinName : L"", 0});
        tAnswer answer = Next();
        if (answer.ret == DLG_OK) {
            if (operation != DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK)
                Copy(answer.pin1, pin1, pin1Length);
            Copy(answer.pin2, pin2, pin2Length);
        }
        return answer.ret;
    }

    DlgRet BadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void*) override {
        Record({"BadPin", -1, usage, pinName ? pinName : L"", triesLeft});
        if (badPinChoices.empty())
            return DLG_CANCEL;
        DlgRet choice = badPinChoices.front();
        badPinChoices.pop_front();
        return choice;
    }

    uint32_t ReservePinpadInfo() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_reservations;
        return ++m_lastHandle;
    }

    DlgRet DisplayPinpadInfo(DlgPinOperation operation, const wchar_t*, DlgPinUsage usage, const wchar_t* pinName,
                             const wchar_t*, uint32_t* handle, void*) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The caller may read the handle from another thread while the prompt shows: atomic, as
        // the dialog library stores it.
        const uint32_t reserved = __atomic_load_n(handle, __ATOMIC_ACQUIRE);
        const uint32_t h = reserved != 0 ? reserved : ++m_lastHandle;
        __atomic_store_n(handle, h, __ATOMIC_RELEASE);
        m_calls.push_back({"Pinpad", operation, usage, pinName ? pinName : L"", 0});
        ++m_shown;
        m_changed.notify_all();
        if (m_closedEarly.erase(h) == 0) {
            m_open.insert(h);
            m_changed.wait(lock, [&] { return m_open.count(h) == 0; });
        }
        // A prompt that takes its time to go away after the close (until ReleaseHeldPrompts).
        m_changed.wait(lock, [&] { return !m_holdAfterClose; });
        ++m_returned;
        m_changed.notify_all();
        return DLG_OK;
    }

    // From now on prompts stay on after their close, until ReleaseHeldPrompts.
    void HoldPromptsAfterClose() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdAfterClose = true;
    }
    void ReleaseHeldPrompts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdAfterClose = false;
        m_changed.notify_all();
    }
    // Prompts whose DisplayPinpadInfo call has returned.
    size_t PromptsReturned() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_returned;
    }
    // Waits until at least that many prompts have shown and every prompt shown has returned (the
    // dialogs must outlive their prompts' threads).
    void WaitPromptsReturned(size_t atLeast = 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_shown >= atLeast && m_returned == m_shown; });
    }

    void ClosePinpadInfo(uint32_t handle) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open.erase(handle) == 0)
            m_closedEarly.insert(handle);
        m_changed.notify_all();
    }

private:
    void Record(const tCall& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    tAnswer Next() {
        if (answers.empty())
            return {DLG_CANCEL, "", ""};
        tAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    static void Copy(const std::string& value, wchar_t* out, uint32_t len) {
        std::wstring wide(value.begin(), value.end());
        std::wcsncpy(out, wide.c_str(), len);
        if (len > 0)
            out[len - 1] = L'\0';
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<tCall> m_calls;
    std::set<uint32_t> m_open, m_closedEarly;
    uint32_t m_lastHandle = 0;
    size_t m_shown = 0;
    size_t m_returned = 0;
    size_t m_reservations = 0;
    bool m_holdAfterClose = false;
};

}  // namespace p15test
}  // namespace Velna

#endif
