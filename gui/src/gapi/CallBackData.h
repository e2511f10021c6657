// What a card-event callback needs: the reader it watches, the card it saw last there, and the way
// to its GAPI.
//
// The SDK hands the callback an opaque reference. Here that is a number, looked up in a
// process-wide table (CallBackRegistry), never a pointer: a callback that the card layer's thread
// starts after its registration was stopped finds nothing and returns, and one that runs while
// GAPI stops the callbacks keeps its CallBackData alive through the shared pointer it took. GAPI
// itself is reached only through the CallbackGate, which GAPI's destructor closes, so a callback
// that outlives the bounded wait at the end of the program never touches a destroyed GAPI.
#ifndef FASKO_GUI_GAPI_CALLBACKDATA_H
#define FASKO_GUI_GAPI_CALLBACKDATA_H

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class GAPI;

// What the first report of a registration tells the interface of a card already in the reader. At
// the program's start nothing: the pages read the card themselves when they open. At every later
// registration (the readers back after the reader set changed, the card service come only after
// the start, a registration asked for again) the card comes as inserted: the interface may have
// shown nothing of it (it went in while the service was away, or came in a reader plugged in with
// it).
enum class CardAtRegistration { Quiet, Inserted };

// The way from the callbacks to one GAPI; closed (null) once that GAPI is being destroyed.
class CallbackGate {
public:
    explicit CallbackGate(GAPI* gapi) : m_gapi(gapi) {}
    // Runs the work with the GAPI held open; false (nothing run) once the gate is closed. The work
    // must be short: the destructor of GAPI waits for it.
    bool with(const std::function<void(GAPI&)>& work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gapi == nullptr)
            return false;
        work(*m_gapi);
        return true;
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gapi = nullptr;
    }

private:
    std::mutex m_mutex;
    GAPI* m_gapi;
};

struct CallBackData {
    CallBackData(const QString& name, std::shared_ptr<CallbackGate> gapiGate, CardAtRegistration cardFound)
        : readerName(name), gate(std::move(gapiGate)), cardAtRegistration(cardFound) {}
    virtual ~CallBackData() = default;

    const QString readerName;
    const std::shared_ptr<CallbackGate> gate;
    const CardAtRegistration cardAtRegistration;
    // The card identifier last seen in this reader; only the reader's own event thread uses it.
    unsigned long cardId = 0;
    // Whether the callback has reported yet: its first call reports the reader as it was at
    // registration. Only the reader's own event thread uses it.
    bool reported = false;
};

// The process-wide table of registered callbacks and the count of those running.
namespace CallBackRegistry {
// A new reference for the SDK (never 0).
void* add(std::shared_ptr<CallBackData> data);
// After this, a callback with that reference finds nothing.
void remove(void* reference);
std::shared_ptr<CallBackData> find(void* reference);

// The running-callback count, raised and lowered by RunningCallback, and the number of calls that
// have ended since the process started (each reader's first call reports its state at
// registration; a test waits for those before it changes a card).
int running();
long ended();
// The calls whose card event failed as it was handled (a card that left during its first command),
// counted as each one ends its handling; a test sees by it that the failure's path ran.
long failed();
void noteFailed();
// Waits up to the time for the count to reach 0; true when it did.
bool waitUntilNoneRunning(int milliseconds);

class RunningCallback {
public:
    RunningCallback();
    ~RunningCallback();
    RunningCallback(const RunningCallback&) = delete;
    RunningCallback& operator=(const RunningCallback&) = delete;
};
}  // namespace CallBackRegistry

#endif
