// The card holder's attributes from the agency stand-in: the token request, the query, the answer's
// cases, and the connection's failures (a host that does not resolve, a time-out, a cancelled PIN,
// a server that is not the one asked for).
#include "PluginBench.h"

#include "OutsideCodes.h"

#include <string>

using namespace Velna;
using namespace outside_test;
using namespace plugin_test;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;

namespace {

using Attributes = PluginService;
using Map = std::map<std::string, std::string>;

TEST_F(Attributes, TokenThenQueryForTheCivilNumber) {
    QUARN_EIDCard& card = InsertCard();
    const std::string civilId = card.getID().getCivilianIdNumber();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    // One authentication PIN for the token request and one for the query. Tests in which the token
    // request fails can do with a single PIN.
    Keypad({AUTH_PIN, AUTH_PIN});
    const Reported reported = AskAttributes(civilId);
    EXPECT_TRUE(reported.errors.empty());
    EXPECT_EQ(reported.attributes, (Map{{"Idade", "42"}, {"NomeProprio", "Ana"}}));

    const std::vector<HttpRequest> requests = standIn.Requests();
    // ASSERT, not EXPECT: the lines below index both requests, so the test must stop here when one
    // is missing.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].target, "/token");
    EXPECT_EQ(requests[0].body, "grant_type=client_credentials");
    EXPECT_EQ(JurnTest::HeaderValue(requests[0], "Authorization"), std::string("Basic ") + CREDENTIAL)
        << "the installation's credential, as the setting says \"default\"";
    // HeaderValue gives an empty text when no header line starts with "Content-Type: ", so the
    // token request is expected to carry no such value.
    EXPECT_EQ(JurnTest::HeaderValue(requests[0], "Content-Type"), "") << "a form, not JSON";
    EXPECT_EQ(requests[1].target, ENDPOINT);
    // Compared byte for byte, so the member names, their nesting and the lack of spaces are all
    // fixed by this line.
    EXPECT_EQ(requests[1].body, "{\"_postm_service\":{\"P_NIC\":\"" + civilId + "\"}}");
    EXPECT_EQ(JurnTest::HeaderValue(requests[1], "Authorization"),
              std::string("Bearer ") + JurnTest::AgencyStandIn::ACCESS_TOKEN);
    EXPECT_EQ(JurnTest::HeaderValue(requests[1], "Content-Type"), "application/json");
}

// The query carries the civil number as a JSON text: a number that is not UTF-8 text (the card's
// bytes, or a NUL that the text would end at) is a card data error, and nothing is asked or sent.
TEST_F(Attributes, CivilNumberThatIsNoTextIsRefusedBeforeTheConnection) {
    InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    struct {
        const char* name;
        // A std::string and not a C string, so that the NUL case keeps its tail: "1234", the NUL
        // and "5678" are 9 bytes, where a char pointer would end after 4.
        std::string civilId;
    } cases[] = {
        {"a Latin-1 byte", "1234567\xE9"},        {"a cut sequence", "1234567\xC3"},
        {"an overlong slash", "123\xC0\xAF"},     {"a surrogate", "123\xED\xA0\x80"},
        {"past U+10FFFF", "123\xF4\x90\x80\x80"}, {"a NUL", std::string("1234") + '\0' + "5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a cancel is queued. If the call got as far as asking for a PIN, the error would be
        // PLUGIN_ERR_USER_CANCELED and not the card error expected below.
        Keypad({"cancel"});
        const Reported reported = AskAttributes(c.civilId);
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_CARD_ACCESS});
        EXPECT_EQ(reported.successes, 0);
    }
    EXPECT_TRUE(standIn.Requests().empty());

    Keypad({AUTH_PIN, AUTH_PIN});
    EXPECT_EQ(AskAttributes("12345678 S\xC3\xA1").successes, 1) << "UTF-8 beyond ASCII is text";
    ASSERT_EQ(standIn.Requests().size(), 2U);
    EXPECT_EQ(standIn.Requests()[1].body, "{\"_postm_service\":{\"P_NIC\":\"12345678 S\xC3\xA1\"}}");
}

TEST_F(Attributes, CredentialFromTheSettings) {
    InsertCard();
    const char own[] = "b3duLWNsaWVudDpvd24tc2VjcmV0";
    QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_BASIC_AUTH).setString(own);
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    Keypad({AUTH_PIN, AUTH_PIN});
    const Reported reported = AskAttributes("12345678");
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER}) << "the stand-in knows another credential";
    ASSERT_EQ(standIn.Requests().size(), 1U) << "no query without a token";
    EXPECT_EQ(JurnTest::HeaderValue(standIn.Requests()[0], "Authorization"), std::string("Basic ") + own);
}

