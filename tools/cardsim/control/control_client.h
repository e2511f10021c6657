#pragma once
// Client side of a simulated reader's control socket, for tests and the cardsim-ctl tool.
//
// Protocol (one connection may carry many requests): the client sends one line per request,
// words separated by blanks; the reader answers with zero or more data lines and then one line
// that starts with "ok" or "error" (followed by a message). See tools/cardsim/README.md.
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace cardsim {

struct ControlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ControlClient {
public:
    explicit ControlClient(std::string socketPath);
    ~ControlClient();
    ControlClient(ControlClient&& other) noexcept;
    ControlClient& operator=(ControlClient&& other) noexcept;
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // Sends one request line and returns its data lines; the text after "ok" goes to `status`
    // when given. Throws ControlError on "error" or a broken connection.
    std::vector<std::string> request(const std::string& line, std::string* status = nullptr);

    void insert(const std::string& imagePath);  // made absolute here
    void reinsert();                            // the card last removed, with its state
    void remove();
    // Keypad entries for the next PIN-pad operations: digit strings, "cancel", "timeout".
    void keypad(const std::vector<std::string>& entries);
    // One-shot fault on the next command whose bytes start with `match` (hex, or "*" for any):
    // "comm-error", "lose-answer", "answer <hex>", "delay <ms>", "hold", "remove"; "skip <n> <action>" lets n
    // matching commands pass first. A held command waits until release() (or until its card leaves).
    void fault(const std::string& match, const std::string& action);
    void option(const std::string& name, const std::string& value);
    std::vector<std::string> log();
    void clearLog();
    // True when a PIN-pad operation is waiting for keypad entries within the time.
    bool waitKeypad(std::chrono::milliseconds timeout);
    // True when a command is held by a "hold" fault within the time.
    bool waitHeld(std::chrono::milliseconds timeout);
    // Lets the held command go on to the card.
    void release();

private:
    void connectIfNeeded();
    std::string socketPath_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace cardsim
