// The framework's second OCSP client against `openssl ocsp` on loopback, with the national card in
// the reader: its certificates are what the answer's signature must verify against. The answer is
// handed out whole whatever the status; a wrong signer, a wrong nonce, no card and no responder
// give empty bytes, each with its line on the standard error stream.
#include "PcscdAppLayer.h"
#include "support/CertsDirectory.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include "applayer/certificates/CryptoFwk.h"

#include <openssl/ocsp.h>

#include <cstring>
#include <string>

using namespace Velna;
using namespace applayer_test;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;
using JurnTest::LoopbackHttpServer;
using JurnTest::ReadBytes;

namespace {

// The card lists no root: it comes from the certificates directory, as an installation has it.
class OcspRequestTest : public PcscdAppLayerTest {
protected:
    void SetUp() override { certs.Add("root-ca"); }
    X509Ptr CardCertificate(const std::string& card) {
        return APL_CryptoFwk::ParseCertificate(ReadBytes(JurnTest::CardFilePath(card, "3F005F00EF09")));
    }
    // The answer, with what the client wrote to the standard error stream.
    CByteArray Send(X509* cert, const std::string& url, std::string& errors) {
        testing::internal::CaptureStderr();
        CByteArray answer;
        try {
            answer = fwk.sendOCSPRequest(cert, issuer.get(), url.c_str());
        } catch (...) {
            errors = testing::internal::GetCapturedStderr();
            throw;
        }
        errors = testing::internal::GetCapturedStderr();
        return answer;
    }
    // The certificate status in an answer.
    static int StatusIn(const CByteArray& answer) {
        const unsigned char* data = answer.GetBytes();
        OcspResponsePtr response(d2i_OCSP_RESPONSE(nullptr, &data, static_cast<long>(answer.Size())));
        OcspBasicResponsePtr basic(response ? OCSP_response_get1_basic(response.get()) : nullptr);
        OCSP_SINGLERESP* single = basic ? OCSP_resp_get0(basic.get(), 0) : nullptr;
        return single ? OCSP_single_get0_status(single, nullptr, nullptr, nullptr, nullptr) : -1;
    }

    JurnTest::ProxySandbox sandbox;
    JurnTest::CertsDirectory certs;
    APL_CryptoFwkQuarn fwk;
    X509Ptr issuer = APL_CryptoFwk::ParseCertificate(ReadBytes(JurnTest::TestPkiPath("citizen-ca.der")));
};

TEST_F(OcspRequestTest, TheVerifiedAnswerWhateverTheStatus) {
    InsertEIDCard("chip1-vob");
    JurnTest::OpenSslOcspResponder responder;
    for (const auto& [card, status] : {std::make_pair("chip1-vob", V_OCSP_CERTSTATUS_GOOD),
                                       std::make_pair("chip1-vob-revoked", V_OCSP_CERTSTATUS_REVOKED)}) {
        SCOPED_TRACE(card);
        std::string errors;
        const CByteArray answer = Send(CardCertificate(card).get(), responder.Url(), errors);
        EXPECT_EQ(StatusIn(answer), status);
        EXPECT_EQ(errors, "DEBUG: OCSP Response verify OK\n");
    }
}

TEST_F(OcspRequestTest, ThroughTheProxyOfTheSettings) {
    InsertEIDCard("chip1-vob");
    JurnTest::OpenSslOcspResponder responder;
    LoopbackHttpServer proxy;
    proxy.Handle(responder.Url(), JurnTest::ForwardToOrigin);
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    std::string errors;
    EXPECT_EQ(StatusIn(Send(CardCertificate("chip1-vob").get(), responder.Url(), errors)), V_OCSP_CERTSTATUS_GOOD);
    EXPECT_EQ(errors, "OCSP: Adding proxy auth header!\nDEBUG: OCSP Response verify OK\n");
    const HttpRequest seen = proxy.WaitForRequests(1)[0];
    EXPECT_EQ(seen.target, responder.Url());
    EXPECT_NE(seen.headers.find("Proxy-Authorization: basic YWxpY2U6czNjcmV0"), std::string::npos);
}

// Answers of a responder on loopback that signs with another key, answers another request, or
// leaves the nonce out (which is let through with a warning).
TEST_F(OcspRequestTest, AnswersThatAreRefused) {
    InsertEIDCard("chip1-vob");
    X509Ptr cert = CardCertificate("chip1-vob");
    OcspCertIdPtr id = fwk.GetOCSPCertId(cert.get(), issuer.get());
    OcspRequestPtr withoutNonce(OCSP_REQUEST_new());
    ASSERT_NE(OCSP_request_add0_id(withoutNonce.get(), OCSP_CERTID_dup(id.get())), nullptr);
    OcspRequestPtr otherNonce = fwk.BuildOCSPRequest(id.get());

    LoopbackHttpServer server;
    server.Handle("/rogue", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body, "rogue-ca")};
    });
    const std::string otherAnswer = JurnTest::OcspAnswer(JurnTest::OcspRequestDer(otherNonce.get()));
    server.Serve("/other-nonce", 200, "application/ocsp-response", otherAnswer);
    server.Serve("/no-nonce", 200, "application/ocsp-response",
                 JurnTest::OcspAnswer(JurnTest::OcspRequestDer(withoutNonce.get())));
    server.Serve("/garbage", 200, "application/ocsp-response", "not an answer");
    const struct {
        const char* path;
        bool kept;
        const char* errorsStart;
    } cases[] = {
        {"/rogue", false, "OCSP Response Verify Failure\n"},
        {"/other-nonce", false, "Nonce Verify error\n"},
        {"/no-nonce", true, "WARNING: no nonce in response\nDEBUG: OCSP Response verify OK\n"},
        {"/garbage", false, "Error in OCSP request??\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string errors;
        EXPECT_EQ(Send(cert.get(), server.Url(c.path), errors).Size() > 0, c.kept);
        EXPECT_EQ(errors.compare(0, std::strlen(c.errorsStart), c.errorsStart), 0) << errors;
    }
}

TEST_F(OcspRequestTest, NoCardOrNoResponder) {
    JurnTest::OpenSslOcspResponder responder;
    X509Ptr cert = CardCertificate("chip1-vob");
    Remove();
    std::string errors;
    EXPECT_EQ(Send(cert.get(), responder.Url(), errors).Size(), 0u);
    EXPECT_EQ(errors, "OCSP: no card to verify the response with\nOCSP Response Verify Failure\n");

    InsertEIDCard("chip1-vob");
    std::string url;
    {
        LoopbackHttpServer closed;
        url = closed.Url("/ocsp");
    }
    EXPECT_EQ(Send(cert.get(), url, errors).Size(), 0u);
    EXPECT_EQ(errors, "Error connecting to OCSP host: 127.0.0.1\n");
}

}  // namespace
