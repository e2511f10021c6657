// The framework's second OCSP client against `openssl ocsp` on loopback, with the national card in
// the reader: its certificates are what the answer's signature must verify against. The answer is
// handed out whole whatever the status; a wrong signer, a wrong nonce, no card and no responder
// give empty bytes, each with its line in the log; nothing goes to the host program's output.
#include "PcscdAppLayer.h"
#include "PcscdProgramLog.h"
#include "support/CertsDirectory.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include "applayer/certificates/CryptoFwk.h"

#include <openssl/ocsp.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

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
    // The answer, with the lines the client logged; it writes nothing on the standard streams.
    CByteArray Send(X509* cert, const std::string& url, std::string& logged) {
        const std::map<std::string, size_t> before = LogSizes();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        CByteArray answer;
        try {
            answer = fwk.sendOCSPRequest(cert, issuer.get(), url.c_str());
        } catch (...) {
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            throw;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        logged = LogLinesSince(before);
        return answer;
    }
    // Each line of said, in that order, among the logged lines.
    static void ExpectLogged(const std::string& logged, const std::vector<std::string>& said) {
        size_t at = 0;
        for (const std::string& line : said) {
            at = logged.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << " in:\n" << logged;
        }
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
        std::string logged;
        const CByteArray answer = Send(CardCertificate(card).get(), responder.Url(), logged);
        EXPECT_EQ(StatusIn(answer), status);
        ExpectLogged(logged, {"DEBUG: OCSP: Response verify OK\n"});
    }
}

TEST_F(OcspRequestTest, ThroughTheProxyOfTheSettings) {
    InsertEIDCard("chip1-vob");
    JurnTest::OpenSslOcspResponder responder;
    LoopbackHttpServer proxy;
    proxy.Handle(responder.Url(), JurnTest::ForwardToOrigin);
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    std::string logged;
    EXPECT_EQ(StatusIn(Send(CardCertificate("chip1-vob").get(), responder.Url(), logged)), V_OCSP_CERTSTATUS_GOOD);
    ExpectLogged(logged, {"DEBUG: OCSP: the request carries the proxy user name and password of the settings\n",
                          "DEBUG: OCSP: Response verify OK\n"});
    EXPECT_EQ(logged.find("s3cret"), std::string::npos) << "never the password";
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
        std::vector<std::string> said;
    } cases[] = {
        {"/rogue", false, {"ERROR: OCSP: Response Verify Failure ("}},
        {"/other-nonce", false, {"ERROR: OCSP: Nonce Verify error\n"}},
        {"/no-nonce", true, {"WARNING: OCSP: no nonce in response\n", "DEBUG: OCSP: Response verify OK\n"}},
        {"/garbage", false, {"ERROR: OCSP: Error in OCSP request: no answer\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string logged;
        EXPECT_EQ(Send(cert.get(), server.Url(c.path), logged).Size() > 0, c.kept);
        ExpectLogged(logged, c.said);
    }
}

TEST_F(OcspRequestTest, NoCardOrNoResponder) {
    JurnTest::OpenSslOcspResponder responder;
    X509Ptr cert = CardCertificate("chip1-vob");
    Remove();
    std::string logged;
    EXPECT_EQ(Send(cert.get(), responder.Url(), logged).Size(), 0u);
    ExpectLogged(logged,
                 {"ERROR: OCSP: no card to verify the response with\n", "ERROR: OCSP: Response Verify Failure ("});

    InsertEIDCard("chip1-vob");
    std::string url;
    {
        LoopbackHttpServer closed;
        url = closed.Url("/ocsp");
    }
    EXPECT_EQ(Send(cert.get(), url, logged).Size(), 0u);
    ExpectLogged(logged, {"ERROR: OCSP: Error connecting to OCSP host: 127.0.0.1\n"});
}

}  // namespace
