#pragma once
// Revocation sources on loopback for the validation tests: the test PKI made anew with addresses
// of this test's servers, `openssl ocsp` as the responder, the answer it gives to one request, and
// a forwarding handler that turns a LoopbackHttpServer into a recording HTTP proxy.
#include "LoopbackHttpServer.h"
#include "Programs.h"
#include "common/tests/TempFolder.h"

#include <openssl/ocsp.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// The revocation services of a test PKI on one loopback server: OCSP answers at /ocsp (as
// OcspAnswer gives them) and the CRLs at /crl/<name>, with the PKI made with their addresses.
class LoopbackRevocationServices {
public:
    LoopbackRevocationServices();
    LoopbackRevocationServices(const LoopbackRevocationServices&) = delete;
    LoopbackRevocationServices& operator=(const LoopbackRevocationServices&) = delete;

    const LoopbackPki& Pki() const { return *m_pki; }
    // The requests the services were sent so far (OCSP and CRLs).
    std::vector<HttpRequest> Requests() { return m_server.Requests(); }
    // From now on OCSP answers that the card's two certificates are good: the agency lifted their
    // hold (a suspended card activated).
    void LiftHold(const std::string& card);
    // The same at the first OCSP request for which the condition holds (asked on the server's
    // thread): the hold lifted once the agency has activated the certificate.
    void LiftHoldWhen(const std::string& card, std::function<bool()> condition);

private:
    HttpResponse Ocsp(const HttpRequest& request);

    std::mutex m_mutex;
    std::string m_index;  // the CA's index the answers follow; empty: the PKI's own
    std::string m_heldCard;
    std::function<bool()> m_liftCondition;
    TempFolder m_folder;
    LoopbackHttpServer m_server;  // stops before what its thread reads goes
    std::unique_ptr<LoopbackPki> m_pki;
};

// "http://127.0.0.1:<port>" on a loopback port on which nothing listens: services that cannot be
// reached.
std::string UnreachableLoopbackUrl();

// `openssl ocsp` answering for the citizen CA of the test PKI (its index knows every card's
// certificates), on a free port; stopped with the object.
class OpenSslOcspResponder {
public:
    OpenSslOcspResponder();
    unsigned short Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/ocsp"; }

private:
    BackgroundProgram m_program;
    unsigned short m_port = 0;
};

// The DER answer that `openssl ocsp` gives to the DER request, signed by the test PKI's signer
// ("ocsp-responder", or another certificate of the PKI with its key), for the certificates that
// the CA ("citizen-ca" or another of the PKI) issued as its index lists them (the PKI's own index
// of that CA by default).
std::string OcspAnswer(const std::string& requestDer, const std::string& signer = "ocsp-responder",
                       const std::string& ca = "citizen-ca", const std::string& index = "");

// The DER form of an OCSP request, as OcspAnswer takes it.
std::string OcspRequestDer(OCSP_REQUEST* request);

// The settings of a manual proxy on loopback, with credentials.
void UseManualProxy(unsigned short port, const std::wstring& user, const std::wstring& password);
// The settings of a PAC file, served by pacServer, that sends every address to the proxy at
// proxyPort (the manual proxy is cleared).
void UsePacProxy(LoopbackHttpServer& pacServer, unsigned short proxyPort);
// The settings of a PAC file, served by pacServer, that gives answer for every address ("PROXY
// 127.0.0.1:3128"); the manual proxy's fields stay as they are.
void UsePacAnswer(LoopbackHttpServer& pacServer, const std::string& answer);

// Forwards a request that came to the server as to a proxy ("GET http://host:port/path") to that
// origin and hands back its answer.
HttpResponse ForwardToOrigin(const HttpRequest& request);

}  // namespace JurnTest
