/*
 * Simulates one reader with its card slot, keypad and scripted faults, and logs what happens. One
 * mutex guards the state, and one condition variable announces every kind of change, so each wait
 * tests its own condition. APDUs from transmit and from a finished PIN entry both go through
 * exchange, where a fault may replace or delay the card's answer. Card changes raise an event
 * counter that wakes pcscd's polling thread; further counters follow how far that thread has got.
 * Waits release the mutex, so the card can change during a call.
 */
#include "driver/sim_reader.h"

#include <algorithm>

namespace cardsim {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the memory of a long run; log() drops the oldest entry once this many are kept.
constexpr std::size_t kMaxLogEntries = 20000;
constexpr unsigned kDefaultPinTimeoutSeconds = 30;

// Status words that the reader gives by itself, without sending an APDU to the card. They travel
// as normal output with Result::Ok, since the control call as such succeeded.
const Bytes kTimeout{0x64, 0x00};
const Bytes kCancelled{0x64, 0x01};
const Bytes kMismatch{0x64, 0x02};
const Bytes kBadLength{0x64, 0x03};
const Bytes kBadStructure{0x6B, 0x80};

std::string hexOrDash(const Bytes& b) { return b.empty() ? "-" : toHex(b); }

// Fills eight digits from the right, so leading zeros stay: 0x2A becomes "0000002A".
std::string codeText(std::uint32_t code) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, code >>= 4)
        out[static_cast<std::size_t>(i)] = digits[code & 0x0F];
    return out;
}

// An empty prefix matches every command, so a fault with an empty match applies to whichever comes
// next.
bool startsWith(const Bytes& bytes, const Bytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

const char* protocolName(Protocol p) { return p == Protocol::T0 ? "T=0" : "T=1"; }

}  // namespace

SimReader::SimReader(ReaderConfig config) : config_(std::move(config)), pinpad_(config_.pinpad) {
    // In the reader before pcscd first looks: no insertion event, pcscd finds it there.
    if (!config_.cardImage.empty()) {
        card_ = std::make_unique<Card>(CardImage::load(config_.cardImage));
        cardLabel_ = card_->image().label.empty() ? config_.cardImage : card_->image().label;
        log("insert " + cardLabel_);
    }
}

SimReader::~SimReader() { shutdown(); }

// Wakes every wait for good, as the flag is not cleared again here. Calling it twice does no harm,
// which the destructor relies on after IFDHCloseChannel.
void SimReader::shutdown() {
    Lock lock(mutex_);
    shutdown_ = true;
    changed_.notify_all();
}

// Takes no lock itself: callers hold the mutex, except the constructor, where no other thread
// knows the object yet.
void SimReader::log(std::string entry) {
    if (log_.size() >= kMaxLogEntries)
        log_.pop_front();
    log_.push_back(std::move(entry));
}

bool SimReader::present() {
    Lock lock(mutex_);
    return card_ != nullptr;
}

bool SimReader::poll() {
    Lock lock(mutex_);
    // Only a look by the thread that waits for events counts. A presence query from another thread
    // does not show that the event thread has noticed the change.
    if (std::this_thread::get_id() == eventThread_)
        eventsPolled_ = events_;
    return card_ != nullptr;
}

bool SimReader::waitUntilPcscdSaw(Lock& lock) {
    // Generous: a loaded machine may keep pcscd's event thread from running for a while; a
    // healthy pcscd polls within milliseconds of the wake-up.
    constexpr auto kLimit = std::chrono::seconds(120);
    // True only when pcscd has caught up; the time limit and a shutdown both give false. The wait
    // releases `lock`, so the caller must check the card again afterwards.
    return changed_.wait_for(lock, kLimit, [this] { return eventsHandled_ == events_ || shutdown_; }) && !shutdown_;
}

