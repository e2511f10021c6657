#include "applayer/certificates/CryptoFwk.h"
#include "applayer/network/ProxyChoice.h"
#include "applayer/revocation/CrlDownload.h"

#include "common/Config.h"
#include "common/MWException.h"
#include "common/Util.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/ocsp.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Velna;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;
using JurnTest::LoopbackHttpServer;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

OcspRequestPtr ParseRequest(const std::string& der) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(der.data());
    return OcspRequestPtr(d2i_OCSP_REQUEST(nullptr, &data, static_cast<long>(der.size())));
}

// One bit of the answer's signature changed.
std::string Tampered(const std::string& answer) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(answer.data());
    OcspResponsePtr response(d2i_OCSP_RESPONSE(nullptr, &data, static_cast<long>(answer.size())));
    OcspBasicResponsePtr basic(OCSP_response_get1_basic(response.get()));
    const ASN1_BIT_STRING* signature = OCSP_resp_get0_signature(basic.get());
    const_cast<unsigned char*>(ASN1_STRING_get0_data(signature))[10] ^= 0x01;
    OcspResponsePtr changed(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
    unsigned char* der = nullptr;
    const int length = i2d_OCSP_RESPONSE(changed.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

class OcspClientTest : public ::testing::Test {
protected:
    OcspCertIdPtr IdOf(const std::string& card) {
        X509Ptr cert = APL_CryptoFwk::ParseCertificate(ReadBytes(JurnTest::CardFilePath(card, "3F005F00EF09")));
        return fwk().GetOCSPCertId(cert.get(), issuer.get());
    }
    // The framework, made after the settings of the test.
    APL_CryptoFwk& fwk() {
        if (!m_fwk)
            m_fwk = std::make_unique<APL_CryptoFwkQuarn>();
        return *m_fwk;
    }
    int Ask(const std::string& url, OCSP_CERTID* id) {
        OcspResponsePtr response;
        return fwk().GetOCSPResponse(url.c_str(), id, response, issuer.get(), trusted);
    }

    JurnTest::ProxySandbox sandbox;
    X509Ptr issuer = APL_CryptoFwk::ParseCertificate(ReadBytes(TestPkiPath("citizen-ca.der")));
    std::vector<CByteArray> trusted = {ReadBytes(TestPkiPath("root-ca.der")), ReadBytes(TestPkiPath("citizen-ca.der"))};
    std::unique_ptr<APL_CryptoFwkQuarn> m_fwk;
};

// The statuses of the responder, for certificates that name it, and the answer handed out.
TEST_F(OcspClientTest, StatusesFromOpenSslOcsp) {
    JurnTest::OpenSslOcspResponder responder;
    LoopbackHttpServer files;
    JurnTest::LoopbackPki pki(files.Url(""), responder.Url());
    const CByteArray issuerDer = ReadBytes(pki.Path("citizen-ca.der"));
    const std::vector<CByteArray> anchors = {ReadBytes(pki.Path("root-ca.der")), issuerDer};
    struct Row {
        const char* card;
        int code;
    };
    for (const Row& row : {Row{"chip1-vob", REVOCATION_GOOD}, Row{"chip1-vob-revoked", REVOCATION_REVOKED},
                           Row{"chip1-vob-suspended", REVOCATION_ON_HOLD}}) {
        for (const char* role : {"auth", "sign"}) {
            CByteArray answer;
            const CByteArray cert = ReadBytes(pki.CardCertificate(row.card, role));
            EXPECT_EQ(fwk().ValidateOCSP(cert, issuerDer, anchors, &answer), row.code) << row.card << " " << role;
            const unsigned char* data = answer.GetBytes();
            OcspResponsePtr parsed(d2i_OCSP_RESPONSE(nullptr, &data, static_cast<long>(answer.Size())));
            EXPECT_TRUE(parsed) << row.card;
        }
    }
    // A serial number that the responder does not know.
    ASN1_INTEGER* serial = ASN1_INTEGER_new();
    ASN1_INTEGER_set(serial, 0x1234);
    OcspCertIdPtr unknown(OCSP_cert_id_new(EVP_sha1(), X509_get_subject_name(issuer.get()),
                                           X509_get0_pubkey_bitstr(issuer.get()), serial));
    ASN1_INTEGER_free(serial);
    EXPECT_EQ(Ask(responder.Url(), unknown.get()), REVOCATION_UNKNOWN);

    // A certificate that names no responder: unknown, without any request.
    CByteArray none;
    EXPECT_EQ(fwk().ValidateOCSP(ReadBytes(pki.Path("citizen-crl-only.der")), issuerDer, anchors, &none),
              REVOCATION_UNKNOWN);
    EXPECT_EQ(none.Size(), 0u);
    // Bytes that are no certificate: an error, not an exception.
    EXPECT_EQ(fwk().ValidateOCSP(CByteArray(), issuerDer, anchors, nullptr), REVOCATION_ERROR);
}

// Responders that answer wrongly, too much, too late or not at all.
TEST_F(OcspClientTest, AnswersThatAreRefused) {
    OcspCertIdPtr id = IdOf("chip1-vob");
    LoopbackHttpServer server;
    JurnTest::HeldAnswer gate({200, "application/ocsp-response", "late"});
    server.Handle("/good", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
    });
    server.Handle("/other-nonce", [this](const HttpRequest& request) {
        OcspRequestPtr sent = ParseRequest(request.body);
        OcspCertIdPtr sentId(OCSP_CERTID_dup(OCSP_onereq_get0_id(OCSP_request_onereq_get0(sent.get(), 0))));
        OcspRequestPtr another = fwk().BuildOCSPRequest(sentId.get());
        return HttpResponse{200, "application/ocsp-response",
                            JurnTest::OcspAnswer(JurnTest::OcspRequestDer(another.get()))};
    });
    server.Handle("/bad-signature", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", Tampered(JurnTest::OcspAnswer(request.body))};
    });
    server.Handle("/foreign-signer", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body, "rogue-ca")};
    });
    server.Serve("/malformed", 200, "application/ocsp-response", "this is no OCSP response");
    server.Handle("/endless", [](const HttpRequest&) {
        return HttpResponse{200, "application/ocsp-response", "\x30\x84\x7f\xff\xff\xff" + std::string(300000, 'x'),
                            false};
    });
    server.Handle("/slow", gate.Handler());

    // The good answer is asked with the default limits: a busy machine may take longer than the
    // short wait below to make it.
    EXPECT_EQ(Ask(server.Url("/good"), id.get()), REVOCATION_GOOD);
    OcspLimits limits;
    limits.waitMs = 300;
    fwk().setOcspLimits(limits);
    struct Row {
        const char* path;
        int code;
    };
    const Row rows[] = {
        {"/other-nonce", REVOCATION_ERROR}, {"/bad-signature", REVOCATION_ERROR}, {"/foreign-signer", REVOCATION_ERROR},
        {"/malformed", REVOCATION_ERROR},   {"/endless", REVOCATION_ERROR},       {"/missing", REVOCATION_ERROR},
        {"/slow", REVOCATION_ERROR},
    };
    for (const Row& row : rows) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Ask(server.Url(row.path), id.get()), row.code) << row.path;
        // Bounded by the limits, not by the server.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << row.path;
    }
    gate.Release();

    JurnTest::RefusingLoopbackPort refusing;
    EXPECT_EQ(Ask("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/ocsp", id.get()), REVOCATION_CONNECT);
    EXPECT_EQ(Ask("not a url", id.get()), REVOCATION_ERROR);
    EXPECT_THROW(Ask("", id.get()), CMWException);
    EXPECT_THROW(Ask(server.Url("/good"), nullptr), CMWException);

    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/good");
    EXPECT_NE(requests[0].headers.find("User-Agent: Torlanda eID v1"), std::string::npos);
    EXPECT_NE(requests[0].headers.find("Content-Type: application/ocsp-request"), std::string::npos);
    // No proxy: no proxy credentials, whatever the settings hold.
    EXPECT_EQ(requests[0].headers.find("Proxy-Authorization"), std::string::npos);
}

