#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for tests: it answers each request with the response set
// for its request target (the path, or the whole address when it is asked as a proxy), records
// every request, and lets a test wait for the n-th one. One connection is served at a time; each
// is closed after its answer. Made with TLS files it speaks HTTPS (TLS 1.2 at most) and, when
// given client CAs, requires a client certificate that they verify.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace JurnTest {

class HttpConnection;

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: "/path" or, through a proxy, "http://host/path"
    std::string headers;  // the header lines as received
    std::string body;
    // Over TLS: the common names of the certificates the client presented, its own first.
    std::vector<std::string> clientChain;
};

struct TlsServerFiles {
    std::string certificate;  // PEM: the server's certificate
    std::string key;          // PEM: its private key
    // PEM: the CAs that verify client certificates, which are then required; empty: none asked for.
    std::string clientCAs;
};

struct HttpResponse {
    int status;
    std::string contentType;
    std::string body;
    // false: no Content-Length; the body ends when the connection closes.
    bool withLength = true;
    // true: nothing is answered; the connection is held until the client gives up and closes it
    // (a service slower than the client's time-out).
    bool untilClientLeaves = false;
    // The answer goes out this long after the request came (a slow service); a server that is
    // going sends nothing.
    std::chrono::milliseconds late{0};
};

// Makes the answer to one request; runs on the server's thread.
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Asks for a server on the IPv6 loopback address ::1.
struct OnIpv6Loopback {};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    // The same on [::1]: Url() then names "[::1]".
    explicit LoopbackHttpServer(OnIpv6Loopback);
    // The same over TLS: Url() then begins "https".
    explicit LoopbackHttpServer(const TlsServerFiles& tls);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https with TLS) followed by the path.
    std::string Url(const std::string& path) const;

    void Serve(const std::string& target, int status, const std::string& contentType, const std::string& body);
    // The answer for every target without one of its own (404 until set).
    void ServeOthers(int status, const std::string& contentType, const std::string& body);
    // Every target without an answer of its own is answered by the handler (a proxy that forwards
    // whatever it is asked for: HandleOthers(ForwardToOrigin)).
    void HandleOthers(HttpHandler handler);
    // Answers every request for target with what the handler makes of it. A handler that waits
    // must be let go before the server is destroyed.
    void Handle(const std::string& target, HttpHandler handler);

    // CONNECT requests to a loopback port open a tunnel to it (after the request is recorded), as a
    // proxy does for https; without this they get the answer for their target like any request.
    void TunnelConnects() { m_tunnels = true; }

    // A plain server then also speaks as a SOCKS proxy: a SOCKS4 (4a) or SOCKS5 client's request (with
    // its user name and password, when it offers them) is recorded with the method "SOCKS4" or
    // "SOCKS5", the target "host:port" and the credentials in the headers ("User: ...", "Password:
    // ..."), and tunnelled to that port on 127.0.0.1. A TLS handshake, which a client that takes the
    // server for an HTTPS proxy begins with, is recorded with the method "TLS" and closed.
    void AcceptOtherProtocols() { m_otherProtocols = true; }

    // Waits until at least count requests came in and returns them all.
    std::vector<HttpRequest> WaitForRequests(size_t count);
    std::vector<HttpRequest> Requests();

private:
    explicit LoopbackHttpServer(bool ipv6);
    void Run();
    void Answer(int connection);
    void Answer(HttpConnection& connection);
    void WaitForClientToLeave(int fd);
    // Waits this long; false when the server is going meanwhile.
    bool WaitWhileServing(std::chrono::milliseconds wait);
    // True when the connection spoke one of the protocols of AcceptOtherProtocols and was answered.
    bool AnswerOtherProtocol(int fd);

    ssl_ctx_st* m_tls = nullptr;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    unsigned short m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::map<std::string, HttpHandler> m_handlers;
    HttpHandler m_others;
    std::vector<HttpRequest> m_requests;
    std::thread m_thread;
    bool m_tunnels = false;
    bool m_otherProtocols = false;
    bool m_ipv6 = false;
};

// A server that does not answer in time: the handler holds each request until Release() (or until
// this object goes), then answers with the response. The handler shares what it answers with, so
// a request still held when the test ends is answered from it, whichever of server and answer
// goes first.
class HeldAnswer {
public:
    explicit HeldAnswer(HttpResponse response);
    ~HeldAnswer();
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;
    HttpHandler Handler();
    void Release();

private:
    struct Gate {
        HttpResponse response;
        std::mutex mutex;
        std::condition_variable open;
        bool released = false;
    };
    std::shared_ptr<Gate> m_gate;
};

// A TCP port on 127.0.0.1 that is bound but never listened on: connections to it are refused, and
// no other program can take it while the object lives.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    unsigned short Port() const { return m_port; }

private:
    // Before the socket: the socket's set-up writes the port it was given.
    unsigned short m_port = 0;
    int m_fd = -1;
};

}  // namespace JurnTest
