#pragma once
// Revocation sources on loopback for the validation tests: the test PKI made anew with addresses
// of this test's servers, `openssl ocsp` as the responder, the answer it gives to one request, and
// a forwarding handler that turns a LoopbackHttpServer into a recording HTTP proxy.
#include "LoopbackHttpServer.h"
#include "common/tests/TempFolder.h"

#include <sys/types.h>

#include <string>
#include <thread>

namespace JurnTest {

// The test PKI (jurn-cardgen) whose certificates name urlBase for CRLs and CA certificates and
// ocspUrl for OCSP, with the cards chip1-vob, chip1-vob-revoked, chip1-vob-suspended and
// chip1-vob-expired-certs.
class LoopbackPki {
public:
    LoopbackPki(const std::string& urlBase, const std::string& ocspUrl);
    // <pki>/<name>
    std::string Path(const std::string& name) const;
    // The DER certificate of a card: role "auth" or "sign".
    std::string CardCertificate(const std::string& card, const std::string& role) const;

private:
    TempFolder m_folder;
};

// `openssl ocsp` answering for the citizen CA of the test PKI (its index knows every card's
// certificates), on a free port; stopped by its process id.
class OpenSslOcspResponder {
public:
    OpenSslOcspResponder();
    ~OpenSslOcspResponder();
    OpenSslOcspResponder(const OpenSslOcspResponder&) = delete;
    OpenSslOcspResponder& operator=(const OpenSslOcspResponder&) = delete;
    unsigned short Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/ocsp"; }

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    std::thread m_drain;  // reads the responder's output until it ends
};

// The DER answer that `openssl ocsp` gives to the DER request, signed by the test PKI's signer
// ("ocsp-responder", or another certificate of the PKI with its key).
std::string OcspAnswer(const std::string& requestDer, const std::string& signer = "ocsp-responder");

// The settings of a manual proxy on loopback, with credentials.
void UseManualProxy(unsigned short port, const std::wstring& user, const std::wstring& password);
// The settings of a PAC file, served by pacServer, that sends every address to the proxy at
// proxyPort (the manual proxy is cleared).
void UsePacProxy(LoopbackHttpServer& pacServer, unsigned short proxyPort);

// Forwards a request that came to the server as to a proxy ("GET http://host:port/path") to that
// origin and hands back its answer.
HttpResponse ForwardToOrigin(const HttpRequest& request);

}  // namespace JurnTest