// Cold and warm starts do the same to the card and differ only in the log. Setting powered_ is
// what lets atr(), protocol() and transmit() work.
std::optional<Bytes> SimReader::powerUp(bool warm) {
    Lock lock(mutex_);
    if (!card_)
        return std::nullopt;
    card_->reset();
    powered_ = true;
    log(std::string(warm ? "reset " : "power-up ") + toHex(card_->atr()));
    return card_->atr();
}

// Also forgets a PIN operation that was started but not finished, so it cannot run after the next
// power-up.
void SimReader::powerDown() {
    Lock lock(mutex_);
    if (card_ && powered_) {
        card_->powerDown();
        log("power-down");
    }
    powered_ = false;
    started_.reset();
}

std::optional<Bytes> SimReader::atr() {
    Lock lock(mutex_);
    if (!card_ || !powered_)
        return std::nullopt;
    return card_->atr();
}

bool SimReader::setProtocol(Protocol protocol) {
    Lock lock(mutex_);
    if (!card_ || !card_->supports(protocol))
        return false;
    card_->setProtocol(protocol);
    log(std::string("protocol ") + protocolName(protocol));
    return true;
}

std::optional<Protocol> SimReader::protocol() {
    Lock lock(mutex_);
    if (!card_ || !powered_)
        return std::nullopt;
    return card_->protocol();
}

// One event passes through four counters. An insertion raises events_ to 1; this wait returns with
// eventsSeen_ 1; poll() on the same thread sets eventsPolled_ to 1; the next call here sets
// eventsHandled_ to 1. Coming back to wait is the proof that pcscd has dealt with what it polled.
void SimReader::waitForEvent(std::chrono::milliseconds timeout) {
    Lock lock(mutex_);
    eventThread_ = std::this_thread::get_id();
    if (eventsHandled_ != eventsPolled_) {
        eventsHandled_ = eventsPolled_;
        changed_.notify_all();
    }
    // Compares counters, so an event between two waits is not lost: the next wait returns at once.
    changed_.wait_for(lock, timeout, [this] { return events_ != eventsSeen_ || waitInterrupted_ || shutdown_; });
    eventsSeen_ = events_;
    // An interruption ends one wait only; one that came before the wait was kept for it by the
    // flag.
    waitInterrupted_ = false;
}

void SimReader::interruptWait() {
    Lock lock(mutex_);
    waitInterrupted_ = true;
    changed_.notify_all();
}

SimReader::Result SimReader::transmit(const Bytes& command, Bytes& response) {
    Lock lock(mutex_);
    response.clear();
    // A card without power counts as absent. The return comes before exchange, so no scripted
    // fault is used up.
    if (!card_ || !powered_) {
        log("apdu " + hexOrDash(command) + " no-card");
        return Result::NoCard;
    }
    return exchange(lock, command, response);
}

