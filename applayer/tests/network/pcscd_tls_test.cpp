// The TLS client authenticated by the card: the simulated card signs the handshake for OpenSSL's
// own server (which verifies the client certificate) and for the tests' HTTPS server, which gives
// the JSON answers; the server is trusted through SSL_CERT_FILE only and checked against the host
// name; card, transfer and argument errors become their codes.
#include "CertsDirectory.h"
#include "LoopbackHttpServer.h"
#include "PcscdAppLayer.h"
#include "PcscdProgramLog.h"
#include "Programs.h"
#include "RevocationServers.h"
#include "ProxySandbox.h"
#include "TestPki.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/SSLConnection.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"
#include "common/Config.h"

#include <sys/stat.h>

#include <openssl/evp.h>

#include <future>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;
using JurnTest::BackgroundProgram;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;
using JurnTest::LoopbackHttpServer;
using JurnTest::TestPkiPath;
using Velna::p15test::CScriptedPinDialogs;

namespace {

const char HOLDER_NAME[] = "Ana Luísa Conceição Vaz Brandão";
const char CITIZEN_CA_NAME[] = "Torlanda Test Citizen CA 001";
const char ROOT_NAME[] = "Torlanda Test Root CA";

JurnTest::TlsServerFiles ServerFiles(const std::string& certificate) {
    return {TestPkiPath(certificate + ".pem"), TestPkiPath("keys/tls-server.key.pem"), TestPkiPath("chain.pem")};
}

// PSO: COMPUTE DIGITAL SIGNATURE, the card's signature command.
size_t CardSignatures(const std::vector<std::string>& commands) {
    size_t count = 0;
    for (const std::string& command : commands)
        count += command.rfind("002A9E9A", 0) == 0 ? 1 : 0;
    return count;
}

// The header lines that the connection or its caller sets, in the order received.
std::vector<std::string> OwnHeaderLines(const std::string& headers) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        for (const char* name : {"Content-Type:", "User-Agent:", "Accept:", "Authorization:", "X-Request:"})
            if (line.rfind(name, 0) == 0)
                lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

class TlsConnection : public PcscdAppLayerTest {
protected:
    void SetUp() override {
        // Only the test PKI's TLS CA is trusted for servers.
        sandbox.env.Set("SSL_CERT_FILE", TestPkiPath("tls-ca.pem"));
        sandbox.env.Set("SSL_CERT_DIR", TestPkiPath("no-such-folder"));
        // The certificates directory of an installation: the root the card's chain ends in.
        certificates.Add("root-ca");
    }

    // The card in reader A, its PIN answered once per signature.
    void InsertCard(const std::string& card = "chip1-vob") {
        InsertEIDCard(card);
        for (int i = 0; i < 4; i++)
            dialogs.answers.push_back({DLG_OK, AUTH_PIN, ""});
    }

    std::pair<int, std::string> Post(SSLConnection& connection, const char* path, const char* body,
                                     const char* extraHeader = nullptr, bool json = true) {
        EXPECT_TRUE(connection.connectToServer());
        return connection.Post(extraHeader, path, body, json);
    }

    JurnTest::ProxySandbox sandbox;
    JurnTest::CertsDirectory certificates;
    CScriptedPinDialogs dialogs;
};

class OpenSslServer : public TlsConnection, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenSslServer, VerifiesTheClientCertificateOfTheHandshakeTheCardSigned) {
    InsertCard(GetParam());
    // The server would take TLS 1.3 as well.
    BackgroundProgram server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", TestPkiPath("tls-server.pem"),
                              "-key", TestPkiPath("keys/tls-server.key.pem"), "-Verify", "2", "-verify_return_error",
                              "-CAfile", TestPkiPath("chain.pem"), "-naccept", "1"});
    const std::string banner = "ACCEPT 127.0.0.1:";
    const std::string port = server.WaitForLine(banner).substr(banner.size());
    ASSERT_GT(std::atoi(port.c_str()), 0) << port;

    SSLConnection connection("127.0.0.1", port.c_str());
    auto answer = std::async(std::launch::async, [&] { return Post(connection, "/status", "{\"ping\":1}"); });
    // OpenSSL's server prints what it received; the answer is typed on its input.
    const std::string received = server.WaitForOutput("{\"ping\":1}");
    server.Write(
        "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
        "Connection: close\r\n\r\n{\"pong\":1}\n");
    const std::pair<int, std::string> result = answer.get();
    server.CloseInput();

    EXPECT_EQ(result, std::make_pair(200, std::string("{\"pong\":1}\n")));
    EXPECT_NE(received.find("depth=0 "), std::string::npos) << received;
    // TLS 1.2 (TLS 1.3 suites are named TLS_...), the card's signature PKCS#1 v1.5 (not RSA-PSS).
    EXPECT_NE(received.find("CIPHER is ECDHE-RSA-"), std::string::npos) << received;
    EXPECT_NE(received.find("Peer signature type: RSA\n"), std::string::npos) << received;
    EXPECT_EQ(received.find("verify error"), std::string::npos) << received;
    EXPECT_NE(received.find("POST /status HTTP/1.1"), std::string::npos) << received;
    EXPECT_EQ(CardSignatures(Bench().Commands("Reader A")), 1U) << "the card signed the handshake";
    EXPECT_EQ(dialogs.Calls().size(), 1U) << "the authentication PIN was asked";
}

