// The control side of a simulated reader: one request line in, the answer lines out.
#include <algorithm>
#include <sstream>

#include "driver/sim_reader.h"

namespace cardsim {

namespace {

// Splits at runs of blanks, so leading, trailing or doubled blanks give no empty words. A blank
// line gives an empty vector, which handleRequest must reject before it reads w[0].
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Answers are framed by lines and the last one carries the verdict, so a line break inside an
// exception message would look like an extra answer line; it becomes a blank.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Throws std::invalid_argument, which handleRequest turns into an error line. pos is the number of
// characters stoul consumed: "12x" stops at 2 of 3 and is refused. The limit of 600000 (ten
// minutes, for a time in milliseconds) keeps the cast lossless and also catches "-1", which stoul
// wraps to a huge value.
unsigned parseUnsigned(const std::string& text, const char* what) {
    std::size_t pos = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &pos);
    } catch (const std::exception&) {
        pos = 0;
    }
    if (pos == 0 || pos != text.size() || value > 600000)
        throw std::invalid_argument(std::string("bad ") + what);
    return static_cast<unsigned>(value);
}

const char* protocolName(Protocol p) { return p == Protocol::T0 ? "T=0" : "T=1"; }

const char* const kNotPolled = "error pcscd's event thread has not polled the reader since the card changed\n";

}  // namespace

// Dispatches on the first word. Apart from insert, which loads its card before locking, a request
// runs with mutex_ held from here on; the helpers that wait get the lock itself so that they can
// release it. Bad numbers, bad hexadecimal and failed card loading arrive as exceptions and leave
// as one "error" line.
std::string SimReader::handleRequest(const std::string& line) {
    const std::vector<std::string> w = words(line);
    if (w.empty())
        return "error empty request\n";
    const std::string& command = w[0];
    try {
        if (command == "insert") {
            // The path is the rest of the line, so that it may hold blanks.
            std::string path = line.substr(line.find("insert") + 6);
            // With nothing but blanks left, find_first_not_of returns npos and erase clears the
            // whole string, so the empty test below catches it.
            path.erase(0, path.find_first_not_of(" \t"));
            if (path.empty())
                return "error insert needs the path of a card image\n";
            // Loading may take a moment; the reader stays usable meanwhile.
            auto card = std::make_unique<Card>(CardImage::load(path));
            std::string label = card->image().label.empty() ? path : card->image().label;
            Lock lock(mutex_);
            // This wait can release the mutex and let another thread change the slot, so card_
            // must be tested after it, not before.
            if (!waitUntilPcscdSaw(lock))
                return kNotPolled;
            if (card_)
                return "error a card is in the reader; remove it first\n";
            insertLocked(std::move(card), label);
            // Unlike the same error above, this one comes after the card went in, and the
            // insertion is not rolled back: the caller must not assume an empty reader.
            return waitUntilPcscdSaw(lock) ? "ok\n" : kNotPolled;
        }
        Lock lock(mutex_);
        if (shutdown_)
            return "error the reader is closing\n";
        if (command == "status" && w.size() == 1)
            return doStatus();
        // A card change returns once pcscd has seen it (and the one before it).
        if (command == "reinsert" && w.size() == 1) {
            if (!waitUntilPcscdSaw(lock))
                return kNotPolled;
            if (card_)
                return "error a card is in the reader; remove it first\n";
            if (!removed_)
                return "error no card was removed from this reader\n";
            // The same Card object goes back in, not a fresh one loaded from the image, so the
            // state it holds carries over. The move leaves removed_ null.
            insertLocked(std::move(removed_), cardLabel_);
            return waitUntilPcscdSaw(lock) ? "ok\n" : kNotPolled;
        }
        if (command == "reset" && w.size() == 1) {
            // Needs no card and does not wait for an earlier change first. The order matters:
            // removed_ is dropped after removeLocked, since the card just taken out would
            // otherwise stay available to "reinsert".
            removeLocked();
            removed_.reset();
            keypad_.clear();
            faults_.clear();
            // Emptying faults_ does not free a command that is already held, so it is let go here
            // in the same way as by "release".
            if (held_) {
                released_ = true;
                changed_.notify_all();
            }
            pinpad_ = config_.pinpad;
            log_.clear();
            return waitUntilPcscdSaw(lock) ? "ok\n" : kNotPolled;
        }
        if (command == "remove" && w.size() == 1) {
            if (!waitUntilPcscdSaw(lock))
                return kNotPolled;
            if (!card_)
                return "error no card in the reader\n";
            removeLocked();
            return waitUntilPcscdSaw(lock) ? "ok\n" : kNotPolled;
        }
        if (command == "keypad")
            return doKeypad(w);
        if (command == "pinpad" && w.size() == 2) {
            pinpad_ = parsePinpadKind(w[1]);
            // A PIN operation begun under the former kind is abandoned, so that a later FINISH
            // does not complete it under the new one.
            started_.reset();
            return "ok\n";
        }
        if (command == "fault")
            return doFault(w);
        if (command == "option" && w.size() == 3) {
            if (!card_)
                return "error no card in the reader\n";
            // An unknown name or bad value throws, and the handler below reports it as the error
            // answer.
            card_->setOption(w[1], w[2]);
            return "ok\n";
        }
        if (command == "log" && w.size() == 1) {
            std::string out;
            for (const std::string& entry : log_)
                out += entry + "\n";
            // The count lets the caller check that it got everything: two one-line entries give
            // three lines, the last being "ok 2".
            return out + "ok " + std::to_string(log_.size()) + "\n";
        }
        if (command == "log" && w.size() == 2 && w[1] == "clear") {
            log_.clear();
            return "ok\n";
        }
        if (command == "wait-keypad")
            return doWaitKeypad(lock, w);
        if (command == "release" && w.size() == 1) {
            if (!held_)
                return "error no command is held\n";
            released_ = true;
            // Waiters with different conditions share changed_, so all are woken; notify_one might
            // pick one whose condition is still false.
            changed_.notify_all();
            return "ok\n";
        }
        if (command == "wait-held")
            return doWaitHeld(lock, w);
        return "error unknown request '" + oneLine(line) + "'\n";
    } catch (const std::exception& e) {
        return "error " + oneLine(e.what()) + "\n";
    }
}