// Needs the mutex held and a powered card. The first fault whose prefix matches decides; without
// one the card answers as usual.
SimReader::Result SimReader::exchange(Lock& lock, const Bytes& command, Bytes& response) {
    auto fault =
        std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return startsWith(command, f.match); });
    // A fault with skip 2 lets two matching commands through and strikes the third. A skipped
    // command goes straight to the card, and later faults are not tried for it.
    if (fault != faults_.end() && fault->skip > 0) {
        --fault->skip;
        fault = faults_.end();
    }
    if (fault != faults_.end()) {
        // Copied and erased before it acts: a fault strikes once, and the list may change while
        // the waits below release the mutex.
        Fault f = *fault;
        faults_.erase(fault);
        switch (f.action) {
        // The card never sees this command, so its state does not change.
        case Fault::Action::CommError:
            log("apdu " + toHex(command) + " comm-error");
            return Result::CommError;
        case Fault::Action::LoseAnswer:
            // The card carries the command out; its answer never reaches the reader.
            log("apdu " + toHex(command) + " " + toHex(card_->transmit(command)) + " lost");
            return Result::CommError;
        case Fault::Action::Answer:
            response = f.answer;
            log("apdu " + toHex(command) + " " + toHex(response) + " scripted");
            return Result::Ok;
        case Fault::Action::Remove:
            log("apdu " + toHex(command) + " no-card");
            removeLocked();
            return Result::NoCard;
        case Fault::Action::Delay: {
            // Remembered for comparison only, never dereferenced: after the wait the slot may be
            // empty, hold another card or have lost power.
            const Card* before = card_.get();
            changed_.wait_for(lock, f.delay, [this] { return shutdown_; });
            if (card_.get() != before || !powered_) {
                log("apdu " + toHex(command) + " no-card");
                return Result::NoCard;
            }
            break;
        }
        case Fault::Action::Hold: {
            // The command waits, as on a card that takes its time, until the test releases it: the
            // test acts while the program waits for the card, whatever the machine's load.
            const Card* before = card_.get();
            held_ = true;
            // Clears an old release, so only one given after held_ is announced lets this command
            // go on.
            released_ = false;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_ || shutdown_ || card_.get() != before; });
            held_ = false;
            released_ = false;
            changed_.notify_all();
            // A power-down does not end the hold, but it is noticed here. After a shutdown with
            // the same powered card, the command still goes through.
            if (card_.get() != before || !powered_) {
                log("apdu " + toHex(command) + " no-card");
                return Result::NoCard;
            }
            break;
        }
        }
    }
    response = card_->transmit(command);
    log("apdu " + toHex(command) + " " + toHex(response));
    return Result::Ok;
}

// The feature request and the display texts work without a card, while PIN features need a powered
// one. Malformed structures are answered with a status word, not with an error result.
SimReader::Result SimReader::control(std::uint32_t code, const Bytes& input, Bytes& output) {
    Lock lock(mutex_);
    output.clear();
    Result result = Result::Ok;
    const PinpadKind kind = pinpad_;
    if (code == kFeatureRequest) {
        output = featureList(kind);
    } else if (kind == PinpadKind::GemPc && code == kGemPcTexts) {
        // Ten 16-character display texts after a five-byte header.
        const Bytes header{0xB2, 0xA0, 0x00, 0x4D, 0x4C};
        // 165 is the five-byte header plus 10 x 16 characters.
        output = input.size() == 165 && startsWith(input, header) ? Bytes{0x90, 0x00} : kBadStructure;
    } else if (std::optional<FeatureTag> feature = featureOf(kind, code)) {
        const bool modify = *feature == kModifyDirect || *feature == kModifyStart || *feature == kModifyFinish;
        if (!card_ || !powered_) {
            result = Result::NoCard;
        } else if (*feature == kVerifyFinish || *feature == kModifyFinish) {
            // A finish needs a start of the same sort; after a mismatch the started operation
            // stays pending. The input of a finish is not read.
            if (!started_ || started_->modify != modify) {
                result = Result::CommError;
            } else {
                // Moved into a local first: pinOperation waits without the mutex, and a power-down
                // or removal in that time resets started_.
                PinOperation op = std::move(*started_);
                started_.reset();
                result = pinOperation(lock, op, output);
            }
        } else if (std::optional<PinOperation> op = parsePinOperation(modify, input)) {
            // A start only stores the checked structure and answers with empty output; keys are
            // asked for at the finish.
            if (*feature == kVerifyStart || *feature == kModifyStart)
                started_ = std::move(op);
            else
                result = pinOperation(lock, *op, output);
        } else {
            output = kBadStructure;
        }
    } else {
        result = Result::NotSupported;
    }
    std::string outcome;
    switch (result) {
    case Result::Ok:
        outcome = hexOrDash(output);
        break;
    case Result::NoCard:
        outcome = "no-card";
        break;
    case Result::CommError:
        outcome = "comm-error";
        break;
    case Result::NotSupported:
        outcome = "unsupported";
        break;
    }
    // Written last, so the APDU that a PIN entry sent comes before its control entry in the log.
    log("control " + codeText(code) + " " + hexOrDash(input) + " " + outcome);
    return result;
}

