/*
 * Carries line-based requests to a reader over a Unix stream socket and turns the answers into
 * return values or exceptions. The socket is opened by the first request and reused by later ones;
 * when sending or receiving fails it is closed and marked gone, so the next request connects
 * afresh. The named operations build a line and pass it to request(), which blocks until the
 * closing ok or error line arrives. Bytes read past one line stay in a buffer that successive
 * requests share, so one object must not be used from two threads at once.
 */
#include "control/control_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cardsim {

ControlClient::ControlClient(std::string socketPath) : socketPath_(std::move(socketPath)) {}

ControlClient::~ControlClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

ControlClient::ControlClient(ControlClient&& other) noexcept
    : socketPath_(std::move(other.socketPath_)), fd_(other.fd_), buffer_(std::move(other.buffer_)) {
    // The source must forget the descriptor, or its destructor would close the one now owned here.
    other.fd_ = -1;
}

ControlClient& ControlClient::operator=(ControlClient&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        socketPath_ = std::move(other.socketPath_);
        fd_ = other.fd_;
        buffer_ = std::move(other.buffer_);
        other.fd_ = -1;
    }
    return *this;
}

void ControlClient::connectIfNeeded() {
    if (fd_ >= 0)
        return;
    sockaddr_un addr{};
    // The >= keeps room for the terminating zero that the copy below includes.
    if (socketPath_.size() >= sizeof(addr.sun_path))
        throw ControlError("control socket path too long: " + socketPath_);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw ControlError(std::string("socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int e = errno;
        ::close(fd);
        throw ControlError("cannot reach reader control socket " + socketPath_ + ": " + std::strerror(e));
    }
    fd_ = fd;
    // Leftovers of a lost connection must not be read as answers on the new one.
    buffer_.clear();
}

std::vector<std::string> ControlClient::request(const std::string& line, std::string* status) {
    // A line break inside would reach the reader as two requests, and the second answer would be
    // taken for that of the next request.
    if (line.find('\n') != std::string::npos)
        throw ControlError("a request is one line");
    connectIfNeeded();
    const std::string out = line + "\n";
    std::size_t sent = 0;
    while (sent < out.size()) {
        ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            throw ControlError("lost the reader control socket " + socketPath_);
        }
        sent += static_cast<std::size_t>(n);
    }
    std::vector<std::string> lines;
    for (;;) {
        // Looks in the buffer before receiving, since one recv may bring several lines or part of
        // one. "a\nok wai" followed by "ting\n" yields the data line "a" and the status "waiting".
        std::size_t newline = buffer_.find('\n');
        if (newline == std::string::npos) {
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                throw ControlError("the reader closed its control socket " + socketPath_);
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        std::string answer = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (answer == "ok" || answer.rfind("ok ", 0) == 0) {
            if (status)
                *status = answer.size() > 3 ? answer.substr(3) : std::string();
            return lines;
        }
        // The message follows the word: "error no card" throws "no card". The connection stays
        // open for the next request.
        if (answer.rfind("error", 0) == 0)
            throw ControlError(answer.size() > 6 ? answer.substr(6) : answer);
        lines.push_back(answer);
    }
}

void ControlClient::insert(const std::string& imagePath) {
    request("insert " + std::filesystem::absolute(imagePath).string());
}

void ControlClient::reinsert() { request("reinsert"); }

void ControlClient::remove() { request("remove"); }

void ControlClient::keypad(const std::vector<std::string>& entries) {
    std::string line = "keypad";
    for (const std::string& e : entries)
        line += " " + e;
    request(line);
}

void ControlClient::fault(const std::string& match, const std::string& action) {
    request("fault " + match + " " + action);
}

void ControlClient::option(const std::string& name, const std::string& value) {
    request("option " + name + " " + value);
}

std::vector<std::string> ControlClient::log() { return request("log"); }

void ControlClient::clearLog() { request("log clear"); }

// Any other ok text gives false, while an error answer throws.
bool ControlClient::waitKeypad(std::chrono::milliseconds timeout) {
    std::string status;
    request("wait-keypad " + std::to_string(timeout.count()), &status);
    return status == "waiting";
}

bool ControlClient::waitHeld(std::chrono::milliseconds timeout) {
    std::string status;
    request("wait-held " + std::to_string(timeout.count()), &status);
    return status == "held";
}

void ControlClient::release() { request("release"); }

}  // namespace cardsim
