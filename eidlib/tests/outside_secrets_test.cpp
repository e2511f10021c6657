// Secrets given to the SDK never reach the log files, even at the debug level: the PIN given for the
// fingerprints (as text or as the ASCII bytes of a command), the proxy password kept in the
// settings, and the authorisation line of a mutual-TLS request.
#include "OutsideBench.h"

#include "LoopbackHttpServer.h"

#include <cstdlib>
#include <string>

using namespace Velna;
using namespace outside_test;

namespace {

const char PROXY_PASSWORD[] = "Pr0xy-S3cret-Passw0rd";
const char AUTHORISATION[] = "Authorization: Basic QW5hOlMzY3JldC1DbGllbnQ=";

using OutsideSecrets = OutsideTest;

TEST_F(OutsideSecrets, NeverLogged) {
    // Before anything starts the logger: every line is written.
    QUARN_Config(QUARN_PARAM_LOGGING_LEVEL).setString("debug");

    QUARN_Config password(QUARN_PARAM_PROXY_PWD);
    password.setString(PROXY_PASSWORD);
    EXPECT_STREQ(QUARN_Config(QUARN_PARAM_PROXY_PWD).getString(), PROXY_PASSWORD);

    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    EXPECT_TRUE(card.getFingerprintInfo(AUTH_PIN).containsLeftFingerprint());

    setenv("SSL_CERT_FILE", ImageFile("pki/tls-ca.pem").c_str(), 1);
    JurnTest::LoopbackHttpServer server(
        {ImageFile("pki/tls-server.pem"), ImageFile("pki/keys/tls-server.key.pem"), ImageFile("pki/chain.pem")});
    server.Serve("/attributes", 200, "application/json", "{}");
    const std::string port = std::to_string(server.Port());
    MtlsClient client("127.0.0.1", port.c_str());
    ASSERT_TRUE(client.Connect());
    Control("PinPad B").keypad({AUTH_PIN});
    EXPECT_EQ(client.Post(AUTHORISATION, "/attributes", "{}", true).first, 200);
    Control("PinPad B").request("keypad clear");

    const std::string logs = AllLogs();
    ASSERT_NE(logs.find("getFingerprintInfo called with auth_pinCode?: yes"), std::string::npos)
        << "the debug lines are written";
    EXPECT_EQ(logs.find(PROXY_PASSWORD), std::string::npos);
    EXPECT_EQ(logs.find("QW5hOlMzY3JldC1DbGllbnQ="), std::string::npos);
    EXPECT_EQ(logs.find("31323334"), std::string::npos) << "the PIN's digits as command bytes";
}

}  // namespace