// Collects the entries, checks them, puts them into a copy of the APDU and sends it. Timeout,
// cancel, wrong length and mismatch each end the operation at once, without a second try.
SimReader::Result SimReader::pinOperation(Lock& lock, const PinOperation& op, Bytes& output) {
    // One deadline covers all entries together; it does not start again with each PIN.
    const auto deadline =
        Clock::now() + std::chrono::seconds(op.timeoutSeconds ? op.timeoutSeconds : kDefaultPinTimeoutSeconds);
    // Entries come in the order current, new, confirmation. A change with both options needs 1 + 1
    // + 1 = 3, a verification 1.
    const std::size_t needed = op.modify ? (op.askCurrent ? 1 : 0) + 1 + (op.askConfirmation ? 1 : 0) : 1;
    std::vector<std::string> entered;
    while (entered.size() < needed) {
        bool cardGone = false;
        std::optional<KeyEntry> key = nextKey(lock, deadline, cardGone);
        if (cardGone)
            return Result::NoCard;
        if (!key || key->kind == KeyEntry::Kind::Timeout) {
            output = kTimeout;
            return Result::Ok;
        }
        if (key->kind == KeyEntry::Kind::Cancel) {
            output = kCancelled;
            return Result::Ok;
        }
        if (key->digits.size() < op.format.minDigits || key->digits.size() > op.format.maxDigits) {
            output = kBadLength;
            return Result::Ok;
        }
        entered.push_back(key->digits);
    }
    // Compares the last two entries, the new PIN and its repetition. There are at least two,
    // because parsePinOperation sets askConfirmation only for a modify.
    if (op.askConfirmation && entered[needed - 1] != entered[needed - 2]) {
        output = kMismatch;
        return Result::Ok;
    }
    Bytes apdu = op.apdu;
    bool inserted = true;
    if (op.modify) {
        if (op.askCurrent)
            inserted &= insertPin(apdu, op.format, op.offsetOld, entered[0]);
        inserted &= insertPin(apdu, op.format, op.offsetNew, entered[op.askCurrent ? 1 : 0]);
    } else {
        inserted = insertPin(apdu, op.format, 0, entered[0]);
    }
    if (!inserted) {
        output = kBadStructure;
        return Result::Ok;
    }
    return exchange(lock, apdu, output);
}

// Takes the next keypad entry, including one queued before the wait. An empty result means the
// deadline passed, unless cardGone was set.
std::optional<SimReader::KeyEntry> SimReader::nextKey(Lock& lock, Clock::time_point deadline, bool& cardGone) {
    const std::uint64_t events = events_;
    keypadWaiting_ = true;
    changed_.notify_all();
    while (keypad_.empty()) {
        // Compares the event count and not the card pointer, so a card taken out and put back also
        // ends the wait.
        if (shutdown_ || events_ != events || !powered_) {
            cardGone = true;
            break;
        }
        // The deadline is absolute, so wake-ups for other changes do not extend it. The queue is
        // looked at again on timeout, so an entry that arrives just then still counts.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && keypad_.empty())
            break;
    }
    keypadWaiting_ = false;
    if (cardGone || keypad_.empty())
        return std::nullopt;
    KeyEntry key = keypad_.front();
    keypad_.pop_front();
    return key;
}

// The caller holds the mutex. The new card starts without power, so commands get no-card until
// pcscd has powered it up.
void SimReader::insertLocked(std::unique_ptr<Card> card, const std::string& label) {
    card_ = std::move(card);
    cardLabel_ = label;
    powered_ = false;
    ++events_;
    log("insert " + label);
    changed_.notify_all();
}

void SimReader::removeLocked() {
    // An empty slot gives no event, as pcscd would have nothing to notice.
    if (!card_)
        return;
    if (powered_)
        card_->powerDown();
    // The card object is kept, not destroyed. It must be powered down before the move, which
    // leaves card_ null.
    removed_ = std::move(card_);
    powered_ = false;
    started_.reset();
    ++events_;
    log("remove");
    changed_.notify_all();
}

}  // namespace cardsim
