#include "driver/sim_reader.h"

#include <algorithm>
#include <sstream>

namespace cardsim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxLogEntries = 20000;
constexpr unsigned kDefaultPinTimeoutSeconds = 30;

const Bytes kTimeout{0x64, 0x00};
const Bytes kCancelled{0x64, 0x01};
const Bytes kMismatch{0x64, 0x02};
const Bytes kBadLength{0x64, 0x03};
const Bytes kBadStructure{0x6B, 0x80};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string hexOrDash(const Bytes& b) { return b.empty() ? "-" : toHex(b); }

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string codeText(std::uint32_t code) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, code >>= 4) out[static_cast<std::size_t>(i)] = digits[code & 0x0F];
  return out;
}

bool startsWith(const Bytes& bytes, const Bytes& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

const char* protocolName(Protocol p) { return p == Protocol::T0 ? "T=0" : "T=1"; }

unsigned parseUnsigned(const std::string& text, const char* what) {
  std::size_t pos = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &pos);
  } catch (const std::exception&) {
    pos = 0;
  }
  if (pos == 0 || pos != text.size() || value > 600000) throw std::invalid_argument(std::string("bad ") + what);
  return static_cast<unsigned>(value);
}

}  // namespace

SimReader::SimReader(ReaderConfig config) : config_(std::move(config)), pinpad_(config_.pinpad) {}

SimReader::~SimReader() { shutdown(); }

void SimReader::shutdown() {
  Lock lock(mutex_);
  shutdown_ = true;
  changed_.notify_all();
}

void SimReader::log(std::string entry) {
  if (log_.size() >= kMaxLogEntries) log_.pop_front();
  log_.push_back(std::move(entry));
}

bool SimReader::present() {
  Lock lock(mutex_);
  return card_ != nullptr;
}

std::optional<Bytes> SimReader::powerUp(bool warm) {
  Lock lock(mutex_);
  if (!card_) return std::nullopt;
  card_->reset();
  powered_ = true;
  log(std::string(warm ? "reset " : "power-up ") + toHex(card_->atr()));
  return card_->atr();
}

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
  if (!card_ || !powered_) return std::nullopt;
  return card_->atr();
}

bool SimReader::setProtocol(Protocol protocol) {
  Lock lock(mutex_);
  if (!card_ || !card_->supports(protocol)) return false;
  card_->setProtocol(protocol);
  log(std::string("protocol ") + protocolName(protocol));
  return true;
}

std::optional<Protocol> SimReader::protocol() {
  Lock lock(mutex_);
  if (!card_ || !powered_) return std::nullopt;
  return card_->protocol();
}

void SimReader::waitForEvent(std::chrono::milliseconds timeout) {
  Lock lock(mutex_);
  changed_.wait_for(lock, timeout, [this] { return events_ != eventsSeen_ || waitInterrupted_ || shutdown_; });
  eventsSeen_ = events_;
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
  if (!card_ || !powered_) {
    log("apdu " + hexOrDash(command) + " no-card");
    return Result::NoCard;
  }
  return exchange(lock, command, response);
}

