#pragma once
// One simulated reader: the card in it, its PIN pad with a scripted keypad, injected faults and
// the log of everything the reader saw. pcscd calls it from several threads (the reader's event
// thread and the client threads); the control socket calls it from its own. One mutex guards it;
// waits (events, keypad, delays) release it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/pinpad.h"
#include "driver/reader_config.h"
#include "engine/card.h"

namespace cardsim {

class SimReader {
public:
    enum class Result { Ok, NoCard, CommError, NotSupported };

    explicit SimReader(ReaderConfig config);
    ~SimReader();
    SimReader(const SimReader&) = delete;
    SimReader& operator=(const SimReader&) = delete;

    const ReaderConfig& config() const { return config_; }

    // --- pcscd side ---------------------------------------------------------------------------
    bool present();
    // present() as pcscd's presence poll (IFDHICCPresence) asks it: the reader's event thread
    // polls, acts on what it saw, then waits in waitForEvent; that tells when pcscd has taken in a
    // change.
    bool poll();
    // Power-up or warm reset; the ATR, or nullopt without a card.
    std::optional<Bytes> powerUp(bool warm);
    void powerDown();
    std::optional<Bytes> atr();           // while the card is powered
    bool setProtocol(Protocol protocol);  // false when the card does not offer it
    std::optional<Protocol> protocol();
    Result transmit(const Bytes& command, Bytes& response);
    Result control(std::uint32_t code, const Bytes& input, Bytes& output);
    // Blocks until a card is inserted or removed, the time passes, or interruptWait is called (during
    // or before this wait).
    void waitForEvent(std::chrono::milliseconds timeout);
    void interruptWait();
    // Ends every wait so that the reader can be destroyed.
    void shutdown();

    // --- control side: one request line in, the answer lines out (the last one "ok ..." or
    // "error ...") ------------------------------------------------------------------------------
    std::string handleRequest(const std::string& line);

private:
    using Lock = std::unique_lock<std::mutex>;
    struct Fault {
        Bytes match;        // command prefix; empty matches any command
        unsigned skip = 0;  // matching commands to let pass first
        enum class Action { CommError, LoseAnswer, Answer, Delay, Hold, Remove } action;
        Bytes answer;
        std::chrono::milliseconds delay{0};
    };
    struct KeyEntry {
        enum class Kind { Digits, Cancel, Timeout } kind;
        std::string digits;
    };

    Result exchange(Lock& lock, const Bytes& command, Bytes& response);
    Result pinOperation(Lock& lock, const PinOperation& op, Bytes& output);
    // Takes the next keypad entry, waiting for one until the deadline; nullopt on time-out.
    std::optional<KeyEntry> nextKey(Lock& lock, std::chrono::steady_clock::time_point deadline, bool& cardGone);
    void insertLocked(std::unique_ptr<Card> card, const std::string& label);
    void removeLocked();
    // Waits until pcscd's event thread has polled the reader since its last insertion or removal
    // and finished acting on it (a card powered up, clients told). Without it a control request
    // could return before pcscd knew: pcsc-lite marks a reader empty on its own when a command
    // finds no card, and a card put back before its event thread looked again would go unnoticed.
    bool waitUntilPcscdSaw(Lock& lock);
    void log(std::string entry);

    std::string doInsert(Lock& lock, const std::string& path);
    std::string doKeypad(const std::vector<std::string>& words);
    std::string doFault(const std::vector<std::string>& words);
    std::string doWaitKeypad(Lock& lock, const std::vector<std::string>& words);
    std::string doWaitHeld(Lock& lock, const std::vector<std::string>& words);
    std::string doStatus();

    const ReaderConfig config_;
    std::mutex mutex_;
    PinpadKind pinpad_;  // starts as configured; a test may switch it
    std::condition_variable changed_;
    std::unique_ptr<Card> card_;     // the card in the reader
    std::unique_ptr<Card> removed_;  // the card last taken out, for "reinsert"
    std::string cardLabel_;
    bool powered_ = false;
    std::uint64_t events_ = 0;         // counts insertions and removals
    std::uint64_t eventsSeen_ = 0;     // what the event thread was last woken for
    std::thread::id eventThread_;      // the thread that waits in waitForEvent: pcscd's event thread
    std::uint64_t eventsPolled_ = 0;   // events_ at the event thread's last poll
    std::uint64_t eventsHandled_ = 0;  // eventsPolled_ when the event thread went back to waiting
    bool waitInterrupted_ = false;
    bool shutdown_ = false;
    std::deque<Fault> faults_;
    std::deque<KeyEntry> keypad_;
    bool keypadWaiting_ = false;
    // A command held by a "hold" fault until "release" (or until its card leaves).
    bool held_ = false;
    bool released_ = false;
    std::optional<PinOperation> started_;  // between VERIFY/MODIFY_PIN_START and _FINISH
    std::deque<std::string> log_;
};

}  // namespace cardsim