// The manual proxy and then a PAC file, each named while the framework lives, send the request
// through the recording proxy, which forwards it to the responder.
TEST_F(OcspClientTest, ThroughTheProxy) {
    OcspCertIdPtr id = IdOf("chip1-vob-revoked");
    LoopbackHttpServer responder;
    responder.Handle("/ocsp", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
    });
    LoopbackHttpServer proxy;
    proxy.Handle(responder.Url("/ocsp"), JurnTest::ForwardToOrigin);
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Ask(responder.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing on the host program's standard error";
    std::vector<HttpRequest> seen = proxy.WaitForRequests(1);
    EXPECT_EQ(seen[0].target, responder.Url("/ocsp"));
    EXPECT_NE(seen[0].headers.find("Proxy-Authorization: basic YWxpY2U6czNjcmV0"), std::string::npos);
    // The proxy forwarded it without its own header.
    EXPECT_EQ(responder.WaitForRequests(1)[0].headers.find("Proxy-Authorization"), std::string::npos);

    // A PAC file that names the proxy of the settings' fields: the credentials typed for it go with
    // the request.
    LoopbackHttpServer pacServer;
    JurnTest::UsePacAnswer(pacServer, "PROXY 127.0.0.1:" + std::to_string(proxy.Port()));
    EXPECT_EQ(Ask(responder.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    seen = proxy.WaitForRequests(2);
    EXPECT_EQ(seen[1].target, responder.Url("/ocsp"));
    EXPECT_NE(seen[1].headers.find("Proxy-Authorization: basic YWxpY2U6czNjcmV0"), std::string::npos);

    // The credentials were typed for another proxy (or none): a proxy that the PAC file names gets none.
    JurnTest::RefusingLoopbackPort otherProxy;
    JurnTest::UseManualProxy(otherProxy.Port(), L"alice", L"s3cret");
    EXPECT_EQ(Ask(responder.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    JurnTest::UsePacProxy(pacServer, proxy.Port());
    EXPECT_EQ(Ask(responder.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    seen = proxy.WaitForRequests(4);
    for (size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].target, responder.Url("/ocsp"));
        EXPECT_EQ(seen[i].headers.find("Proxy-Authorization"), std::string::npos);
    }
}

// What a PAC file answers is followed by the OCSP and the CRL clients alike, whatever the case of its
// keywords. HTTP proxies (PROXY, HTTP) carry both requests; the CRL goes through SOCKS proxies and
// begins TLS with an HTTPS proxy (which this test cannot make trusted), where the OCSP client, which
// speaks only to HTTP proxies, sends nothing. A proxy that cannot be used (without a host, without a
// port a request can use, of an unknown kind) sends nothing at all: neither directly to the
// responder or the CRL's server, which would answer, nor to a port of a library's choosing. Only
// DIRECT, or no answer, sends the requests direct.
TEST_F(OcspClientTest, PacAnswersAreFollowedByEveryClient) {
    OcspCertIdPtr id = IdOf("chip1-vob-revoked");
    LoopbackHttpServer origin;
    origin.Handle("/ocsp", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
    });
    origin.Serve("/citizen-ca.crl", 200, "application/pkix-crl", "the CRL");
    LoopbackHttpServer proxy;
    proxy.AcceptOtherProtocols();
    proxy.HandleOthers(JurnTest::ForwardToOrigin);
    LoopbackHttpServer ipv6Proxy{JurnTest::OnIpv6Loopback{}};
    ipv6Proxy.HandleOthers(JurnTest::ForwardToOrigin);
    const std::string port = std::to_string(proxy.Port());
    const std::string ipv6Port = std::to_string(ipv6Proxy.Port());
    const std::string originAddress = "127.0.0.1:" + std::to_string(origin.Port());
    enum Way { kMisconfigured, kDirect, kHttp, kHttpIpv6, kSocks4, kSocks5, kTls };
    struct Row {
        std::string answer;
        Way way;
        std::string named;  // kMisconfigured: the proxy as the failure names it
    };
    const Row rows[] = {
        {"PROXY 127.0.0.1", kMisconfigured, "127.0.0.1"},
        {"PROXY 127.0.0.1; DIRECT", kMisconfigured, "127.0.0.1"},
        {"PROXY 127.0.0.1:0", kMisconfigured, "127.0.0.1"},
        {"PROXY 127.0.0.1:70000", kMisconfigured, "127.0.0.1"},
        {"PROXY 127.0.0.1:http", kMisconfigured, "127.0.0.1"},
        {"PROXY 127.0.0.1:" + port + "x", kMisconfigured, "127.0.0.1"},
        {"PROXY [::1]", kMisconfigured, "[::1]"},
        {"PROXY ::1:" + ipv6Port, kMisconfigured, "[::1:" + ipv6Port + "]"},
        {"PROXY :" + port, kMisconfigured, "PROXY :" + port},
        {"PROXY", kMisconfigured, "PROXY"},
        {"SOCKS :" + port + "; DIRECT", kMisconfigured, "SOCKS :" + port},
        {"QUIC 127.0.0.1:" + port, kMisconfigured, "QUIC 127.0.0.1:" + port},
        {"127.0.0.1:" + port, kMisconfigured, "127.0.0.1:" + port},
        {"http=127.0.0.1:" + port, kMisconfigured, "http=127.0.0.1:" + port},
        {"DIRECT", kDirect, ""},
        {"direct; PROXY 127.0.0.1:" + port, kDirect, ""},
        {"", kDirect, ""},
        {"PROXY 127.0.0.1:" + port + "; DIRECT", kHttp, ""},
        {"proxy 127.0.0.1:" + port, kHttp, ""},
        {"HTTP 127.0.0.1:" + port, kHttp, ""},
        {"  Proxy   127.0.0.1:" + port + " ;DIRECT", kHttp, ""},
        // Empty entries are passed over; white space of any kind around an entry and its parts
        // (the answer is a JavaScript text, in which \n is a line end) is none of it.
        {"; PROXY 127.0.0.1:" + port, kHttp, ""},
        {" ;PROXY 127.0.0.1:" + port, kHttp, ""},
        {"PROXY 127.0.0.1:" + port + "\\n", kHttp, ""},
        {"PROXY 127.0.0.1:" + port + "\\r\\n", kHttp, ""},
        {"PROXY 127.0.0.1 :" + port, kHttp, ""},
        {"\\tSOCKS5\\t127.0.0.1 : " + port + "\\v", kSocks5, ""},
        {" ;\\t; ", kDirect, ""},
        {";; DIRECT; PROXY 127.0.0.1:" + port, kDirect, ""},
        {"; PROXY :" + port, kMisconfigured, "PROXY :" + port},
        {"PROXY [::1]:" + ipv6Port, kHttpIpv6, ""},
        {"SOCKS 127.0.0.1:" + port, kSocks4, ""},
        {"socks4 127.0.0.1:" + port + "; PROXY 127.0.0.1:" + port, kSocks4, ""},
        {"SOCKS5 127.0.0.1:" + port, kSocks5, ""},
        {"Socks5 127.0.0.1:" + port, kSocks5, ""},
        {"HTTPS 127.0.0.1:" + port, kTls, ""},
        {"https 127.0.0.1:" + port, kTls, ""},
    };
    // A manual proxy with credentials, which the PAC file hides: its credentials go to none of these.
    JurnTest::RefusingLoopbackPort manualProxy;
    JurnTest::UseManualProxy(manualProxy.Port(), L"alice", L"s3cret");
    LoopbackHttpServer pacServer;
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.answer + "\"");
        JurnTest::UsePacAnswer(pacServer, row.answer);
        const size_t direct = origin.Requests().size();
        const size_t proxied = proxy.Requests().size();
        const size_t proxied6 = ipv6Proxy.Requests().size();
        const ProxyChoice choice = proxyOfTheMoment(origin.Url("/ocsp"));
        const int ocsp = Ask(origin.Url("/ocsp"), id.get());
        const CByteArray crlBytes = fetch_CRL_file(origin.Url("/citizen-ca.crl").c_str());
        const std::string crl(reinterpret_cast<const char*>(crlBytes.GetBytes()), crlBytes.Size());
        const std::vector<HttpRequest> seen = proxy.Requests();
        const std::vector<HttpRequest> seen6 = ipv6Proxy.Requests();
        EXPECT_EQ(choice.kind, row.way == kMisconfigured ? ProxyChoice::Misconfigured
                               : row.way == kDirect      ? ProxyChoice::Direct
                                                         : ProxyChoice::Proxy);
        EXPECT_FALSE(choice.takesTheSettingsCredentials());
        switch (row.way) {
        case kMisconfigured:
            EXPECT_EQ(choice.name(), row.named);
            EXPECT_EQ(ocsp, REVOCATION_CONNECT);
            EXPECT_EQ(crl, "");
            EXPECT_EQ(origin.Requests().size(), direct) << "a request went direct";
            EXPECT_EQ(seen.size(), proxied);
            EXPECT_EQ(seen6.size(), proxied6);
            break;
        case kDirect:
            EXPECT_EQ(ocsp, REVOCATION_REVOKED);
            EXPECT_EQ(crl, "the CRL");
            EXPECT_EQ(origin.Requests().size(), direct + 2);
            EXPECT_EQ(seen.size(), proxied);
            break;
        case kHttp:
        case kHttpIpv6: {
            const std::vector<HttpRequest>& through = row.way == kHttp ? seen : seen6;
            const size_t before = row.way == kHttp ? proxied : proxied6;
            EXPECT_EQ(ocsp, REVOCATION_REVOKED);
            EXPECT_EQ(crl, "the CRL");
            ASSERT_EQ(through.size(), before + 2);
            EXPECT_EQ(through[before].target, origin.Url("/ocsp"));
            EXPECT_EQ(through[before + 1].target, origin.Url("/citizen-ca.crl"));
            for (size_t i = before; i < through.size(); ++i)
                EXPECT_EQ(through[i].headers.find("Proxy-Authorization"), std::string::npos) << through[i].target;
            break;
        }
        case kSocks4:
        case kSocks5:
            // The OCSP client sends nothing; the CRL goes through the SOCKS proxy, which relays it.
            EXPECT_EQ(ocsp, REVOCATION_CONNECT);
            EXPECT_EQ(crl, "the CRL");
            ASSERT_EQ(seen.size(), proxied + 1);
            EXPECT_EQ(seen[proxied].method, row.way == kSocks4 ? "SOCKS4" : "SOCKS5");
            EXPECT_EQ(seen[proxied].target, originAddress);
            EXPECT_EQ(seen[proxied].headers.find("alice"), std::string::npos);
            EXPECT_EQ(origin.Requests().size(), direct + 1);
            break;
        case kTls:
            EXPECT_EQ(ocsp, REVOCATION_CONNECT);
            EXPECT_EQ(crl, "");
            ASSERT_EQ(seen.size(), proxied + 1);
            EXPECT_EQ(seen[proxied].method, "TLS");
            EXPECT_EQ(origin.Requests().size(), direct) << "a request went direct";
            break;
        }
    }
}

}  // namespace

