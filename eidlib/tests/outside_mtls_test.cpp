// The mutual-TLS client as an outside developer uses it: JSON requests to the tests' HTTPS server on
// loopback, which requires a client certificate; the simulated card signs each handshake (its PIN
// typed on the PIN pad) and its chain goes to the server.
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include "LoopbackHttpServer.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;
using namespace outside_test;
using JurnTest::HttpRequest;
using JurnTest::LoopbackHttpServer;

namespace {

// The header lines that the client or its caller sets, in the order received.
std::vector<std::string> OwnHeaderLines(const std::string& headers) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        for (const char* name : {"Content-Type:", "User-Agent:", "Accept:", "Authorization:"})
            if (line.rfind(name, 0) == 0)
                lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

class OutsideMtls : public OutsideTest {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        // Only the test PKI's TLS CA is trusted for servers.
        setenv("SSL_CERT_FILE", ImageFile("pki/tls-ca.pem").c_str(), 1);
        setenv("SSL_CERT_DIR", ImageFile("pki/no-such-folder").c_str(), 1);
    }
    JurnTest::TlsServerFiles ServerFiles() {
        return {ImageFile("pki/tls-server.pem"), ImageFile("pki/keys/tls-server.key.pem"), ImageFile("pki/chain.pem")};
    }
};

TEST_F(OutsideMtls, JsonRequestsSignedByTheCard) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    const std::string holder = card.getAuthenticationCert().getOwnerName();
    const std::string ca = card.getAuthenticationCert().getIssuerName();
    Control("PinPad B").keypad({AUTH_PIN, AUTH_PIN, AUTH_PIN});

    LoopbackHttpServer server(ServerFiles());
    server.Serve("/status", 200, "application/json", "{\"state\":\"active\"}");
    server.Serve("/refused", 401, "application/json", "{\"error\":\"not authorised\"}");
    const std::string port = std::to_string(server.Port());
    MtlsClient client("127.0.0.1", port.c_str());
    ASSERT_TRUE(client.Connect());

    struct tCase {
        const char* path;
        const char* extraHeader;
        bool json;
        int status;
        const char* answer;
    } cases[] = {
        {"/status", nullptr, true, 200, "{\"state\":\"active\"}"},
        {"/refused", "Authorization: Bearer abc", false, 401, "{\"error\":\"not authorised\"}"},
    };
    size_t requests = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string body = std::string("{\"path\":\"") + c.path + "\"}";
        const std::pair<int, std::string> answer = client.Post(c.extraHeader, c.path, body.c_str(), c.json);
        EXPECT_EQ(answer, std::make_pair(c.status, std::string(c.answer))) << "a refusal is an answer, not an error";

        const HttpRequest request = server.WaitForRequests(++requests).back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, body);
        ASSERT_GE(request.clientChain.size(), 2U);
        EXPECT_EQ(request.clientChain[0], holder) << "the card's authentication certificate";
        EXPECT_EQ(request.clientChain[1], ca);
        std::vector<std::string> expected;
        if (c.json)
            expected.push_back("Content-Type: application/json");
        expected.push_back("User-Agent: Torlanda eID");
        expected.push_back("Accept: application/json");
        if (c.extraHeader != nullptr)
            expected.push_back(c.extraHeader);
        EXPECT_EQ(OwnHeaderLines(request.headers), expected);
    }
    Control("PinPad B").request("keypad clear");
}

TEST_F(OutsideMtls, FailuresReachTheCallerWithTheirCodes) {
    InsertEIDCard("chip1-vob", "PinPad B");
    LoopbackHttpServer server(ServerFiles());
    const std::string port = std::to_string(server.Port());

    MtlsClient unprepared("127.0.0.1", port.c_str());
    EXPECT_EQ(ErrorOf([&] { unprepared.Post(nullptr, "/status", "{}", true); }), Code(0xE1D00212))
        << "Post before Connect";

    MtlsClient client("127.0.0.1", port.c_str());
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "status", "{}", true); }), Code(0xE1D00212));
    EXPECT_TRUE(server.Requests().empty()) << "nothing was sent";

    Control("PinPad B").keypad({"cancel"});
    EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D0021A))
        << "the card's error from the handshake";

    JurnTest::RefusingLoopbackPort refusing;
    const std::string closedPort = std::to_string(refusing.Port());
    MtlsClient nowhere("127.0.0.1", closedPort.c_str());
    ASSERT_TRUE(nowhere.Connect());
    EXPECT_EQ(ErrorOf([&] { nowhere.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D01));
}

// For a program that ends: StopAll from another thread ends a Post that waits for a silent service
// with the connection error (not the service's time-out), a later Post sends nothing, and once the
// SDK has been released a client's Post works again.
TEST_F(OutsideMtls, StopAllEndsThePostsUntilTheSdkIsReleased) {
    InsertEIDCard("chip1-vob", "PinPad B");
    Control("PinPad B").keypad({AUTH_PIN, AUTH_PIN});
    LoopbackHttpServer server(ServerFiles());
    JurnTest::HeldAnswer held({200, "application/json", "{}"});
    server.Handle("/silent", held.Handler());
    server.Serve("/status", 200, "application/json", "{}");
    const std::string port = std::to_string(server.Port());
    {
        MtlsClient client("127.0.0.1", port.c_str());
        ASSERT_TRUE(client.Connect());
        std::thread stopper([&] {
            server.WaitForRequests(1);
            MtlsClient::StopAll();
        });
        EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/silent", "{}", true); }), Code(0xE1D01D01));
        stopper.join();
        EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D01));
        held.Release();
        EXPECT_EQ(server.Requests().size(), 1U) << "nothing sent once stopped";
    }
    QUARN_ReleaseSDK();
    MtlsClient client("127.0.0.1", port.c_str());
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(client.Post(nullptr, "/status", "{}", true).first, 200);
    Control("PinPad B").request("keypad clear");
}

}  // namespace
