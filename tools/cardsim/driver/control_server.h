#pragma once
// The control socket of one simulated reader: a Unix stream socket, owner-only, that serves each
// connection on a thread of its own and passes every request line to a handler.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace cardsim {

class ControlServer {
public:
    using Handler = std::function<std::string(const std::string& line)>;

    // Binds the socket (replacing a stale socket file at the path, never any other file) and starts
    // serving. Throws std::system_error.
    ControlServer(std::string path, Handler handler);
    // Stops accepting, ends every connection, joins the threads and removes the socket file.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

private:
    struct Connection {
        int fd;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void acceptLoop();
    void serve(Connection& connection);
    void reapFinished();

    const std::string path_;
    const Handler handler_;
    int listenFd_ = -1;
    int wakeFd_ = -1;  // eventfd that ends the accept loop
    std::atomic<bool> stopping_{false};
    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<Connection>> connections_;
    std::thread acceptThread_;
};

}  // namespace cardsim