namespace {

// A TLS server certificate of the test PKI (issued by tls-ca, with the key they share), for the responder.
JurnTest::TlsServerFiles TlsResponder(const std::string& certificate) {
    return {TestPkiPath(certificate + ".pem"), TestPkiPath("keys/tls-server.key.pem"), ""};
}

// https: the responder's certificate must chain to the system's CA certificates (SSL_CERT_FILE
// here) and name the host it was asked at.
TEST_F(OcspClientTest, OverTls) {
    const std::string tlsCa = TestPkiPath("tls-ca.pem");
    OcspCertIdPtr id = IdOf("chip1-vob-suspended");
    struct Row {
        const char* what;
        const char* served;
        std::string trusted;
        int code;
    };
    const Row rows[] = {
        {"trusted, for this address", "tls-server", tlsCa, REVOCATION_ON_HOLD},
        {"not trusted", "tls-server", TestPkiPath("root-ca.pem"), REVOCATION_CONNECT},
        {"trusted, for another name", "tls-server-other-host", tlsCa, REVOCATION_CONNECT},
    };
    for (const Row& row : rows) {
        LoopbackHttpServer server(TlsResponder(row.served));
        server.Handle("/ocsp", [](const HttpRequest& request) {
            return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
        });
        sandbox.env.Set("SSL_CERT_FILE", row.trusted);
        EXPECT_EQ(Ask(server.Url("/ocsp"), id.get()), row.code) << row.what;
        EXPECT_EQ(server.Requests().size(), row.code == REVOCATION_CONNECT ? 0u : 1u) << row.what;
    }
}

// An https responder behind the proxy is reached through a tunnel: TLS runs end to end, so the
// responder's certificate is still checked here.
TEST_F(OcspClientTest, OverTlsThroughTheProxy) {
    LoopbackHttpServer server(TlsResponder("tls-server"));
    server.Handle("/ocsp", [](const HttpRequest& request) {
        return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
    });
    LoopbackHttpServer proxy;
    proxy.TunnelConnects();
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    OcspCertIdPtr id = IdOf("chip1-vob-revoked");

    sandbox.env.Set("SSL_CERT_FILE", TestPkiPath("tls-ca.pem"));
    EXPECT_EQ(Ask(server.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    std::vector<HttpRequest> seen = proxy.WaitForRequests(1);
    EXPECT_EQ(seen[0].method, "CONNECT");
    EXPECT_EQ(seen[0].target, "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_NE(seen[0].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos);
    EXPECT_EQ(server.Requests().size(), 1u);

    // The same tunnel when a PAC file names the proxy of the settings' fields.
    LoopbackHttpServer pacServer;
    JurnTest::UsePacAnswer(pacServer, "PROXY 127.0.0.1:" + std::to_string(proxy.Port()));
    EXPECT_EQ(Ask(server.Url("/ocsp"), id.get()), REVOCATION_REVOKED);
    seen = proxy.WaitForRequests(2);
    EXPECT_EQ(seen[1].method, "CONNECT");
    EXPECT_NE(seen[1].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos);
    EXPECT_EQ(server.Requests().size(), 2u);

    sandbox.env.Set("SSL_CERT_FILE", TestPkiPath("root-ca.pem"));
    EXPECT_EQ(Ask(server.Url("/ocsp"), id.get()), REVOCATION_CONNECT);
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