TEST_F(Attributes, AnswerCases) {
    InsertCard();
    // These letters alone are 1 MiB, so the JSON around them takes the body past the limit.
    const std::string big(1024 * 1024, 'a');
    // Null Entries and an empty Entry are well-formed answers that hold no data and have their own
    // error, while a missing Entry is a malformed answer and so a server error. Status 200 and 202
    // are accepted; 203 is refused even with a good body. A number loses its fraction (42.7 gives
    // "42") and a null gives an empty text.
    struct {
        const char* name;
        HttpResponse answer;
        // Looked at only when error is 0; the failing cases leave it empty.
        Map attributes;
        int error;  // 0: the attributes arrive
    } cases[] = {
        {"a text, a number and a null",
         JsonAnswer(200, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana Sá\",\"Altura\":42.7,\"Morada\":null}}}"),
         {{"Altura", "42"}, {"Morada", ""}, {"Nome", "Ana Sá"}},
         0},
        {"a name given twice keeps its first value",
         JsonAnswer(202, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\",\"Nome\":\"Rui\"}}}"),
         {{"Nome", "Ana"}},
         0},
        {"true", JsonAnswer(200, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\",\"Vivo\":true}}}"), {}, PLUGIN_ERR_SERVER},
        {"an array", JsonAnswer(200, "{\"Entries\":{\"Entry\":{\"Nomes\":[\"Ana\"]}}}"), {}, PLUGIN_ERR_SERVER},
        {"Entries null", JsonAnswer(200, "{\"Entries\":null}"), {}, PLUGIN_ERR_NO_CARD_HOLDER_DATA},
        {"an empty Entry", JsonAnswer(200, "{\"Entries\":{\"Entry\":{}}}"), {}, PLUGIN_ERR_NO_CARD_HOLDER_DATA},
        {"no Entry", JsonAnswer(200, "{\"Entries\":{}}"), {}, PLUGIN_ERR_SERVER},
        {"names compared with their case",
         JsonAnswer(200, "{\"entries\":{\"entry\":{\"Nome\":\"Ana\"}}}"),
         {},
         PLUGIN_ERR_SERVER},
        {"not JSON", JsonAnswer(200, "{\"Entries\":"), {}, PLUGIN_ERR_SERVER},
        // The card's TLS client itself ends a transfer past 1 MiB: the service's fault, not its
        // certificate's.
        {"over 1 MiB", JsonAnswer(200, "{\"Entries\":{\"Entry\":{\"Nome\":\"" + big + "\"}}}"), {}, PLUGIN_ERR_SERVER},
        {"nested too deep",
         JsonAnswer(200, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\"}},\"x\":" + std::string(40, '[') +
                             std::string(40, ']') + "}"),
         {},
         PLUGIN_ERR_SERVER},
        {"HTTP 203", JsonAnswer(203, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\"}}}"), {}, PLUGIN_ERR_SERVER},
        {"HTTP 401", JsonAnswer(401, "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\"}}}"), {}, PLUGIN_ERR_SERVER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, so no answer set for an earlier case is left over.
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        standIn.AttributesAnswer(c.answer);
        Keypad({AUTH_PIN, AUTH_PIN});
        const Reported reported = AskAttributes("12345678");
        EXPECT_EQ(reported.callbacks(), 1);
        if (c.error == 0) {
            EXPECT_EQ(reported.successes, 1);
            EXPECT_EQ(reported.attributes, c.attributes);
        } else {
            // Comparing the whole vector demands this code and no second error beside it.
            EXPECT_EQ(reported.errors, std::vector<int>{c.error});
        }
    }
}

// Whatever is wrong with the token answer, the outcome is the same: one server error, no success,
// and the token request as the only one that arrived.
TEST_F(Attributes, TokenAnswerWithoutTokenSendsNoQuery) {
    InsertCard();
    // The line break is written as JSON escapes, so it becomes a real CR LF only once the answer
    // is parsed; in an Authorization header it would begin a new header line. The 203 case holds a
    // well-formed token, so the status alone must be enough to refuse it.
    struct {
        const char* name;
        HttpResponse answer;
    } cases[] = {
        {"no access_token", JsonAnswer(200, "{\"token_type\":\"Bearer\"}")},
        {"an empty access_token", JsonAnswer(200, "{\"access_token\":\"\"}")},
        {"a number", JsonAnswer(200, "{\"access_token\":42}")},
        {"a line break", JsonAnswer(200, "{\"access_token\":\"abc\\r\\nX-Injected: 1\"}")},
        {"not JSON", JsonAnswer(200, "access_token=abc")},
        {"HTTP 203", JsonAnswer(203, "{\"access_token\":\"abc\"}")},
        {"HTTP 401", JsonAnswer(401, "{\"error\":\"invalid_client\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        standIn.TokenAnswers(c.answer);
        Keypad({AUTH_PIN});
        const Reported reported = AskAttributes("12345678");
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER});
        EXPECT_EQ(reported.successes, 0);
        // The count comes first because the next line indexes the list. Together they show that
        // the one request was the token's and not a query.
        ASSERT_EQ(standIn.Requests().size(), 1U);
        EXPECT_EQ(standIn.Requests()[0].target, "/token");
    }
}

// JSON is UTF-8 text: an answer holding other bytes is the service's error wherever they stand,
// and a token from such an answer is never sent.
TEST_F(Attributes, AnswersThatAreNoUtf8TextAreTheServicesError) {
    InsertCard();
    const std::string token = JurnTest::AgencyStandIn::ACCESS_TOKEN;
    // The '@' marks where WithBytes puts the bytes under test. "Nota" stands beside Entries and
    // never shows up in the attributes, yet bad bytes there must still fail the whole answer.
    struct {
        const char* where;
        std::string tokenAnswer;  // empty: the stand-in's own
        std::string attributesAnswer;
        Map attributes;  // when the bytes are valid
    } places[] = {
        {"an attribute's value", "", "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana @\"}}}", {{"Nome", "Ana @"}}},
        {"an attribute's name", "", "{\"Entries\":{\"Entry\":{\"Nome @\":\"Ana\"}}}", {{"Nome @", "Ana"}}},
        {"a member not read", "", "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\"}},\"Nota\":\"@\"}", {{"Nome", "Ana"}}},
        {"the token answer",
         "{\"access_token\":\"" + token + "\",\"token_type\":\"Bearer @\"}",
         "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\"}}}",
         {{"Nome", "Ana"}}},
    };
    // Every place is tried with every byte sequence, valid ones too, so a reader that refused all
    // bytes beyond ASCII would fail here as well.
    for (const auto& place : places) {
        for (const AnswerBytes& bytes : ANSWER_BYTES) {
            SCOPED_TRACE(std::string(bytes.name) + " in " + place.where);
            JurnTest::AgencyStandIn& standIn = StartStandIn();
            if (!place.tokenAnswer.empty())
                standIn.TokenAnswers(JsonAnswer(200, WithBytes(place.tokenAnswer, bytes.bytes)));
            standIn.AttributesAnswer(JsonAnswer(200, WithBytes(place.attributesAnswer, bytes.bytes)));
            Keypad({AUTH_PIN, AUTH_PIN});
            const Reported reported = AskAttributes("12345678");
            ExpectSuccessOrServerError(reported, bytes.valid);
            if (bytes.valid) {
                Map expected;
                for (const auto& [name, value] : place.attributes)
                    expected.emplace(WithBytes(name, bytes.bytes), WithBytes(value, bytes.bytes));
                // The bytes may stand in the name or in the value, so both went through WithBytes
                // to build the expected map.
                EXPECT_EQ(reported.attributes, expected);
            } else if (!place.tokenAnswer.empty()) {
                // Checked only where the token answer held the bytes. In the other places the
                // token was good, so the query had rightly been sent before its answer was
                // refused.
                EXPECT_EQ(standIn.Requests().size(), 1U) << "no query with that token";
            }
        }
    }
}

TEST_F(Attributes, HostThatDoesNotResolve) {
    InsertCard();
    PointServicesAt("no-such-host.invalid", "443");
    const Reported reported = AskAttributes("12345678");
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_INTERNET});
}

