#pragma once
// A time-stamping authority on loopback for tests: `openssl ts -reply` with the test PKI's
// time-stamping authority behind the loopback HTTP server, or one of the ways an authority fails.
#include "LoopbackHttpServer.h"
#include "common/tests/TempFolder.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace JurnTest {

enum class TsaBehaviour {
    Grant,            // a granted answer to the request
    Refuse,           // status rejection (the authority takes no SHA-256 imprint)
    WrongImprint,     // granted, for another imprint (same nonce)
    WrongNonce,       // granted, for the same imprint with another nonce
    Garbage,          // HTTP 200 with a body that is no TimeStampResp
    ServerError,      // HTTP 500 with an HTML page
    Stall,            // a granted answer held back until Release()
    Oversize,         // HTTP 200 with 1 MiB, Content-Length announced
    OversizeUnsized,  // the same without Content-Length
};

class LoopbackTsa {
public:
    LoopbackTsa();
    ~LoopbackTsa();
    LoopbackTsa(const LoopbackTsa&) = delete;
    LoopbackTsa& operator=(const LoopbackTsa&) = delete;

    // The authority's address on the loopback server.
    std::string Url() const { return m_server.Url("/tsa"); }
    void Behave(TsaBehaviour behaviour);
    // Lets a stalled answer go (the destructor does it too).
    void Release();

    // Why `openssl ts -reply` failed (its output), or empty.
    std::string Failure();

    LoopbackHttpServer& Server() { return m_server; }
    // The TSA certificate and the test root as PEM files, for `openssl ts -verify`.
    static std::string CertificatePath();
    static std::string RootPath();

private:
    HttpResponse Answer(const HttpRequest& request);
    // `openssl ts -reply` for the query under the configuration section; empty when it fails.
    std::string Reply(const std::string& query, const std::string& section);

    TempFolder m_folder;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasedFlag = false;
    TsaBehaviour m_behaviour = TsaBehaviour::Grant;
    int m_replies = 0;
    std::string m_failure;
    // Last: destroyed first, while the members its handler uses still exist.
    LoopbackHttpServer m_server;
};

}  // namespace JurnTest
