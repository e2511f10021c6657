#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for tests: it answers each request with the response set
// for its request target (the path, or the whole address when it is asked as a proxy), records
// every request, and lets a test wait for the n-th one. One connection is served at a time; each
// is closed after its answer.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace JurnTest {

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: "/path" or, through a proxy, "http://host/path"
    std::string headers;  // the header lines as received
    std::string body;
};

struct HttpResponse {
    int status;
    std::string contentType;
    std::string body;
    // false: no Content-Length; the body ends when the connection closes.
    bool withLength = true;
};

// Makes the answer to one request; runs on the server's thread.
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    // The same over TLS, with the certificate and key (PEM files): Url() then begins "https".
    LoopbackHttpServer(const std::string& certificatePem, const std::string& keyPem);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    void Serve(const std::string& target, int status, const std::string& contentType, const std::string& body);
    // The answer for every target without one of its own (404 until set).
    void ServeOthers(int status, const std::string& contentType, const std::string& body);
    // Answers every request for target with what the handler makes of it. A handler that waits
    // must be let go before the server is destroyed.
    void Handle(const std::string& target, HttpHandler handler);

    // Waits until at least count requests came in and returns them all.
    std::vector<HttpRequest> WaitForRequests(size_t count);
    std::vector<HttpRequest> Requests();

private:
    void Start();
    void Run();
    void Answer(int connection, void* tls);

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
    void* m_tlsContext = nullptr;  // SSL_CTX when serving TLS
};

// A server that does not answer in time: the handler holds each request until Release(), then
// answers with the response. Release before the server goes.
class HeldAnswer {
public:
    explicit HeldAnswer(HttpResponse response) : m_response(std::move(response)) {}
    HttpHandler Handler();
    void Release();

private:
    HttpResponse m_response;
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_released = false;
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
    int m_fd = -1;
    unsigned short m_port = 0;
};

}  // namespace JurnTest
