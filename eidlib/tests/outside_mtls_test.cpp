// The mutual-TLS client as an outside developer uses it: JSON requests to the tests' HTTPS server on
// loopback, which requires a client certificate; the simulated card signs each handshake (its PIN
// typed on the PIN pad) and its chain goes to the server.
#include "HeldCalls.h"
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include "LoopbackHttpServer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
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
    // A server that answers /status, and a client of it, connected.
    struct tStatusService {
        explicit tStatusService(const JurnTest::TlsServerFiles& files)
            : server(files), port(std::to_string(server.Port())), client("127.0.0.1", port.c_str()) {
            server.Serve("/status", 200, "application/json", "{}");
            connected = client.Connect();
        }
        LoopbackHttpServer server;
        std::string port;
        MtlsClient client;
        bool connected = false;
    };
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

    // A proxy of the settings that cannot be used is the settings' fault, not the connection's:
    // nothing is sent, neither to it nor direct, and no PIN is asked.
    QUARN_Config(QUARN_PARAM_PROXY_HOST).setString("127.0.0.1");
    QUARN_Config(QUARN_PARAM_PROXY_PORT).setLong(0);
    const size_t served = server.Requests().size();
    MtlsClient behindProxy("127.0.0.1", port.c_str());
    ASSERT_TRUE(behindProxy.Connect());
    EXPECT_EQ(ErrorOf([&] { behindProxy.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D05));
    EXPECT_EQ(server.Requests().size(), served);
    QUARN_Config(QUARN_PARAM_PROXY_HOST).setString("");
}

// A failed request names the proxy it took, as its first Post chose it, without asking the settings
// or a PAC file again: a file whose answer has changed since names another one, which the request
// never took. Each Connect chooses anew.
TEST_F(OutsideMtls, AFailedRequestNamesTheProxyItTook) {
    struct tProxy {
        bool named;
        std::string host;
        long port;
        bool fromPac;
    };
    const auto proxyOf = [](const MtlsClient& client) {
        tProxy proxy{false, "left over", 99, true};
        proxy.named = client.GetProxyOfRequests(&proxy.host, &proxy.port, &proxy.fromPac);
        return proxy;
    };
    JurnTest::RefusingLoopbackPort service;
    JurnTest::RefusingLoopbackPort firstProxy;
    JurnTest::RefusingLoopbackPort laterProxy;
    const std::string servicePort = std::to_string(service.Port());
    LoopbackHttpServer pacServer;
    // The file's answer at each fetch: it changes every time.
    const std::vector<std::string> answers = {"PROXY 127.0.0.1:" + std::to_string(firstProxy.Port()), "PROXY 127.0.0.1",
                                              "PROXY :3129", "PROXY 127.0.0.1:" + std::to_string(laterProxy.Port())};
    std::atomic<size_t> fetches{0};
    pacServer.Handle("/proxy.pac", [&](const HttpRequest&) {
        const std::string& answer = answers[std::min(fetches++, answers.size() - 1)];
        return JurnTest::HttpResponse{200, "application/x-ns-proxy-autoconfig",
                                      "function FindProxyForURL(url, host) { return \"" + answer + "\"; }"};
    });
    struct tRestored {
        ~tRestored() {
            QUARN_Config(QUARN_PARAM_PROXY_PACFILE).setString("");
            QUARN_Config(QUARN_PARAM_PROXY_HOST).setString("");
        }
    } restored;

    MtlsClient client("127.0.0.1", servicePort.c_str());
    ASSERT_TRUE(client.Connect());
    tProxy proxy = proxyOf(client);
    EXPECT_FALSE(proxy.named) << "no request yet";
    EXPECT_EQ(proxy.host, "");
    EXPECT_EQ(proxy.port, 0);
    EXPECT_FALSE(proxy.fromPac);

    QUARN_Config(QUARN_PARAM_PROXY_PACFILE).setString(pacServer.Url("/proxy.pac").c_str());
    for (int post = 0; post < 2; ++post) {
        EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D01));
        proxy = proxyOf(client);
        EXPECT_TRUE(proxy.named);
        EXPECT_EQ(proxy.host, "127.0.0.1");
        EXPECT_EQ(proxy.port, firstProxy.Port());
        EXPECT_TRUE(proxy.fromPac);
    }
    EXPECT_EQ(fetches.load(), 1U) << "the connection's requests asked the file once";

    // Each next Connect asks again: now the file names a proxy without a port, which nothing is sent
    // to, then one without a host, which names none.
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(proxyOf(client).named);
    EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D05));
    proxy = proxyOf(client);
    EXPECT_TRUE(proxy.named);
    EXPECT_EQ(proxy.host, "127.0.0.1");
    EXPECT_EQ(proxy.port, 0);
    EXPECT_TRUE(proxy.fromPac);
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D05));
    EXPECT_FALSE(proxyOf(client).named);

    // The manual proxy of the settings.
    QUARN_Config(QUARN_PARAM_PROXY_PACFILE).setString("");
    QUARN_Config(QUARN_PARAM_PROXY_HOST).setString("127.0.0.1");
    QUARN_Config(QUARN_PARAM_PROXY_PORT).setLong(laterProxy.Port());
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(0xE1D01D01));
    proxy = proxyOf(client);
    EXPECT_TRUE(proxy.named);
    EXPECT_EQ(proxy.host, "127.0.0.1");
    EXPECT_EQ(proxy.port, laterProxy.Port());
    EXPECT_FALSE(proxy.fromPac);
}