INSTANTIATE_TEST_SUITE_P(BothChips, OpenSslServer, ::testing::Values("chip0-vob", "chip1-kal"), CardCaseName);

struct tAnswerCase {
    const char* name;
    int status;
    const char* body;
    bool json;
    const char* extraHeader;
};

TEST_F(TlsConnection, AnswersOfTheServiceAreReturnedAsTheyCame) {
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    const tAnswerCase cases[] = {
        {"ok", 200, "{\"state\":\"active\"}", true, nullptr},
        {"refused", 401, "{\"error\":\"not authorised\"}", true, "Authorization: Bearer abc"},
        {"malformed", 200, "{\"state\": [unterminated", false, "X-Request: 7"},
    };
    for (const tAnswerCase& c : cases)
        server.Serve(std::string("/") + c.name, c.status, "application/json", c.body);

    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
    ASSERT_TRUE(connection.connectToServer());
    size_t requests = 0;
    for (const tAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/") + c.name;
        const std::string body = std::string("{\"case\":\"") + c.name + "\"}";
        EXPECT_EQ(connection.Post(c.extraHeader, path.c_str(), body.c_str(), c.json),
                  std::make_pair(c.status, std::string(c.body)));

        const HttpRequest request = server.WaitForRequests(++requests).back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, body);
        EXPECT_EQ(request.clientChain, (std::vector<std::string>{HOLDER_NAME, CITIZEN_CA_NAME, ROOT_NAME}));
        // The header lines in their order, the caller's last.
        std::vector<std::string> expected;
        if (c.json)
            expected.push_back("Content-Type: application/json");
        expected.push_back("User-Agent: Torlanda eID");
        expected.push_back("Accept: application/json");
        if (c.extraHeader != nullptr)
            expected.push_back(c.extraHeader);
        EXPECT_EQ(OwnHeaderLines(request.headers), expected);
    }
    // Each connection is signed by the card: the server closes after every answer. The PIN that
    // the first handshake asked stays verified on the card: the connection asks it once.
    EXPECT_EQ(CardSignatures(Bench().Commands("Reader A")), requests);
    EXPECT_EQ(dialogs.Calls().size(), 1U) << "the authentication PIN asked once";

    // The card's key method stays with the connection's key: a software key signs as usual.
    EvpPkeyPtr softwareKey(EVP_RSA_gen(2048));
    ASSERT_TRUE(softwareKey);
    EvpMdCtxPtr signing(EVP_MD_CTX_new());
    const unsigned char message[] = "software";
    size_t length = 0;
    ASSERT_EQ(EVP_DigestSignInit(signing.get(), nullptr, EVP_sha256(), nullptr, softwareKey.get()), 1);
    ASSERT_EQ(EVP_DigestSign(signing.get(), nullptr, &length, message, sizeof message), 1);
    std::vector<unsigned char> signature(length);
    ASSERT_EQ(EVP_DigestSign(signing.get(), signature.data(), &length, message, sizeof message), 1);
    EvpMdCtxPtr verifying(EVP_MD_CTX_new());
    ASSERT_EQ(EVP_DigestVerifyInit(verifying.get(), nullptr, EVP_sha256(), nullptr, softwareKey.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(verifying.get(), signature.data(), length, message, sizeof message), 1);
    EXPECT_EQ(CardSignatures(Bench().Commands("Reader A")), requests);
}

