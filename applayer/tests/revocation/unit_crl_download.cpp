/*
 * Checks how fetch_CRL_file turns an address into bytes, with loopback servers standing in for the
 * CRL host, the proxy and the PAC host. Each test first makes a ProxySandbox, then registers
 * answers on a server, fetches, and compares the returned bytes. A fetch that fails gives an empty
 * array, so the tests tell failure by size or empty text. Where the request itself matters, they
 * read it back from the server's record.
 */
#include "applayer/revocation/CrlDownload.h"

#include "common/Config.h"
#include "common/Util.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velna;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;
using JurnTest::LoopbackHttpServer;

namespace {

// Takes the length from Size(), so zero bytes inside a binary CRL do not cut the text short.
std::string Text(const CByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

TEST(FetchCrlFile, Answers) {
    JurnTest::ProxySandbox sandbox;
    const std::string crl = Text(JurnTest::ReadBytes(JurnTest::TestPkiPath("crl/citizen-ca.crl")));
    LoopbackHttpServer server;
    server.Serve("/crl/citizen-ca.crl", 200, "application/pkix-crl", crl);
    server.Serve("/error", 500, "text/plain", "broken");
    server.Serve("/huge", 200, "application/pkix-crl", std::string(200 * 1024, 'x'));
    // With no length announced, the limit has to act on the bytes as they arrive: 300 KB against
    // 64 KB here.
    server.Handle("/endless", [](const HttpRequest&) {
        return HttpResponse{200, "application/pkix-crl", std::string(300 * 1024, 'y'), false};
    });
    // The time limit comes first, then the size limit of 65536 bytes. The test CRL must stay
    // within it, or the first row would come back empty too.
    const CrlDownloadLimits limits{30000, 64 * 1024};
    JurnTest::RefusingLoopbackPort refusing;

    struct Row {
        const char* what;
        std::string url;
        std::string expected;
    };
    const Row rows[] = {
        {"the CRL", server.Url("/crl/citizen-ca.crl"), crl},
        {"missing (404)", server.Url("/crl/none.crl"), ""},
        {"server error", server.Url("/error"), ""},
        {"longer than the limit", server.Url("/huge"), ""},
        {"endless bytes without length", server.Url("/endless"), ""},
        {"refused connection", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/a", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Text(fetch_CRL_file(row.url.c_str(), limits)), row.expected) << row.what;

    // The rows run in order, so the first request recorded is the one for the CRL.
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_NE(requests[0].headers.find("User-Agent: Torlanda eID v1"), std::string::npos);
    EXPECT_NE(requests[0].headers.find("Accept: application/x-pkcs7-crl"), std::string::npos);
}

TEST(FetchCrlFile, AddressesThatAreNotFetched) {
    JurnTest::ProxySandbox sandbox;
    for (const char* url : {"", "ldap://127.0.0.1/cn=crl", "file:///etc/passwd", "httpx://127.0.0.1/a.crl"}) {
        // GoogleTest allows one stderr capture at a time, so each round must fetch its captured
        // text before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(fetch_CRL_file(url).Size(), 0u) << url;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "") << url << ": nothing on the host program's standard error";
    }
    EXPECT_EQ(fetch_CRL_file(nullptr).Size(), 0u);
}

TEST(FetchCrlFile, AServerThatNeverAnswersEndsAtTheTimeOut) {
    JurnTest::ProxySandbox sandbox;
    JurnTest::HeldAnswer gate({200, "application/pkix-crl", "late"});
    LoopbackHttpServer server;
    server.Handle("/slow.crl", gate.Handler());
    // The 4-byte answer would fit in 1024 bytes, so only the time limit of 300 can end this fetch.
    const CByteArray bytes = fetch_CRL_file(server.Url("/slow.crl").c_str(), CrlDownloadLimits{300, 1024});
    EXPECT_EQ(bytes.Size(), 0u);
    gate.Release();
}

TEST(FetchCrlFile, GoesThroughTheProxyOfTheSettings) {
    JurnTest::ProxySandbox sandbox;
    LoopbackHttpServer proxy;
    proxy.ServeOthers(200, "application/pkix-crl", "via proxy");
    // Names under .invalid never resolve, so the body can only have come through the proxy.
    const std::string url = "http://crl.invalid/citizen-ca.crl";

    // The manual proxy, with credentials.
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    EXPECT_EQ(Text(fetch_CRL_file(url.c_str())), "via proxy");
    std::vector<HttpRequest> requests = proxy.WaitForRequests(1);
    EXPECT_EQ(requests[0].target, url);
    // alice:s3cret
    EXPECT_NE(requests[0].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos);

    // A PAC file that names the proxy of the settings' fields: the credentials typed for it go too.
    LoopbackHttpServer pacServer;
    JurnTest::UsePacAnswer(pacServer, "PROXY 127.0.0.1:" + std::to_string(proxy.Port()));
    EXPECT_EQ(Text(fetch_CRL_file(url.c_str())), "via proxy");
    requests = proxy.WaitForRequests(2);
    EXPECT_EQ(requests[1].target, url);
    EXPECT_NE(requests[1].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos);

    // A PAC file that names a proxy other than the settings' fields (another port, or none): it
    // gets no credentials.
    JurnTest::RefusingLoopbackPort otherProxy;
    // The settings now name a refusing port while the PAC answer still names the working proxy, so
    // success shows that the PAC answer is followed.
    JurnTest::UseManualProxy(otherProxy.Port(), L"alice", L"s3cret");
    EXPECT_EQ(Text(fetch_CRL_file(url.c_str())), "via proxy");
    JurnTest::UsePacProxy(pacServer, proxy.Port());
    EXPECT_EQ(Text(fetch_CRL_file(url.c_str())), "via proxy");
    // The proxy's record runs on across all four fetches, so indexes 2 and 3 are the two without
    // credentials.
    requests = proxy.WaitForRequests(4);
    for (size_t i = 2; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].target, url);
        EXPECT_EQ(requests[i].headers.find("Proxy-Authorization"), std::string::npos);
    }
}

}  // namespace