SimReader::Result SimReader::exchange(Lock& lock, const Bytes& command, Bytes& response) {
  auto fault = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return startsWith(command, f.match); });
  if (fault != faults_.end()) {
    Fault f = *fault;
    faults_.erase(fault);
    switch (f.action) {
      case Fault::Action::CommError:
        log("apdu " + toHex(command) + " comm-error");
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
        const Card* before = card_.get();
        changed_.wait_for(lock, f.delay, [this] { return shutdown_; });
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
    output = input.size() == 165 && startsWith(input, header) ? Bytes{0x90, 0x00} : kBadStructure;
  } else if (std::optional<FeatureTag> feature = featureOf(kind, code)) {
    const bool modify = *feature == kModifyDirect || *feature == kModifyStart || *feature == kModifyFinish;
    if (!card_ || !powered_) {
      result = Result::NoCard;
    } else if (*feature == kVerifyFinish || *feature == kModifyFinish) {
      if (!started_ || started_->modify != modify) {
        result = Result::CommError;
      } else {
        PinOperation op = std::move(*started_);
        started_.reset();
        result = pinOperation(lock, op, output);
      }
    } else if (std::optional<PinOperation> op = parsePinOperation(modify, input)) {
      if (*feature == kVerifyStart || *feature == kModifyStart) started_ = std::move(op);
      else result = pinOperation(lock, *op, output);
    } else {
      output = kBadStructure;
    }
  } else {
    result = Result::NotSupported;
  }
  std::string outcome;
  switch (result) {
    case Result::Ok: outcome = hexOrDash(output); break;
    case Result::NoCard: outcome = "no-card"; break;
    case Result::CommError: outcome = "comm-error"; break;
    case Result::NotSupported: outcome = "unsupported"; break;
  }
  log("control " + codeText(code) + " " + hexOrDash(input) + " " + outcome);
  return result;
}

