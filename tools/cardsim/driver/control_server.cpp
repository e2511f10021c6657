/*
 * Serves line requests on a Unix socket: one thread accepts, and each connection gets a thread
 * that passes its lines to the handler and writes back what it returns. The handler can therefore
 * be called from several threads at once, and its text must bring its own line ends. Connection
 * records sit in a list guarded by a mutex; a finished one is joined and closed when a later
 * connection is accepted, or in the destructor.
 */
#include "driver/control_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace cardsim {

namespace {

// Reads errno, so it must directly follow the failed call.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Requests are short; a longer line is a client that speaks some other protocol.
constexpr std::size_t kMaxLine = 64 * 1024;

}  // namespace

ControlServer::ControlServer(std::string path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {
    sockaddr_un addr{};
    if (path_.size() >= sizeof(addr.sun_path))
        throw std::system_error(ENAMETOOLONG, std::generic_category(), path_);
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    addr.sun_family = AF_UNIX;

    // bind fails on a path that exists, so a socket left behind is removed first. lstat does not
    // follow links: a symbolic link is no socket and is refused like a plain file.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            throw std::system_error(EEXIST, std::generic_category(), path_ + " exists and is no socket");
        ::unlink(path_.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        fail("socket");
    // The mask takes all rights on the socket file from group and others and is put back at once,
    // since it applies to the whole process.
    const mode_t old = ::umask(0077);
    const int bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (bound != 0 || ::listen(listenFd_, 16) != 0) {
        const int e = errno;
        ::close(listenFd_);
        throw std::system_error(e, std::generic_category(), "bind " + path_);
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        const int e = errno;
        ::close(listenFd_);
        ::unlink(path_.c_str());
        throw std::system_error(e, std::generic_category(), "eventfd");
    }
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The accept thread is ended first, so no connection can be added after the shutdown pass.
// shutdown() ends a blocked recv; the descriptors are closed after the joins, so their numbers
// cannot be reused while a thread still reads from them.
ControlServer::~ControlServer() {
    stopping_ = true;
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof(one));
    if (acceptThread_.joinable())
        acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        for (auto& c : connections_)
            ::shutdown(c->fd, SHUT_RDWR);
    }
    // The handler may still be busy with a request; the reader ends its waits before this runs.
    for (auto& c : connections_) {
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
    ::close(listenFd_);
    ::close(wakeFd_);
    ::unlink(path_.c_str());
}

void ControlServer::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Comes before the lock: reapFinished takes the same mutex, which a thread must not lock
        // twice.
        reapFinished();
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The record lives on the heap, so this reference stays good when the list moves its
        // pointers.
        Connection& c = *connection;
        connections_.push_back(std::move(connection));
        c.thread = std::thread([this, &c] { serve(c); });
    }
}

void ControlServer::reapFinished() {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            ::close((*it)->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void ControlServer::serve(Connection& connection) {
    std::string pending;
    char buffer[4096];
    while (!stopping_) {
        std::size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!writeAll(connection.fd, handler_(line)))
                break;
            continue;
        }
        // Reached when no full line is pending, so it bounds a line that has not ended yet.
        if (pending.size() > kMaxLine) {
            writeAll(connection.fd, "error request line too long\n");
            break;
        }
        ssize_t n = ::recv(connection.fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The peer closed, the read failed or the destructor shut the socket down; an unfinished
        // line is dropped.
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    connection.done = true;
}

}  // namespace cardsim
