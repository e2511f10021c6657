#pragma once
// A stand-in for the two identity agency services on loopback, over the tests' HTTPS server (TLS
// 1.2, a client certificate required and verified by the given CAs):
//   certificate activation: POST /activateCertificate, then /validateRequest with the challenge's
//     signature, which it verifies with the card's signature certificate;
//   attributes: POST /token (client credentials, Basic authentication), then the attribute query
//     at its endpoint with the access token (Bearer).
// By default it behaves as the real services do; a test replaces any answer with its own.
#include "LoopbackHttpServer.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace JurnTest {

struct AgencyStandInSetup {
    TlsServerFiles tls;
    std::string signatureCertificatePem;  // verifies the challenge signatures
    std::string credential;               // the Base64 "id:secret" the token request must carry
    std::string endpoint;                 // the attribute query's path
};

class AgencyStandIn {
public:
    static const char* const ACCESS_TOKEN;

    explicit AgencyStandIn(const AgencyStandInSetup& setup);

    unsigned short Port() const { return m_server.Port(); }

    // The activation answers with a fresh challenge and uuid (the default), or with this answer.
    void ActivationAnswers(std::optional<HttpResponse> answer);
    // The validation answers "OK" for a good signature of the challenge (the default), or this.
    void ValidationAnswers(std::optional<HttpResponse> answer);
    // The token answer, in place of the token for the right credential.
    void TokenAnswers(std::optional<HttpResponse> answer);
    // The answer to an attribute query that carries the token (a 401 otherwise).
    void AttributesAnswer(HttpResponse answer);
    // Such a query answered by the handler instead (a HeldAnswer's: the service answers when the
    // test lets it), until a handler that is empty.
    void AttributesAnsweredBy(HttpHandler handler);

    // Whether the last validation request carried a good signature of the challenge for its uuid.
    bool LastSignatureGood();
    std::vector<HttpRequest> Requests() { return m_server.Requests(); }

private:
    HttpResponse Activate(const HttpRequest& request);
    HttpResponse Validate(const HttpRequest& request);
    HttpResponse Token(const HttpRequest& request);
    HttpResponse Attributes(const HttpRequest& request);

    AgencyStandInSetup m_setup;
    std::mutex m_mutex;
    std::optional<HttpResponse> m_activation;
    std::optional<HttpResponse> m_validation;
    std::optional<HttpResponse> m_token;
    HttpResponse m_attributes;
    HttpHandler m_attributesHandler;
    std::string m_challenge;  // the bytes of the last challenge issued
    std::string m_uuid;
    bool m_lastSignatureGood = false;
    LoopbackHttpServer m_server;  // last: its thread calls the members above
};

// Standard Base64 with padding.
std::string Base64Of(const std::string& bytes);
// The header line's value ("Authorization" → "Basic ..."); empty when there is none.
std::string HeaderValue(const HttpRequest& request, const std::string& name);

}  // namespace JurnTest