// The client chain is the authentication certificate's chain in the card's certificate store: the
// card does not list its root, which comes from the certificates directory when that holds it.
TEST_F(TlsConnection, ClientChainGoesUpTheCardsCertificateStore) {
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    JurnTest::CertsDirectory empty;
    struct {
        const char* name;
        std::string directory;
        std::vector<std::string> chain;
    } cases[] = {
        {"root in the certificates directory", certificates.Path(), {HOLDER_NAME, CITIZEN_CA_NAME, ROOT_NAME}},
        // The built-in root ends the card's chain when the directory lacks it.
        {"no root in the certificates directory", empty.Path(), {HOLDER_NAME, CITIZEN_CA_NAME, ROOT_NAME}},
    };
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        APL_Config(CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR).setString(c.directory.c_str(), false);
        // A new card object, which makes its certificate store anew.
        InsertCard();
        SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
        EXPECT_EQ(Post(connection, "/status", "{}").first, 200);
        EXPECT_EQ(server.WaitForRequests(++requests).back().clientChain, c.chain);
    }
}

TEST_F(TlsConnection, ServersThatTheSystemBundleDoesNotTrustForTheAddressAreRefused) {
    InsertCard();
    struct tServerCase {
        const char* certificate;
        const char* host;
    } cases[] = {
        {"tls-server-other-host", "127.0.0.1"},
        {"tls-server-rogue", "127.0.0.1"},
        // The citizen CA goes to the server in the client chain; it is not trusted for servers.
        {"tls-server-citizen-ca", "localhost"},
    };
    for (const tServerCase& c : cases) {
        SCOPED_TRACE(c.certificate);
        LoopbackHttpServer server(ServerFiles(c.certificate));
        server.ServeOthers(200, "application/json", "{}");
        SSLConnection connection(c.host, std::to_string(server.Port()).c_str());
        ExpectError(VELNA_TLS_UNKNOWN_ERROR, [&] { Post(connection, "/status", "{}"); });
        EXPECT_TRUE(server.Requests().empty());
    }
    // The same server with its own certificate, under both of its names.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        LoopbackHttpServer server(ServerFiles("tls-server"));
        server.ServeOthers(200, "application/json", "{}");
        SSLConnection connection(host, std::to_string(server.Port()).c_str());
        EXPECT_EQ(Post(connection, "/status", "{}").first, 200) << host;
    }
}

TEST_F(TlsConnection, InTestModeTheTestCaFileIsTrustedAsWell) {
    InsertCard();
    // The system bundle trusts another CA; the test certificates folder holds the server's CA.
    sandbox.env.Set("SSL_CERT_FILE", TestPkiPath("root-ca.pem"));
    const std::string folder = sandbox.dir / "certs_test";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const CByteArray testCa = JurnTest::ReadBytes(TestPkiPath("tls-ca.pem"));
    std::ofstream(folder + "/ruwa-test.pem", std::ios::binary)
        .write(reinterpret_cast<const char*>(testCa.GetBytes()), static_cast<std::streamsize>(testCa.Size()));
    sandbox.WriteUserStore("[Software\\JURN\\general]\ncerts_dir_test=sz:" + folder + "\n");
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());

    ExpectError(VELNA_TLS_UNKNOWN_ERROR, [&] { Post(connection, "/status", "{}"); });
    struct TestMode {
        TestMode() { CConfig::SetTestMode(true); }
        ~TestMode() { CConfig::SetTestMode(false); }
    } testMode;
    EXPECT_EQ(Post(connection, "/status", "{}").first, 200);
}

// In test mode without the test CA file (as in the demo, whose test certificates folder holds the
// cards' CAs only), the system bundle still serves, and each request logs the file it failed to load.
TEST_F(TlsConnection, InTestModeAMissingTestCaFileIsLoggedByItsPath) {
    InsertCard();
    const std::string folder = sandbox.dir / "certs_test";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    sandbox.WriteUserStore("[Software\\JURN\\general]\ncerts_dir_test=sz:" + folder + "\n");
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
    struct TestMode {
        TestMode() { CConfig::SetTestMode(true); }
        ~TestMode() { CConfig::SetTestMode(false); }
    } testMode;
    const std::map<std::string, size_t> before = LogSizes();

    EXPECT_EQ(Post(connection, "/status", "{}").first, 200);
    const std::string logs = LogLinesSince(before);
    EXPECT_NE(logs.find("Failed to load the test CA file " + folder + "/ruwa-test.pem: "), std::string::npos) << logs;
    EXPECT_EQ(logs.find("cacerts.pem"), std::string::npos) << logs;
}