// A proxy that refuses to open the tunnel to the service: the service was not reached, which the
// error callback may name with the proxy's refusal; nothing reached the service and no PIN was
// asked. The activation reports it alike.
TEST_F(Attributes, AProxyThatRefusesTheTunnelIsNoServiceError) {
    QUARN_EIDCard& card = InsertCard();
    // Runs although nothing may reach it: its empty list at the end shows that the plug-in did not
    // go round the proxy and connect directly.
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    JurnTest::LoopbackHttpServer proxy;
    proxy.ServeOthers(403, "text/html", "<html><body>Forbidden.</body></html>");
    QUARN_Config(QUARN_PARAM_PROXY_HOST).setString("127.0.0.1");
    QUARN_Config(QUARN_PARAM_PROXY_PORT).setLong(proxy.Port());
    // The destructor clears the proxy host on every way out of the test, an exception included.
    // Otherwise later tests in the same process would be sent to a proxy that no longer listens.
    struct tRestored {
        ~tRestored() { QUARN_Config(QUARN_PARAM_PROXY_HOST).setString(""); }
    } restored;
    // With only a cancel to give, a PIN request would end in PLUGIN_ERR_USER_CANCELED. The
    // internet error below therefore also shows that no PIN was asked.
    Keypad({"cancel"});
    Reported reported = AskAttributes("12345678");
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_INTERNET});
    EXPECT_EQ(reported.proxyRefusal, 403);
    Keypad({"cancel"});
    reported = Activate(1, card);
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_INTERNET});
    EXPECT_EQ(proxy.Requests().size(), 2U) << "each asked the proxy for its tunnel";
    EXPECT_TRUE(standIn.Requests().empty());
}

