#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for tests: it answers each request with the response set
// for its request target (the path, or the whole address when it is asked as a proxy), records
// every request, and lets a test wait for the n-th one. One connection is served at a time; each
// is closed after its answer.
#include <condition_variable>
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

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    void Serve(const std::string& target, int status, const std::string& contentType, const std::string& body);
    // The answer for every target without one of its own (404 until set).
    void ServeOthers(int status, const std::string& contentType, const std::string& body);

    // Waits until at least count requests came in and returns them all.
    std::vector<HttpRequest> WaitForRequests(size_t count);
    std::vector<HttpRequest> Requests();

private:
    struct Response {
        int status;
        std::string contentType;
        std::string body;
    };
    void Run();
    void Answer(int connection);

    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    unsigned short m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::map<std::string, Response> m_responses;
    Response m_others{404, "text/plain", "not found"};
    std::vector<HttpRequest> m_requests;
    std::thread m_thread;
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