// Answers are held to 1 MiB: one byte more ends the transfer with the limit's own error (no fault of
// the connection or of the server's certificate), and the connection serves the next request as before.
TEST_F(TlsConnection, AnswersLongerThanOneMebibyteAreRefused) {
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    const std::string longest(SSLConnection::MAX_RESPONSE_BYTES, 'a');
    server.Serve("/longest", 200, "application/json", longest);
    server.Serve("/longer", 200, "application/json", longest + "a");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
    ExpectError(VELNA_ERR_LIMIT, [&] { Post(connection, "/longer", "{}"); });
    const std::pair<int, std::string> answer = Post(connection, "/longest", "{}");
    EXPECT_EQ(answer.first, 200);
    EXPECT_EQ(answer.second.size(), longest.size());
    EXPECT_TRUE(answer.second == longest);
}

TEST_F(TlsConnection, AServerThatDoesNotAnswerInTimeIsATimeOut) {
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    JurnTest::HeldAnswer held({200, "application/json", "{}"});
    server.Handle("/slow", held.Handler());
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str(), 2000);
    ExpectError(VELNA_TLS_CONNECTION_TIMEOUT, [&] { Post(connection, "/slow", "{}"); });
    held.Release();
}

// Requests that share one limit: once one has used it up, the next sends nothing and is a time-out,
// until the next connectToServer begins a new limit (a client kept for later exchanges).
TEST_F(TlsConnection, ARequestWithNothingLeftOfASharedLimitSendsNothingUntilTheNextConnect) {
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    HttpResponse silent{200, "application/json", "{}"};
    silent.untilClientLeaves = true;
    server.Handle("/silent", [&](const HttpRequest&) { return silent; });
    server.Serve("/quick", 200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str(), 1000);
    connection.shareOneLimit();
    ASSERT_TRUE(connection.connectToServer());
    ExpectError(VELNA_TLS_CONNECTION_TIMEOUT, [&] { connection.Post(nullptr, "/silent", "{}", true); });
    ExpectError(VELNA_TLS_CONNECTION_TIMEOUT, [&] { connection.Post(nullptr, "/quick", "{}", true); });
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_TRUE(connection.connectToServer());
    EXPECT_EQ(connection.Post(nullptr, "/quick", "{}", true).first, 200);
}

