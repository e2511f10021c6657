#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <stdexcept>

namespace JurnTest {

namespace {

int BoundLoopbackSocket(unsigned short& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

const char* ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// One connection, plain or TLS.
ssize_t Receive(int fd, void* tls, char* buffer, size_t size) {
    if (tls)
        return SSL_read(static_cast<SSL*>(tls), buffer, static_cast<int>(size));
    return recv(fd, buffer, size, 0);
}

bool SendAll(int fd, void* tls, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            tls ? SSL_write(static_cast<SSL*>(tls), data.data() + sent, static_cast<int>(data.size() - sent))
                : send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

HttpHandler Fixed(int status, const std::string& contentType, const std::string& body) {
    return [response = HttpResponse{status, contentType, body}](const HttpRequest&) { return response; };
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : m_others(Fixed(404, "text/plain", "not found")) { Start(); }

LoopbackHttpServer::LoopbackHttpServer(const std::string& certificatePem, const std::string& keyPem)
    : m_others(Fixed(404, "text/plain", "not found")) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, certificatePem.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyPem.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("cannot load the TLS certificate " + certificatePem);
    }
    m_tlsContext = context;
    Start();
}

void LoopbackHttpServer::Start() {
    m_listener = BoundLoopbackSocket(m_port);
    int wake[2];
    if (listen(m_listener, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        close(m_listener);
        throw std::runtime_error("listen failed");
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 's';
    (void)!write(m_wakeWrite, &stop, 1);
    m_thread.join();
    close(m_listener);
    close(m_wakeRead);
    close(m_wakeWrite);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_tlsContext));
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return (m_tlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

void LoopbackHttpServer::Serve(const std::string& target, int status, const std::string& contentType,
                               const std::string& body) {
    Handle(target, Fixed(status, contentType, body));
}

void LoopbackHttpServer::ServeOthers(int status, const std::string& contentType, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_others = Fixed(status, contentType, body);
}

void LoopbackHttpServer::Handle(const std::string& target, HttpHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[target] = std::move(handler);
}

std::vector<HttpRequest> LoopbackHttpServer::WaitForRequests(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait(lock, [&] { return m_requests.size() >= count; });
    return m_requests;
}

std::vector<HttpRequest> LoopbackHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::Run() {
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        SSL* tls = nullptr;
        if (m_tlsContext) {
            tls = SSL_new(static_cast<SSL_CTX*>(m_tlsContext));
            // A client that refuses the certificate ends the handshake: nothing to answer.
            if (tls == nullptr || SSL_set_fd(tls, connection) != 1 || SSL_accept(tls) != 1) {
                SSL_free(tls);
                close(connection);
                continue;
            }
        }
        Answer(connection, tls);
        if (tls)
            SSL_shutdown(tls);
        SSL_free(tls);
        close(connection);
    }
}

void LoopbackHttpServer::Answer(int connection, void* tls) {
    std::string received;
    size_t headerEnd = std::string::npos;
    char buffer[4096];
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = Receive(connection, tls, buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<size_t>(n));
    }
    HttpRequest request;
    const std::string head = received.substr(0, headerEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.headers = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
    request.body = received.substr(headerEnd + 4);

    size_t contentLength = 0;
    const size_t lengthAt = request.headers.find("Content-Length:");
    if (lengthAt != std::string::npos)
        contentLength = std::strtoul(request.headers.c_str() + lengthAt + 15, nullptr, 10);
    while (request.body.size() < contentLength) {
        const ssize_t n = Receive(connection, tls, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
    }

    // Recorded before the answer is made, so that a client that has its answer finds its request.
    HttpHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_handlers.find(request.target);
        handler = found == m_handlers.end() ? m_others : found->second;
        m_requests.push_back(request);
    }
    m_arrived.notify_all();
    const HttpResponse response = handler(request);
    std::string answer = "HTTP/1.0 " + std::to_string(response.status) + " " + ReasonOf(response.status) +
                         "\r\nContent-Type: " + response.contentType + "\r\n";
    if (response.withLength)
        answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    SendAll(connection, tls, answer + "Connection: close\r\n\r\n" + response.body);
}

HttpHandler HeldAnswer::Handler() {
    return [this](const HttpRequest&) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open.wait(lock, [this] { return m_released; });
        return m_response;
    };
}

void HeldAnswer::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_open.notify_all();
}

RefusingLoopbackPort::RefusingLoopbackPort() : m_fd(BoundLoopbackSocket(m_port)) {}

RefusingLoopbackPort::~RefusingLoopbackPort() { close(m_fd); }

}  // namespace JurnTest