TEST_F(Attributes, CancelledPinInTheHandshake) {
    InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    Keypad({"cancel"});
    const Reported reported = AskAttributes("12345678");
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_USER_CANCELED});
    EXPECT_TRUE(standIn.Requests().empty());
}

// Both servers must end in the certificate's own error and not in the general server error, and
// before the token request with the credential goes out.
TEST_F(Attributes, ServerOfAnotherNameOrCaIsRefused) {
    InsertCard();
    for (const char* server : {"tls-server-other-host", "tls-server-rogue"}) {
        SCOPED_TRACE(server);
        JurnTest::AgencyStandIn& standIn = StartStandIn(server);
        Keypad({AUTH_PIN});
        const Reported reported = AskAttributes("12345678");
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER_CERT});
        EXPECT_TRUE(standIn.Requests().empty()) << "nothing was sent to it";
    }
}

// The SDK's client gives up after its fixed 30 s; the stand-in holds the query until it does.
TEST_F(Attributes, ServiceSlowerThanTheClientsTimeOut) {
    InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    HttpResponse slow = JsonAnswer(200, "{}");
    // Holds the query's answer back until the client hangs up. The token is still answered at
    // once, so it is the query that times out, and the test lasts as long as the client waits.
    slow.untilClientLeaves = true;
    standIn.AttributesAnswer(slow);
    Keypad({AUTH_PIN, AUTH_PIN});
    const Reported reported = AskAttributes("12345678");
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_TIMEOUT});
}

// Runs both services with debug logging and then searches the logs for three secrets: the
// credential, the access token and the challenge's signature.
TEST_F(Attributes, SecretsNeverLogged) {
    // Before anything starts the logger: every line is written.
    QUARN_Config(QUARN_PARAM_LOGGING_LEVEL).setString("debug");
    QUARN_EIDCard& card = InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    Keypad({AUTH_PIN, AUTH_PIN});
    EXPECT_EQ(AskAttributes("12345678").successes, 1);

    // In the order the activation needs them: authentication for the first request, the signature
    // PIN for the challenge, and authentication again for the validation.
    Keypad({AUTH_PIN, SIGN_PIN, AUTH_PIN});
    EXPECT_EQ(Activate(1, card).successes, 1);
    const std::string validation = standIn.Requests().back().body;
    // 13 is the length of the text searched for, quotes and colon included, so this is the
    // position of the value's first character. The value runs to the next quote, which Base64
    // cannot contain.
    const size_t signatureAt = validation.find("\"signature\":\"") + 13;
    const std::string signature = validation.substr(signatureAt, validation.find('"', signatureAt) - signatureAt);
    // With an empty or stunted signature the last search below would prove nothing.
    ASSERT_GT(signature.size(), 100U);

    const std::string logs = AllLogs();
    // A secret missing from empty logs means nothing, so first one line from each of the two
    // services must be there.
    ASSERT_NE(logs.find("startGetCardHolderHOXANService: success"), std::string::npos) << "the debug lines are written";
    ASSERT_NE(logs.find("ValidateResponse->status: OK"), std::string::npos);
    EXPECT_EQ(logs.find(CREDENTIAL), std::string::npos);
    EXPECT_EQ(logs.find(JurnTest::AgencyStandIn::ACCESS_TOKEN), std::string::npos);
    // The first 40 characters are enough, and they also find a signature that was logged cut
    // short.
    EXPECT_EQ(logs.find(signature.substr(0, 40)), std::string::npos);
}

}  // namespace