SimReader::Result SimReader::pinOperation(Lock& lock, const PinOperation& op, Bytes& output) {
  const auto deadline = Clock::now() + std::chrono::seconds(op.timeoutSeconds ? op.timeoutSeconds : kDefaultPinTimeoutSeconds);
  const std::size_t needed = op.modify ? (op.askCurrent ? 1 : 0) + 1 + (op.askConfirmation ? 1 : 0) : 1;
  std::vector<std::string> entered;
  while (entered.size() < needed) {
    bool cardGone = false;
    std::optional<KeyEntry> key = nextKey(lock, deadline, cardGone);
    if (cardGone) return Result::NoCard;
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
  if (op.askConfirmation && entered[needed - 1] != entered[needed - 2]) {
    output = kMismatch;
    return Result::Ok;
  }
  Bytes apdu = op.apdu;
  bool inserted = true;
  if (op.modify) {
    if (op.askCurrent) inserted &= insertPin(apdu, op.format, op.offsetOld, entered[0]);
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

std::optional<SimReader::KeyEntry> SimReader::nextKey(Lock& lock, Clock::time_point deadline, bool& cardGone) {
  const std::uint64_t events = events_;
  keypadWaiting_ = true;
  changed_.notify_all();
  while (keypad_.empty()) {
    if (shutdown_ || events_ != events || !powered_) {
      cardGone = true;
      break;
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && keypad_.empty()) break;
  }
  keypadWaiting_ = false;
  if (cardGone || keypad_.empty()) return std::nullopt;
  KeyEntry key = keypad_.front();
  keypad_.pop_front();
  return key;
}

void SimReader::insertLocked(std::unique_ptr<Card> card, const std::string& label) {
  card_ = std::move(card);
  cardLabel_ = label;
  powered_ = false;
  ++events_;
  log("insert " + label);
  changed_.notify_all();
}

void SimReader::removeLocked() {
  if (!card_) return;
  if (powered_) card_->powerDown();
  removed_ = std::move(card_);
  powered_ = false;
  started_.reset();
  ++events_;
  log("remove");
  changed_.notify_all();
}

std::string SimReader::handleRequest(const std::string& line) {
  const std::vector<std::string> w = words(line);
  if (w.empty()) return "error empty request\n";
  const std::string& command = w[0];
  try {
    if (command == "insert") {
      // The path is the rest of the line, so that it may hold blanks.
      std::string path = line.substr(line.find("insert") + 6);
      path.erase(0, path.find_first_not_of(" \t"));
      if (path.empty()) return "error insert needs the path of a card image\n";
      // Loading may take a moment; the reader stays usable meanwhile.
      auto card = std::make_unique<Card>(CardImage::load(path));
      std::string label = card->image().label.empty() ? path : card->image().label;
      Lock lock(mutex_);
      if (card_) return "error a card is in the reader; remove it first\n";
      insertLocked(std::move(card), label);
      return "ok\n";
    }
    Lock lock(mutex_);
    if (shutdown_) return "error the reader is closing\n";
    if (command == "status" && w.size() == 1) return doStatus();
    if (command == "reinsert" && w.size() == 1) {
      if (card_) return "error a card is in the reader; remove it first\n";
      if (!removed_) return "error no card was removed from this reader\n";
      insertLocked(std::move(removed_), cardLabel_);
      return "ok\n";
    }
    if (command == "remove" && w.size() == 1) {
      if (!card_) return "error no card in the reader\n";
      removeLocked();
      return "ok\n";
    }
    if (command == "keypad") return doKeypad(w);
    if (command == "pinpad" && w.size() == 2) {
      pinpad_ = parsePinpadKind(w[1]);
      started_.reset();
      return "ok\n";
    }
    if (command == "fault") return doFault(w);
    if (command == "option" && w.size() == 3) {
      if (!card_) return "error no card in the reader\n";
      card_->setOption(w[1], w[2]);
      return "ok\n";
    }
    if (command == "log" && w.size() == 1) {
      std::string out;
      for (const std::string& entry : log_) out += entry + "\n";
      return out + "ok " + std::to_string(log_.size()) + "\n";
    }
    if (command == "log" && w.size() == 2 && w[1] == "clear") {
      log_.clear();
      return "ok\n";
    }
    if (command == "wait-keypad") return doWaitKeypad(lock, w);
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
  if (w.size() < 2) return "error keypad needs entries: digits, cancel or timeout\n";
  std::vector<KeyEntry> entries;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "cancel") {
      entries.push_back({KeyEntry::Kind::Cancel, {}});
    } else if (w[i] == "timeout") {
      entries.push_back({KeyEntry::Kind::Timeout, {}});
    } else if (w[i].size() <= 32 && std::all_of(w[i].begin(), w[i].end(), [](char c) { return c >= '0' && c <= '9'; })) {
      entries.push_back({KeyEntry::Kind::Digits, w[i]});
    } else {
      return "error a keypad entry is up to 32 digits, cancel or timeout\n";
    }
  }
  keypad_.insert(keypad_.end(), entries.begin(), entries.end());
  changed_.notify_all();
  return "ok\n";
}

std::string SimReader::doFault(const std::vector<std::string>& w) {
  if (w.size() == 2 && w[1] == "clear") {
    faults_.clear();
    return "ok\n";
  }
  if (w.size() < 3) return "error fault needs a match and an action\n";
  Fault f;
  if (w[1] != "*") f.match = fromHex(w[1]);
  const std::string& action = w[2];
  if (action == "comm-error" && w.size() == 3) {
    f.action = Fault::Action::CommError;
  } else if (action == "remove" && w.size() == 3) {
    f.action = Fault::Action::Remove;
  } else if (action == "answer" && w.size() == 4) {
    f.action = Fault::Action::Answer;
    f.answer = fromHex(w[3]);
    if (f.answer.size() < 2 || f.answer.size() > 258) return "error an answer has 2 to 258 bytes\n";
  } else if (action == "delay" && w.size() == 4) {
    f.action = Fault::Action::Delay;
    f.delay = std::chrono::milliseconds(parseUnsigned(w[3], "delay"));
  } else {
    return "error fault actions: comm-error, remove, answer <hex>, delay <ms>\n";
  }
  faults_.push_back(std::move(f));
  return "ok\n";
}

std::string SimReader::doWaitKeypad(Lock& lock, const std::vector<std::string>& w) {
  if (w.size() != 2) return "error wait-keypad needs a time in milliseconds\n";
  const auto timeout = std::chrono::milliseconds(parseUnsigned(w[1], "time"));
  const bool waiting = changed_.wait_for(lock, timeout, [this] { return keypadWaiting_ || shutdown_; });
  return waiting && !shutdown_ ? "ok waiting\n" : "ok idle\n";
}

}  // namespace cardsim