// A proxy that refuses to open the tunnel to the service is the proxy's refusal, which the client
// tells with its status, not the service's failure: the code of a service that cannot be reached
// (a 407, which asks for a user name and password, its own), and nothing reaches the service nor
// asks the card. A proxy whose name does not resolve cannot be reached either.
TEST_F(OutsideMtls, AProxyThatRefusesTheTunnelIsNamedWithItsRefusal) {
    LoopbackHttpServer service(ServerFiles());
    service.Serve("/status", 200, "application/json", "{}");
    const std::string servicePort = std::to_string(service.Port());
    LoopbackHttpServer proxy;
    std::atomic<int> refusal{0};
    proxy.HandleOthers([&](const HttpRequest&) {
        return JurnTest::HttpResponse{refusal.load(), "text/html", "<html><body>Refused.</body></html>"};
    });
    struct tRestored {
        ~tRestored() { QUARN_Config(QUARN_PARAM_PROXY_HOST).setString(""); }
    } restored;
    QUARN_Config(QUARN_PARAM_PROXY_PORT).setLong(proxy.Port());
    const struct {
        const char* proxyHost;
        int refusal;
        uint32_t code;
        int told;
    } cases[] = {
        {"127.0.0.1", 403, 0xE1D01D01, 403},
        {"127.0.0.1", 502, 0xE1D01D01, 502},
        {"127.0.0.1", 407, 0xE1D01D06, 407},
        {"no-such-proxy.invalid", 0, 0xE1D01D01, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.proxyHost) + " " + std::to_string(c.refusal));
        refusal = c.refusal;
        QUARN_Config(QUARN_PARAM_PROXY_HOST).setString(c.proxyHost);
        const size_t asked = proxy.Requests().size();
        MtlsClient client("127.0.0.1", servicePort.c_str());
        ASSERT_TRUE(client.Connect());
        EXPECT_EQ(client.GetProxyRefusal(), 0) << "before the first Post";
        EXPECT_EQ(ErrorOf([&] { client.Post(nullptr, "/status", "{}", true); }), Code(c.code));
        EXPECT_EQ(client.GetProxyRefusal(), c.told);
        if (c.refusal != 0) {
            ASSERT_EQ(proxy.Requests().size(), asked + 1);
            EXPECT_EQ(proxy.Requests().back().method + " " + proxy.Requests().back().target,
                      "CONNECT 127.0.0.1:" + servicePort);
        }
        std::string host;
        EXPECT_TRUE(client.GetProxyOfRequests(&host, nullptr, nullptr));
        EXPECT_EQ(host, c.proxyHost);
    }
    EXPECT_TRUE(service.Requests().empty()) << "nothing reached the service";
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