std::string SimReader::doStatus() {
    std::string out = "ok card=";
    out += card_ ? "present" : "absent";
    out += " powered=";
    out += powered_ ? "yes" : "no";
    out += " protocol=";
    // The test of card_ comes first so that an empty reader never dereferences the null pointer;
    // an unpowered card also shows "none".
    out += card_ && powered_ ? protocolName(card_->protocol()) : "none";
    out += " pinpad=";
    out += pinpadKindName(pinpad_);
    out += " keypad=" + std::to_string(keypad_.size()) + " faults=" + std::to_string(faults_.size()) + "\n";
    return out;
}

std::string SimReader::doKeypad(const std::vector<std::string>& w) {
    if (w.size() == 2 && w[1] == "clear") {
        keypad_.clear();
        return "ok\n";
    }
    if (w.size() < 2)
        return "error keypad needs entries: digits, cancel or timeout\n";
    // Entries are gathered here and queued only once all of them are valid: "keypad 1234 oops"
    // leaves keypad_ unchanged.
    std::vector<KeyEntry> entries;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "cancel") {
            entries.push_back({KeyEntry::Kind::Cancel, {}});
        } else if (w[i] == "timeout") {
            entries.push_back({KeyEntry::Kind::Timeout, {}});
        } else if (w[i].size() <= 32 &&
                   std::all_of(w[i].begin(), w[i].end(), [](char c) { return c >= '0' && c <= '9'; })) {
            entries.push_back({KeyEntry::Kind::Digits, w[i]});
        } else {
            return "error a keypad entry is up to 32 digits, cancel or timeout\n";
        }
    }
    keypad_.insert(keypad_.end(), entries.begin(), entries.end());
    changed_.notify_all();
    return "ok\n";
}

// Consumes the words from the front of a copy, so that after the match and an optional skip count
// a[0] is the action and the size tells whether its argument is there.
std::string SimReader::doFault(const std::vector<std::string>& w) {
    if (w.size() == 2 && w[1] == "clear") {
        faults_.clear();
        return "ok\n";
    }
    // fault MATCH [skip N] ACTION [ARGUMENT]
    std::vector<std::string> a(w.begin() + 1, w.end());
    if (a.size() < 2)
        return "error fault needs a match and an action\n";
    // Fault::action has no default value; each branch that reaches push_back must set it.
    Fault f;
    if (a[0] != "*")
        f.match = fromHex(a[0]);
    a.erase(a.begin());
    // Three words are required so that an action remains after the erase: "skip 2 hold" leaves
    // "hold". A bare "skip 2" is taken as an action and gets the usage error.
    if (a.size() >= 3 && a[0] == "skip") {
        f.skip = parseUnsigned(a[1], "skip count");
        a.erase(a.begin(), a.begin() + 2);
    }
    const std::string& action = a[0];
    if (action == "comm-error" && a.size() == 1) {
        f.action = Fault::Action::CommError;
    } else if (action == "lose-answer" && a.size() == 1) {
        f.action = Fault::Action::LoseAnswer;
    } else if (action == "remove" && a.size() == 1) {
        f.action = Fault::Action::Remove;
    } else if (action == "answer" && a.size() == 2) {
        f.action = Fault::Action::Answer;
        f.answer = fromHex(a[1]);
        // Two bytes are a status word alone; 258 are 256 data bytes, the most a short APDU
        // returns, plus the status word.
        if (f.answer.size() < 2 || f.answer.size() > 258)
            return "error an answer has 2 to 258 bytes\n";
    } else if (action == "delay" && a.size() == 2) {
        f.action = Fault::Action::Delay;
        f.delay = std::chrono::milliseconds(parseUnsigned(a[1], "delay"));
    } else if (action == "hold" && a.size() == 1) {
        f.action = Fault::Action::Hold;
    } else {
        return "error fault MATCH [skip N] comm-error | lose-answer | remove | answer HEX | delay MS | hold\n";
    }
    faults_.push_back(std::move(f));
    return "ok\n";
}

std::string SimReader::doWaitKeypad(Lock& lock, const std::vector<std::string>& w) {
    if (w.size() != 2)
        return "error wait-keypad needs a time in milliseconds\n";
    const auto timeout = std::chrono::milliseconds(parseUnsigned(w[1], "time"));
    // The condition is tested before sleeping, so a keypad that is already waiting answers at
    // once. The mutex is free during the wait, which lets a PIN operation start. Time-out and
    // shutdown both answer "ok idle", not an error.
    const bool waiting = changed_.wait_for(lock, timeout, [this] { return keypadWaiting_ || shutdown_; });
    return waiting && !shutdown_ ? "ok waiting\n" : "ok idle\n";
}

std::string SimReader::doWaitHeld(Lock& lock, const std::vector<std::string>& w) {
    if (w.size() != 2)
        return "error wait-held needs a time in milliseconds\n";
    const auto timeout = std::chrono::milliseconds(parseUnsigned(w[1], "time"));
    // Works like doWaitKeypad, but for held_: a test can learn here that its command is blocked,
    // act meanwhile, and then send "release".
    const bool held = changed_.wait_for(lock, timeout, [this] { return held_ || shutdown_; });
    return held && !shutdown_ ? "ok held\n" : "ok idle\n";
}

}  // namespace cardsim
