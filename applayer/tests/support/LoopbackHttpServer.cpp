/*
 * Runs a small HTTP server on a loopback port for tests, with optional TLS, proxy tunnels and
 * SOCKS. One thread accepts a connection, reads the request, records it, lets the matching handler
 * make the response and closes the connection before it takes the next. Test threads register
 * handlers and read the recorded requests under the same mutex, and a condition variable announces
 * new requests. A pipe tells the thread to stop, and the waits for a late answer or a leaving
 * client watch it too. HeldAnswer blocks a handler until released; RefusingLoopbackPort provides a
 * port where nobody listens.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace JurnTest {

namespace {

// send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has closed
// into an error return; without it SIGPIPE could end the test program.
bool SendAllPlain(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// One accepted connection, plain or over TLS.
class HttpConnection {
public:
    // Borrows both: the caller closes the socket and frees the SSL object. A null ssl selects
    // plain transfer in the methods below.
    HttpConnection(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) {}
    ssize_t Receive(char* buffer, size_t size) {
        if (m_ssl == nullptr)
            return recv(m_fd, buffer, size, 0);
        return SSL_read(m_ssl, buffer, static_cast<int>(size));
    }
    bool SendAll(const std::string& data) {
        if (m_ssl == nullptr)
            return SendAllPlain(m_fd, data);
        size_t sent = 0;
        while (sent < data.size()) {
            const int n = SSL_write(m_ssl, data.data() + sent, static_cast<int>(data.size() - sent));
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    int Fd() const { return m_fd; }
    // The client's own certificate comes first, then the others it sent. The list is empty on a
    // plain connection or when the client gave no certificate.
    std::vector<std::string> PeerChain() const {
        std::vector<std::string> names;
        if (m_ssl == nullptr || SSL_get0_peer_certificate(m_ssl) == nullptr)
            return names;
        names.push_back(CommonName(SSL_get0_peer_certificate(m_ssl)));
        // A server's view of the chain leaves the client's own certificate out.
        STACK_OF(X509)* chain = SSL_get_peer_cert_chain(m_ssl);
        for (int i = 0; chain != nullptr && i < sk_X509_num(chain); i++)
            names.push_back(CommonName(sk_X509_value(chain, i)));
        return names;
    }

private:
    static std::string CommonName(X509* x509) {
        // The zeroed buffer makes a subject without a common name give an empty string; names over
        // 255 characters are cut.
        char name[256] = {0};
        X509_NAME_get_text_by_NID(X509_get_subject_name(x509), NID_commonName, name, sizeof name);
        return name;
    }

    int m_fd;
    SSL* m_ssl;
};

namespace {

// Leaving the port at 0 lets the system choose a free one, and getsockname then reads it back into
// port. The socket is bound but not listening, and the caller has to close it.
int BoundLoopbackSocket(unsigned short& port, bool ipv6) {
    const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_addr = in6addr_loopback;
    sockaddr* bound = ipv6 ? reinterpret_cast<sockaddr*>(&address6) : reinterpret_cast<sockaddr*>(&address);
    socklen_t length = ipv6 ? sizeof address6 : sizeof address;
    if (bind(fd, bound, length) != 0 || getsockname(fd, bound, &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(ipv6 ? address6.sin6_port : address.sin_port);
    return fd;
}

const char* ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// A connection to 127.0.0.1:<port>, or -1.
int ConnectLoopback(int port) {
    const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    // When socket itself failed, the connect is skipped and upstream is returned as the -1 it
    // already is.
    if (upstream >= 0 && connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(upstream);
        return -1;
    }
    return upstream;
}

// Relays bytes both ways between the client and upstream until one side closes; closes upstream.
void Relay(int client, int upstream) {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // A hang-up or error also sets revents, and the recv below then reports it and ends the
        // loop. If both sides are ready the client goes first; the other side's data waits for the
        // next poll.
        const int from = fds[0].revents ? client : upstream;
        const int to = from == client ? upstream : client;
        const ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n <= 0 || !SendAllPlain(to, std::string(buffer, static_cast<size_t>(n))))
            break;
    }
    close(upstream);
}

// Relays bytes both ways between the client and 127.0.0.1:<port of target> until one side closes.
void Tunnel(int client, const std::string& target) {
    const size_t colon = target.rfind(':');
    const int upstream = colon == std::string::npos ? -1 : ConnectLoopback(std::atoi(target.c_str() + colon + 1));
    if (upstream < 0) {
        SendAllPlain(client, "HTTP/1.0 502 Bad Gateway\r\n\r\n");
        return;
    }
    SendAllPlain(client, "HTTP/1.0 200 Connection established\r\n\r\n");
    Relay(client, upstream);
}

// Appends to into only when the full count has arrived; an early close leaves it unchanged. A
// count of 0 succeeds without reading, which the empty fields of SOCKS messages rely on.
bool ReceiveExactly(int fd, std::string& into, size_t count) {
    std::string part(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(fd, &part[got], count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    into += part;
    return true;
}

bool ReceiveUntilZero(int fd, std::string& into) {
    char c = '\0';
    // Reads single bytes so that nothing after the zero is consumed; those bytes belong to the
    // next field or to the tunnelled data.
    while (recv(fd, &c, 1, 0) == 1) {
        if (c == '\0')
            return true;
        into += c;
    }
    return false;
}

// The cast avoids sign extension where char is signed: 0x90 has to give 144, not -112.
unsigned Byte(const std::string& text, size_t at) { return static_cast<unsigned char>(text[at]); }

// The request of a SOCKS4 (or 4a) client, the version byte read: the target as "host:port", and
// the user id in the headers. False when it is not one.
bool ReadSocks4(int fd, HttpRequest& request) {
    std::string head;
    std::string user;
    // The seven bytes are the command (1 is connect), two of port and four of address; the user id
    // follows, ended by a zero.
    if (!ReceiveExactly(fd, head, 7) || Byte(head, 0) != 1 || !ReceiveUntilZero(fd, user))
        return false;
    // The port comes high byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080.
    const unsigned port = Byte(head, 1) << 8 | Byte(head, 2);
    std::string host = std::to_string(Byte(head, 3)) + "." + std::to_string(Byte(head, 4)) + "." +
                       std::to_string(Byte(head, 5)) + "." + std::to_string(Byte(head, 6));
    // 4a: 0.0.0.x, the host's name follows.
    if (Byte(head, 3) == 0 && Byte(head, 4) == 0 && Byte(head, 5) == 0 && Byte(head, 6) != 0) {
        host.clear();
        if (!ReceiveUntilZero(fd, host))
            return false;
    }
    request.method = "SOCKS4";
    request.target = host + ":" + std::to_string(port);
    request.headers = "User: " + user;
    return true;
}

// The greeting, the user name and password when the client offers them, and the request of a
// SOCKS5 client, the version byte read; answered up to the request.
bool ReadSocks5(int fd, HttpRequest& request) {
    std::string methods;
    // Both calls append to methods, so index 0 keeps the count and the offered methods start at
    // index 1.
    if (!ReceiveExactly(fd, methods, 1) || !ReceiveExactly(fd, methods, Byte(methods, 0)))
        return false;
    // The search starts at 1 because the count at index 0 may itself be 2.
    const bool withPassword = methods.find('\x02', 1) != std::string::npos;
    // The method is appended as a char, which keeps a zero byte that a string literal would lose.
    SendAllPlain(fd, std::string("\x05") + (withPassword ? '\x02' : '\x00'));
    if (withPassword) {
        std::string auth;
        if (!ReceiveExactly(fd, auth, 2) || !ReceiveExactly(fd, auth, Byte(auth, 1)) || !ReceiveExactly(fd, auth, 1) ||
            !ReceiveExactly(fd, auth, Byte(auth, auth.size() - 1)))
            return false;
        // auth holds version, name length, name, password length, password. For 01 03 "bob" 02
        // "pw" the name is substr(2, 3) and the password starts at 3 + 3 = 6, just past its length
        // byte.
        const size_t userLength = Byte(auth, 1);
        request.headers = "User: " + auth.substr(2, userLength) + "\r\nPassword: " + auth.substr(3 + userLength);
        // Whatever the client sent is accepted; a test checks the values in the recorded headers.
        // The explicit length keeps the zero byte, which means success.
        SendAllPlain(fd, std::string("\x01\x00", 2));
    }
    std::string head;
    // Byte 1 is the command, where just connect (1) is served; byte 3 is the address type, with 1
    // for IPv4 and 3 for a host name.
    if (!ReceiveExactly(fd, head, 4) || Byte(head, 1) != 1)
        return false;
    std::string host;
    if (Byte(head, 3) == 1) {
        std::string address;
        if (!ReceiveExactly(fd, address, 4))
            return false;
        host = std::to_string(Byte(address, 0)) + "." + std::to_string(Byte(address, 1)) + "." +
               std::to_string(Byte(address, 2)) + "." + std::to_string(Byte(address, 3));
    } else if (Byte(head, 3) == 3) {
        std::string name;
        if (!ReceiveExactly(fd, name, 1) || !ReceiveExactly(fd, name, Byte(name, 0)))
            return false;
        host = name.substr(1);
    } else {
        // Other address types, such as 4 for IPv6, end the connection without a reply.
        return false;
    }
    std::string port;
    if (!ReceiveExactly(fd, port, 2))
        return false;
    request.method = "SOCKS5";
    request.target = host + ":" + std::to_string(Byte(port, 0) << 8 | Byte(port, 1));
    return true;
}

HttpHandler Fixed(int status, const std::string& contentType, const std::string& body) {
    // The lambda owns a copy of the response, so the handler stays valid after the arguments are
    // gone.
    return [response = HttpResponse{status, contentType, body}](const HttpRequest&) { return response; };
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(false) {}

LoopbackHttpServer::LoopbackHttpServer(OnIpv6Loopback) : LoopbackHttpServer(true) {}

LoopbackHttpServer::LoopbackHttpServer(bool ipv6) : m_others(Fixed(404, "text/plain", "not found")), m_ipv6(ipv6) {
    m_listener = BoundLoopbackSocket(m_port, ipv6);
    int wake[2];
    // The destructor does not run when this constructor throws, so the listener has to be closed
    // here.
    if (listen(m_listener, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        close(m_listener);
        throw std::runtime_error("listen failed");
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    // Started last, because Run polls the listener and the pipe at once.
    m_thread = std::thread([this] { Run(); });
}

// The delegated constructor has finished by the time this body runs, so the server thread is
// already going, and a throw from here runs the destructor, which stops it. The context is not yet
// in m_tls at that point and is therefore freed separately.
LoopbackHttpServer::LoopbackHttpServer(const TlsServerFiles& tls) : LoopbackHttpServer() {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // Up to TLS 1.2 a client learns within its handshake that its certificate was refused; in TLS
    // 1.3 its side of the handshake can finish first.
    if (context == nullptr || SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context, tls.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        (!tls.clientCAs.empty() && SSL_CTX_load_verify_locations(context, tls.clientCAs.c_str(), nullptr) != 1)) {
        SSL_CTX_free(context);
        throw std::runtime_error("TLS server files not usable: " + tls.certificate);
    }
    // VERIFY_PEER alone would still let in a client that sends no certificate.
    if (!tls.clientCAs.empty())
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    // OpenSSL writes with write(): an answer to a client that gave up must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tls = context;
}

// The byte in the pipe is not read by the thread, so it stays visible to whichever poll comes
// next. join waits for the connection in progress: a held handler must be released and a tunnel's
// client closed, or it does not return. The descriptors and the context go last because the thread
// uses them until then.
LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 's';
    (void)!write(m_wakeWrite, &stop, 1);
    m_thread.join();
    close(m_listener);
    close(m_wakeRead);
    close(m_wakeWrite);
    SSL_CTX_free(m_tls);
}

// path follows the port directly, so it has to begin with a slash.
std::string LoopbackHttpServer::Url(const std::string& path) const {
    return std::string(m_tls != nullptr ? "https://" : "http://") + (m_ipv6 ? "[::1]:" : "127.0.0.1:") +
           std::to_string(m_port) + path;
}

void LoopbackHttpServer::Serve(const std::string& target, int status, const std::string& contentType,
                               const std::string& body) {
    Handle(target, Fixed(status, contentType, body));
}

void LoopbackHttpServer::ServeOthers(int status, const std::string& contentType, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_others = Fixed(status, contentType, body);
}

void LoopbackHttpServer::HandleOthers(HttpHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_others = std::move(handler);
}

void LoopbackHttpServer::Handle(const std::string& target, HttpHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is compared with the whole request target, query included. Registering a target
    // again replaces its handler.
    m_handlers[target] = std::move(handler);
}

std::vector<HttpRequest> LoopbackHttpServer::WaitForRequests(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits without a time limit, so too few requests block the test. The result holds the
    // requests so far, which may be more than count.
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
        // Checked before the listener, so that connections still queued are not accepted once the
        // server is stopping.
        if (fds[1].revents)
            return;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
    }
}

void LoopbackHttpServer::Answer(int fd) {
    SSL_CTX* tls = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock guards against the TLS constructor, which sets m_tls while this thread runs.
        // The pointer stays valid after unlocking because the context is freed only after the
        // thread is joined.
        tls = m_tls;
    }
    if (tls == nullptr) {
        if (m_otherProtocols && AnswerOtherProtocol(fd))
            return;
        HttpConnection connection(fd, nullptr);
        Answer(connection);
        return;
    }
    SSL* ssl = SSL_new(tls);
    // SSL_set_fd does not hand over the socket, so Run still closes it. A failed handshake is
    // neither answered nor recorded.
    if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
        HttpConnection connection(fd, ssl);
        Answer(connection);
        SSL_shutdown(ssl);
    }
    // A refused handshake leaves entries in this thread's OpenSSL error queue, where they could be
    // taken for errors of a later connection.
    ERR_clear_error();
    SSL_free(ssl);
}

// Returns true when the connection is dealt with, even if its request was malformed. The first
// byte tells the protocols apart: 4 and 5 are SOCKS versions and 0x16 opens a TLS handshake
// record, while an HTTP method starts with a letter. MSG_PEEK leaves the byte in the socket, so
// after false the HTTP code reads the request from its start.
bool LoopbackHttpServer::AnswerOtherProtocol(int fd) {
    unsigned char first = 0;
    if (recv(fd, &first, 1, MSG_PEEK) != 1 || (first != 4 && first != 5 && first != 0x16))
        return false;
    HttpRequest request;
    if (first == 0x16) {
        request.method = "TLS";
    } else {
        (void)!recv(fd, &first, 1, 0);
        if (!(first == 4 ? ReadSocks4(fd, request) : ReadSocks5(fd, request)))
            return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    m_arrived.notify_all();
    // A TLS attempt is just recorded under the method "TLS"; returning closes the connection
    // unanswered.
    if (first == 0x16)
        return true;
    const size_t colon = request.target.rfind(':');
    const int upstream = ConnectLoopback(std::atoi(request.target.c_str() + colon + 1));
    const bool granted = upstream >= 0;
    // Granted, or refused; the bound address in the answer is not used by clients.
    SendAllPlain(fd, first == 4
                         ? std::string(granted ? "\x00\x5a" : "\x00\x5b", 2) + std::string(6, '\0')
                         : std::string(granted ? "\x05\x00\x00\x01" : "\x05\x05\x00\x01", 4) + std::string(6, '\0'));
    if (granted)
        Relay(fd, upstream);
    return true;
}

void LoopbackHttpServer::Answer(HttpConnection& connection) {
    std::string received;
    size_t headerEnd = std::string::npos;
    char buffer[4096];
    // A read may end anywhere, so the end of the headers is searched in the whole text received. A
    // client that leaves before the blank line is not recorded.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = connection.Receive(buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<size_t>(n));
    }
    HttpRequest request;
    const std::string head = received.substr(0, headerEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /crl HTTP/1.0" the spaces are at 3 and 8, so the method is the first 3 characters
    // and the target the 8 - 3 - 1 = 4 characters from index 4.
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.headers = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
    // The reads above may already have taken the start of the body; the loop below adds just what
    // is missing.
    request.body = received.substr(headerEnd + 4);
    request.clientChain = connection.PeerChain();

    // A proxy's tunnel: only on plain connections, as a proxy is asked in the clear.
    if (m_tunnels && request.method == "CONNECT") {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        m_arrived.notify_all();
        Tunnel(connection.Fd(), request.target);
        return;
    }

    size_t contentLength = 0;
    const size_t lengthAt = request.headers.find("Content-Length:");
    // 15 is the length of "Content-Length:", and strtoul skips the space after it. Without the
    // header the body is what arrived along with the headers.
    if (lengthAt != std::string::npos)
        contentLength = std::strtoul(request.headers.c_str() + lengthAt + 15, nullptr, 10);
    while (request.body.size() < contentLength) {
        const ssize_t n = connection.Receive(buffer, sizeof buffer);
        // A client that stops early still has its request recorded, with the shorter body.
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
    }

    // Recorded before the answer is made, so that a client that has its answer finds its request.
    HttpHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_handlers.find(request.target);
        // Copied under the lock but called after it is released, so a handler that blocks does not
        // keep tests from reading the requests or registering other handlers.
        handler = found == m_handlers.end() ? m_others : found->second;
        m_requests.push_back(request);
    }
    m_arrived.notify_all();
    const HttpResponse response = handler(request);
    if (response.late.count() > 0 && !WaitWhileServing(response.late))
        return;
    if (response.untilClientLeaves) {
        WaitForClientToLeave(connection.Fd());
        return;
    }
    std::string answer = "HTTP/1.0 " + std::to_string(response.status) + " " + ReasonOf(response.status) +
                         "\r\nContent-Type: " + response.contentType + "\r\n";
    // Without a length the client takes the close of the connection as the end of the body.
    if (response.withLength)
        answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    connection.SendAll(answer + "Connection: close\r\n\r\n" + response.body);
}

// Returns false as soon as the server is stopping, so a long delay does not hold up the
// destructor. The loop resumes the wait if poll is interrupted.
bool LoopbackHttpServer::WaitWhileServing(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        pollfd going = {m_wakeRead, POLLIN, 0};
        // The cast cuts fractions: 0.4 ms left would become 0 and make the loop spin, and the
        // added 1 makes poll wait for 1 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
        if (poll(&going, 1, static_cast<int>(left)) > 0 && going.revents != 0)
            return false;
    }
    return true;
}

void LoopbackHttpServer::WaitForClientToLeave(int fd) {
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN | POLLRDHUP, 0}, {m_wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;  // the server is going
        // The client's close: end of stream or a reset; anything else it sends is dropped.
        if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR))
            return;
        // MSG_DONTWAIT keeps this from blocking, which would hide the stop signal. Reading the
        // data is needed too, as unread bytes would make poll return at once again and again.
        if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
            return;
    }
}

// The gate is shared with the handlers, so one still held by a server stays usable after this
// object is gone.
HeldAnswer::HeldAnswer(HttpResponse response) : m_gate(std::make_shared<Gate>()) {
    m_gate->response = std::move(response);
}

HeldAnswer::~HeldAnswer() {
    // Releasing here frees a server thread still waiting in a handler. Locking a mutex may throw,
    // and an exception leaving a destructor would end the program.
    try {
        Release();
    } catch (...) {
    }
}

HttpHandler HeldAnswer::Handler() {
    return [gate = m_gate](const HttpRequest&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        // The predicate covers a Release that came before the request as well as spurious
        // wake-ups. The gate is not closed again, so later requests pass at once.
        gate->open.wait(lock, [&gate] { return gate->released; });
        return gate->response;
    };
}

void HeldAnswer::Release() {
    std::lock_guard<std::mutex> lock(m_gate->mutex);
    m_gate->released = true;
    m_gate->open.notify_all();
}

// The socket is bound but not put into listening, so connections to the port are refused; keeping
// it open stops the system from giving the port to another program.
RefusingLoopbackPort::RefusingLoopbackPort() : m_fd(BoundLoopbackSocket(m_port, false)) {}

RefusingLoopbackPort::~RefusingLoopbackPort() { close(m_fd); }

}  // namespace JurnTest