// A program that ends stops the requests, ends the SDK and then joins its threads: the Post that
// waits for the service ends at the stop, with the connection error, not at the service's time-out,
// although the SDK's end allowed requests again before the Post looked.
TEST_F(OutsideMtls, APostStoppedBeforeTheSdkEndsEndsAtTheStop) {
    InsertEIDCard("chip1-vob", "PinPad B");
    Control("PinPad B").keypad({AUTH_PIN});
    LoopbackHttpServer server(ServerFiles());
    JurnTest::HeldAnswer held({200, "application/json", "{}"});
    server.Handle("/silent", held.Handler());
    const std::string port = std::to_string(server.Port());
    MtlsClient client("127.0.0.1", port.c_str());
    ASSERT_TRUE(client.Connect());
    long error = 0;
    std::thread poster([&] { error = ErrorOf([&] { client.Post(nullptr, "/silent", "{}", true); }); });
    server.WaitForRequests(1);
    MtlsClient::StopAll();
    QUARN_ReleaseSDK();
    poster.join();
    held.Release();
    EXPECT_EQ(error, Code(0xE1D01D01)) << "not the time-out's 0xE1D01D07";
}

// The handshake's card signature is a call on the card's reader: it takes its turn with the other
// calls on that reader, of the host and of other clients, as they do with each other. A call that
// holds the reader makes the Post wait; a Post in its handshake (the PIN typed on the PIN pad)
// makes the others wait. None fails as if the reader were busy.
enum tOnTheReader { PIN_ENTRY, TRANSACTION_OPEN, TRIES_READ, ANOTHER_CLIENT };

struct tTurns {
    const char* name;
    tOnTheReader other;
};

void PrintTo(const tTurns& turns, std::ostream* out) { *out << turns.name; }

class APostOnTheReader : public OutsideMtls, public ::testing::WithParamInterface<tTurns> {};
class DuringAPostsHandshake : public OutsideMtls, public ::testing::WithParamInterface<tTurns> {};

// What is under way on the reader when the Post comes: a PIN entry on another thread, which holds
// the reader (the Post waits for it), or a transaction that the host opened, which holds the card,
// not the SDK's calls (the Post signs inside it, from another thread). Either way the Post takes
// its turn and is answered.
TEST_P(APostOnTheReader, TakesItsTurn) {
    const tOnTheReader holder = GetParam().other;
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    tStatusService status(ServerFiles());
    ASSERT_TRUE(status.connected);

    std::atomic<bool> verified{false};
    std::unique_ptr<tHostCall> entry;
    if (holder == PIN_ENTRY) {
        entry = std::make_unique<tHostCall>([&] {
            unsigned long tries = 0;
            verified = card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).verifyPin("", tries, false);
        });
        StopOnHang(Control("PinPad B").waitKeypad(HANG), "the PIN entry does not reach the PIN pad");
    } else {
        Reader("PinPad B").BeginTransaction();
    }
    std::pair<int, std::string> answer(0, "");
    long error = 0;
    tHostCall post([&] { error = ErrorOf([&] { answer = status.client.Post(nullptr, "/status", "{}", true); }); });
    if (holder == PIN_ENTRY)
        post.WaitInsideOrDone();
    Control("PinPad B").keypad({AUTH_PIN, AUTH_PIN});
    post.Join();
    if (entry) {
        entry->Join();
        EXPECT_TRUE(verified);
    } else {
        Reader("PinPad B").EndTransaction();
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(answer.first, 200);
    Control("PinPad B").request("keypad clear");
}