// A service time-out outside its bound is the settings file's fault, logged as a value of the wrong
// type is: an error naming the key, its section and the file it was read from, once however many
// connections read it; the bound or the default is used.
TEST_F(TlsConnection, AServiceTimeOutOutsideItsBoundIsLoggedOnceWithItsFile) {
    const struct {
        const char* name;
        bool machine;  // stored in the machine's file, the user's having none
        const char* stored;
        long usedMs;
        std::string said;
    } cases[] = {
        {"above the bound", false, "dword:601", 600000, "601 seconds, above its bound: 600 are used"},
        {"zero", false, "dword:0", 30000, "0 seconds, not a number above 0: the default, 30, is used"},
        {"the largest dword, the machine's", true, "dword:4294967295", 600000,
         "4294967295 seconds, above its bound: 600 are used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = std::string("[Software\\JURN\\general]\nservice_timeout=") + c.stored + "\n";
        sandbox.WriteUserStore(c.machine ? "[Software\\JURN\\general]\n" : content);
        sandbox.WriteMachineStore(c.machine ? content : "");
        const std::map<std::string, size_t> before = LogSizes();
        for (int request = 0; request < 3; ++request) {
            SSLConnection connection("127.0.0.1", "443");
            EXPECT_EQ(SSLConnection::SettingTimeoutMs(), c.usedMs);
        }
        const std::string file = c.machine ? sandbox.MachineStore() : sandbox.UserStore();
        const std::string line =
            "ERROR: The setting service_timeout of [Software\\JURN\\general] in " + file + " is " + c.said + "\n";
        const std::string logs = LogLinesSince(before);
        EXPECT_NE(logs.find(line), std::string::npos) << logs;
        size_t mentions = 0;
        for (size_t at = logs.find("service_timeout"); at != std::string::npos;
             at = logs.find("service_timeout", at + 1))
            ++mentions;
        EXPECT_EQ(mentions, 1U) << "once: " << logs;
    }
}

// For a program that ends: a request that waits for a silent service ends with a connection error
// (not at its time-out, set far off here), later requests send nothing, and once requests are
// allowed again the same connection works.
TEST_F(TlsConnection, StoppedRequestsEndWithoutWaitingForTheService) {
    struct AllowedAgainAtTheEnd {
        ~AllowedAgainAtTheEnd() { SSLConnection::allowRequestsAgain(); }
    } allowedAgain;
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    JurnTest::HeldAnswer held({200, "application/json", "{}"});
    server.Handle("/silent", held.Handler());
    server.Serve("/quick", 200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str(), 600000);
    std::thread stopper([&] {
        server.WaitForRequests(1);
        SSLConnection::stopAllRequests();
    });
    ExpectError(VELNA_TLS_CONNECTION_ERROR, [&] { Post(connection, "/silent", "{}"); });
    stopper.join();
    ExpectError(VELNA_TLS_CONNECTION_ERROR, [&] { Post(connection, "/quick", "{}"); });
    held.Release();
    EXPECT_EQ(server.Requests().size(), 1u);
    SSLConnection::allowRequestsAgain();
    EXPECT_EQ(Post(connection, "/quick", "{}").first, 200);
}

// Through a proxy the connection runs in a tunnel. The proxy credentials of the settings go to the
// proxy of the settings' fields they were typed for, also when a PAC file names it, never to
// another proxy that a PAC file names.
TEST_F(TlsConnection, ProxyCredentialsGoToTheSettingsProxyOnly) {
    InsertCard();
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    LoopbackHttpServer proxy;
    proxy.TunnelConnects();
    LoopbackHttpServer pacServer;
    JurnTest::RefusingLoopbackPort otherProxy;
    const auto throughTheProxy = [&] {
        SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
        EXPECT_EQ(Post(connection, "/status", "{}").first, 200);
    };
    JurnTest::UseManualProxy(proxy.Port(), L"alice", L"s3cret");
    throughTheProxy();
    JurnTest::UsePacAnswer(pacServer, "PROXY 127.0.0.1:" + std::to_string(proxy.Port()));
    throughTheProxy();
    JurnTest::UseManualProxy(otherProxy.Port(), L"alice", L"s3cret");
    throughTheProxy();
    JurnTest::UsePacProxy(pacServer, proxy.Port());
    throughTheProxy();
    const std::vector<HttpRequest> seen = proxy.WaitForRequests(4);
    ASSERT_EQ(seen.size(), 4u);
    for (const HttpRequest& request : seen) {
        EXPECT_EQ(request.method, "CONNECT");
        EXPECT_EQ(request.target, "127.0.0.1:" + std::to_string(server.Port()));
    }
    // alice:s3cret
    const char credentials[] = "Proxy-Authorization: Basic YWxpY2U6czNjcmV0";
    EXPECT_NE(seen[0].headers.find(credentials), std::string::npos);
    EXPECT_NE(seen[1].headers.find(credentials), std::string::npos);
    EXPECT_EQ(seen[2].headers.find("Proxy-Authorization"), std::string::npos);
    EXPECT_EQ(seen[3].headers.find("Proxy-Authorization"), std::string::npos);
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(TlsConnection, ACancelledPinFailsThatTransferOnly) {
    InsertCard();
    dialogs.answers.clear();
    dialogs.answers.push_back({DLG_CANCEL, "", ""});
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { Post(connection, "/status", "{}"); });
    EXPECT_TRUE(server.Requests().empty());

    // A later transfer that fails for a network reason gives the network's code.
    JurnTest::RefusingLoopbackPort refusing;
    SSLConnection refused("127.0.0.1", std::to_string(refusing.Port()).c_str());
    ExpectError(VELNA_TLS_CONNECTION_ERROR, [&] { Post(refused, "/status", "{}"); });
    dialogs.answers.push_back({DLG_OK, AUTH_PIN, ""});
    EXPECT_EQ(Post(connection, "/status", "{}").first, 200);
}

TEST_F(TlsConnection, ArgumentAndCardErrorsSendNothing) {
    LoopbackHttpServer server(ServerFiles("tls-server"));
    server.ServeOthers(200, "application/json", "{}");
    SSLConnection connection("127.0.0.1", std::to_string(server.Port()).c_str());
    ExpectError(VELNA_ERR_CHECK, [&] { connection.Post(nullptr, "/status", "{}", true); });
    ASSERT_TRUE(connection.connectToServer());
    ExpectError(VELNA_ERR_CHECK, [&] { connection.Post(nullptr, "status", "{}", true); });
    ExpectError(VELNA_ERR_CHECK, [&] { connection.Post(nullptr, nullptr, "{}", true); });
    // No card in any reader.
    Remove();
    ExpectError(VELNA_ERR_NO_CARD, [&] { connection.Post(nullptr, "/status", "{}", true); });
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