// What comes while a Post's handshake holds the reader (its PIN entry): a read of the tries left,
// or another client's Post to a server of its own. It waits for the handshake, then answers.
TEST_P(DuringAPostsHandshake, CallsOnTheReaderWaitForIt) {
    const tOnTheReader waiter = GetParam().other;
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    QUARN_Pin& authentication = card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
    LoopbackHttpServer server(ServerFiles());
    LoopbackHttpServer otherServer(ServerFiles());
    for (LoopbackHttpServer* each : {&server, &otherServer})
        each->Serve("/status", 200, "application/json", "{}");
    const std::string port = std::to_string(server.Port());
    const std::string otherPort = std::to_string(otherServer.Port());
    MtlsClient client("127.0.0.1", port.c_str());
    MtlsClient otherClient("127.0.0.1", otherPort.c_str());
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(otherClient.Connect());

    int status = 0;
    long error = 0;
    tHostCall post([&] { error = ErrorOf([&] { status = client.Post(nullptr, "/status", "{}", true).first; }); });
    StopOnHang(Control("PinPad B").waitKeypad(HANG), "the handshake does not reach the PIN pad");
    std::atomic<bool> typed{false};
    bool typedWhenAnswered = false;
    long answer = 0;
    long otherError = 0;
    tHostCall other([&] {
        otherError = ErrorOf([&] {
            answer = waiter == TRIES_READ ? authentication.getTriesLeft()
                                          : otherClient.Post(nullptr, "/status", "{}", true).first;
        });
        typedWhenAnswered = typed;
    });
    other.WaitInsideOrDone();
    typed = true;
    Control("PinPad B").keypad({AUTH_PIN, AUTH_PIN});
    post.Join();
    other.Join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(otherError, 0) << "not the busy reader's 0xE1D00227";
    EXPECT_EQ(answer, waiter == TRIES_READ ? 3L : 200L);
    EXPECT_TRUE(typedWhenAnswered) << "answered before the handshake's PIN was typed";
    Control("PinPad B").request("keypad clear");
}

INSTANTIATE_TEST_SUITE_P(Holders, APostOnTheReader,
                         ::testing::Values(tTurns{"BehindAPinEntryOnAnotherThread", PIN_ENTRY},
                                           tTurns{"InsideATransactionTheHostOpened", TRANSACTION_OPEN}),
                         [](const auto& info) { return std::string(info.param.name); });
// A Post whose handshake waits for its turn on the reader, behind another thread's PIN entry, when
// a stop (MtlsClient::StopAll) or the SDK's end overtakes it: once the entry is done it fails with
// the error of what overtook it, without using the card and without starting the SDK again (the
// handshake would sign with the PIN typed next).
enum tOvertaker { STOP_ALL, RELEASE_SDK };

struct tOvertaking {
    const char* name;
    tOvertaker overtaker;
    long error;
};

void PrintTo(const tOvertaking& overtaking, std::ostream* out) { *out << overtaking.name; }

class APostWaitingForTheReader : public OutsideMtls, public ::testing::WithParamInterface<tOvertaking> {};

TEST_P(APostWaitingForTheReader, OvertakenFailsWithoutTheCard) {
    const tOvertaking& overtaking = GetParam();
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    tStatusService status(ServerFiles());
    ASSERT_TRUE(status.connected);

    tHostCall entry([&] {
        unsigned long tries = 0;
        card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).verifyPin("", tries, false);
    });
    StopOnHang(Control("PinPad B").waitKeypad(HANG), "the PIN entry does not reach the PIN pad");
    std::unique_ptr<tHostCall> release;
    if (overtaking.overtaker == RELEASE_SDK) {
        release = std::make_unique<tHostCall>([] { QUARN_ReleaseSDK(); });
        release->WaitInsideOrDone();
    }
    long error = 0;
    tHostCall post([&] { error = ErrorOf([&] { status.client.Post(nullptr, "/status", "{}", true); }); });
    post.WaitInsideOrDone();
    if (overtaking.overtaker == STOP_ALL)
        MtlsClient::StopAll();
    Control("PinPad B").clearLog();
    Control("PinPad B").keypad({AUTH_PIN, AUTH_PIN});
    entry.Join();
    post.Join();
    if (release)
        release->Join();

    EXPECT_EQ(error, Code(overtaking.error));
    EXPECT_TRUE(status.server.Requests().empty());
    for (const std::string& line : Control("PinPad B").log())
        EXPECT_TRUE(line.rfind("apdu ", 0) != 0 || line.rfind("apdu 0020", 0) == 0)
            << "a command other than the entry's PIN verification: " << line;
    Control("PinPad B").request("keypad clear");
}

INSTANTIATE_TEST_SUITE_P(Overtaken, APostWaitingForTheReader,
                         ::testing::Values(tOvertaking{"ByAStop", STOP_ALL, 0xE1D01D01},
                                           tOvertaking{"ByTheSdksEnd", RELEASE_SDK, 0xE1D02002}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Waiters, DuringAPostsHandshake,
                         ::testing::Values(tTurns{"ATriesRead", TRIES_READ}, tTurns{"AnotherClient", ANOTHER_CLIENT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
