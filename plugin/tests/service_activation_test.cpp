// Certificate activation against the agency stand-in, the simulated card signing the handshake and
// the challenge on the PIN-pad reader.
#include "PluginBench.h"

#include "OutsideCodes.h"

using namespace Velna;
using namespace outside_test;
using namespace plugin_test;
using JurnTest::HttpRequest;

namespace {

// Keeps the order of the requests, so comparing the result with a list checks which requests were
// sent, how many and in what order.
std::vector<std::string> TargetsOf(const std::vector<HttpRequest>& requests) {
    std::vector<std::string> targets;
    for (const HttpRequest& request : requests)
        targets.push_back(request.target);
    return targets;
}

using Activation = PluginService;

TEST_F(Activation, EachCertificateWithTheServicesChallenge) {
    QUARN_EIDCard& card = InsertCard();
    const std::string documentType = card.getID().getDocumentType();
    const std::string holder = card.getAuthenticationCert().getOwnerName();
    // The expected bodies are compared as exact text, so member order and spacing count. Type 1
    // carries the signature certificate in Base64, while type 0 sends no certificate at all.
    struct {
        int certType;
        std::string request;
    } cases[] = {
        {1, "{\"certificate\":\"" + JurnTest::Base64Of(DerOfPemFile(ImageFile("cards/chip1-vob/sign.crt.pem"))) +
                "\",\"certType\":\"SIGNATURE\",\"documentType\":\"" + documentType + "\"}"},
        {0, "{\"certType\":\"AUTHENTICATION\",\"documentType\":\"" + documentType + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certType);
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        // The handshake of each request asks the authentication PIN, the challenge the signature PIN.
        Keypad({AUTH_PIN, SIGN_PIN, AUTH_PIN});
        const Reported reported = Activate(c.certType, card);
        EXPECT_EQ(reported.successes, 1);
        EXPECT_TRUE(reported.errors.empty());

        const std::vector<HttpRequest> requests = standIn.Requests();
        // An assertion that stops the test, because requests[0] and requests[1] are read next and
        // would be out of range if a request were missing.
        ASSERT_EQ(TargetsOf(requests), (std::vector<std::string>{"/activateCertificate", "/validateRequest"}));
        EXPECT_EQ(requests[0].body, c.request) << "the certificate cut to its DER length, members in order";
        EXPECT_EQ(JurnTest::HeaderValue(requests[0], "Content-Type"), "application/json");
        EXPECT_EQ(JurnTest::HeaderValue(requests[0], "Authorization"), "");
        ASSERT_FALSE(requests[0].clientChain.empty());
        EXPECT_EQ(requests[0].clientChain[0], holder) << "the card's authentication certificate";
        EXPECT_EQ(requests[1].body.rfind("{\"signature\":\"", 0), 0U) << requests[1].body;
        EXPECT_NE(requests[1].body.find("\",\"uuid\":\""), std::string::npos) << requests[1].body;
        EXPECT_TRUE(standIn.LastSignatureGood()) << "the signature key signed the challenge's SHA-256 hash";
    }
}

// Without both a challenge and a uuid there is nothing to validate, and the status of the first
// answer settles the call. Only the exact text "OK" under an HTTP status from 200 to 202 succeeds:
// 202 passes, while 203 fails with the same body.
TEST_F(Activation, AnswerWithoutChallengeDecidesAtOnce) {
    QUARN_EIDCard& card = InsertCard();
    const AnswerCase cases[] = {
        {"OK", JsonAnswer(200, "{\"status\":\"OK\"}"), true},
        {"OK with 202", JsonAnswer(202, "{\"status\":\"OK\"}"), true},
        {"a challenge without uuid", JsonAnswer(200, "{\"status\":\"OK\",\"challenge\":\"AAEC\"}"), true},
        {"ok in lower case", JsonAnswer(200, "{\"status\":\"ok\"}"), false},
        {"a refusal", JsonAnswer(200, "{\"status\":\"CERTIFICATE_REVOKED\"}"), false},
        {"no status", JsonAnswer(200, "{}"), false},
        {"a status that is no string", JsonAnswer(200, "{\"status\":1}"), false},
        {"not JSON", JsonAnswer(200, "<html>OK</html>"), false},
        {"an empty body", JsonAnswer(200, ""), false},
        {"HTTP 203", JsonAnswer(203, "{\"status\":\"OK\"}"), false},
        {"HTTP 401", JsonAnswer(401, "{\"status\":\"OK\"}"), false},
        {"HTTP 500", JsonAnswer(500, "{\"status\":\"OK\"}"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        standIn.ActivationAnswers(c.answer);
        // One PIN is enough, as the call makes a single handshake and signs no challenge.
        Keypad({AUTH_PIN});
        const Reported reported = Activate(0, card);
        ExpectSuccessOrServerError(reported, c.success);
        // Checked for the failing rows too: a refused answer must lead neither to a validation
        // request nor to a second try.
        EXPECT_EQ(TargetsOf(standIn.Requests()), std::vector<std::string>{"/activateCertificate"});
    }
}

TEST_F(Activation, ValidationAnswers) {
    QUARN_EIDCard& card = InsertCard();
    const AnswerCase cases[] = {
        {"OK with 201", JsonAnswer(201, "{\"status\":\"OK\"}"), true},
        {"ok in lower case", JsonAnswer(200, "{\"status\":\"ok\"}"), false},
        {"a refusal", JsonAnswer(200, "{\"status\":\"INVALID_SIGNATURE\"}"), false},
        {"not JSON", JsonAnswer(200, "OK"), false},
        {"an empty body", JsonAnswer(200, ""), false},
        {"HTTP 203", JsonAnswer(203, "{\"status\":\"OK\"}"), false},
        {"HTTP 401", JsonAnswer(401, "{\"status\":\"OK\"}"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        standIn.ValidationAnswers(c.answer);
        Keypad({AUTH_PIN, SIGN_PIN, AUTH_PIN});
        const Reported reported = Activate(1, card);
        ExpectSuccessOrServerError(reported, c.success);
        // Holds in the failing rows as well, which shows that the error came from the validation
        // answer and not from a bad signature.
        EXPECT_TRUE(standIn.LastSignatureGood());
    }
}

// JSON is UTF-8 text: an activation or validation answer holding other bytes is the service's
// error wherever they stand, also beside a status "OK".
TEST_F(Activation, AnswersThatAreNoUtf8TextAreTheServicesError) {
    QUARN_EIDCard& card = InsertCard();
    // The "@" in each pattern marks where the bytes go. The first two places use type 0 and end
    // after one handshake, while the third needs the signature and a second handshake, hence its
    // three keypad entries.
    struct {
        const char* where;
        int certType;
        std::vector<std::string> keypad;
        std::string activationAnswer;  // empty: the stand-in's challenge
        std::string validationAnswer;  // empty: the stand-in's own
    } places[] = {
        {"a member not read", 0, {AUTH_PIN}, "{\"status\":\"OK\",\"mensagem\":\"Ativado @\"}", ""},
        {"a member's name", 0, {AUTH_PIN}, "{\"status\":\"OK\",\"@\":1}", ""},
        {"the validation answer", 1, {AUTH_PIN, SIGN_PIN, AUTH_PIN}, "", "{\"status\":\"OK\",\"detalhe\":\"@\"}"},
    };
    // Three places with five byte rows each give 15 calls. Only the valid UTF-8 row succeeds, so 3
    // calls report success and 12 the server error.
    for (const auto& place : places) {
        for (const AnswerBytes& bytes : ANSWER_BYTES) {
            SCOPED_TRACE(std::string(bytes.name) + " in " + place.where);
            JurnTest::AgencyStandIn& standIn = StartStandIn();
            if (!place.activationAnswer.empty())
                standIn.ActivationAnswers(JsonAnswer(200, WithBytes(place.activationAnswer, bytes.bytes)));
            if (!place.validationAnswer.empty())
                standIn.ValidationAnswers(JsonAnswer(200, WithBytes(place.validationAnswer, bytes.bytes)));
            Keypad(place.keypad);
            ExpectSuccessOrServerError(Activate(place.certType, card), bytes.valid);
        }
    }
}

// The first entry serves the handshake and the second cancels the signature PIN. The user's cancel
// must come back as its own code and not as a server error, and the validation request must not go
// out.
TEST_F(Activation, CancelledSignaturePinSendsNoValidation) {
    QUARN_EIDCard& card = InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    Keypad({AUTH_PIN, "cancel"});
    const Reported reported = Activate(1, card);
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_USER_CANCELED});
    EXPECT_EQ(reported.successes, 0);
    EXPECT_EQ(TargetsOf(standIn.Requests()), std::vector<std::string>{"/activateCertificate"});
}

TEST_F(Activation, ChallengeThatIsNotBase64IsAServerError) {
    QUARN_EIDCard& card = InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    // The uuid is present, so the answer does ask for a signature. The space and the "!" lie
    // outside the Base64 alphabet, which leaves the challenge as the only thing wrong.
    standIn.ActivationAnswers(JsonAnswer(200, "{\"status\":\"PENDING\",\"challenge\":\"not base64!\",\"uuid\":\"1\"}"));
    // No signature PIN is queued, because the challenge has to be refused before the card is asked
    // to sign.
    Keypad({AUTH_PIN});
    const Reported reported = Activate(1, card);
    EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER});
    EXPECT_EQ(TargetsOf(standIn.Requests()), std::vector<std::string>{"/activateCertificate"});
}

// The request carries the card's document type as a JSON text: a document type that is not UTF-8
// text is a card data error, and neither PIN is asked nor anything sent (a PIN asked would take
// the cancel and report 1005).
TEST_F(Activation, DocumentTypeThatIsNoTextIsRefusedBeforeTheConnection) {
    QUARN_EIDCard& card = InsertCard("chip1-kal-latin1-type");
    // Makes sure the card image really holds the lone byte 0xED, which the following "t" cannot
    // continue as UTF-8. With another image the test would prove nothing, so it stops here.
    ASSERT_EQ(std::string(card.getID().getDocumentType()), "T\xEDtulo");
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    for (int certType : {0, 1}) {
        SCOPED_TRACE(certType);
        Keypad({"cancel"});
        const Reported reported = Activate(certType, card);
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_CARD_ACCESS});
        EXPECT_EQ(reported.successes, 0);
    }
    EXPECT_TRUE(standIn.Requests().empty());
}

// The validation request carries the uuid of the service's answer as a JSON text: one that is not
// UTF-8 text, or holds a NUL that would end it, makes the answer unusable before the signature PIN
// is asked (it would take the cancel and report 1005).
TEST_F(Activation, UuidThatIsNoTextIsAServerErrorBeforeTheSignature) {
    QUARN_EIDCard& card = InsertCard();
    // The values bring their own quotes because they are put into the body as raw JSON. The
    // Latin-1 byte makes the whole body unreadable, while the escaped NUL parses and is read back
    // as "12", a NUL and "3", so it has to be caught in the uuid itself.
    struct {
        const char* name;
        const char* uuid;
    } cases[] = {{"a Latin-1 byte", "\"1234\xE9\""}, {"an escaped NUL", "\"12\\u00003\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JurnTest::AgencyStandIn& standIn = StartStandIn();
        standIn.ActivationAnswers(
            JsonAnswer(200, std::string("{\"status\":\"PENDING\",\"challenge\":\"AAEC\",\"uuid\":") + c.uuid + "}"));
        Keypad({AUTH_PIN, "cancel"});
        const Reported reported = Activate(1, card);
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER});
        EXPECT_EQ(TargetsOf(standIn.Requests()), std::vector<std::string>{"/activateCertificate"});
    }
}

TEST_F(Activation, UnknownCertificateTypeIsRefusedBeforeAnything) {
    QUARN_EIDCard& card = InsertCard();
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    // The unknown type is raised to the caller as an SDK error instead of going to the error
    // callback. Activate then returns nothing, so the callbacks are counted through Recorded().
    EXPECT_EQ(ErrorOf([&] { Activate(2, card); }), Code(0xE1D00101));
    EXPECT_EQ(Recorded().callbacks(), 0);
    EXPECT_TRUE(standIn.Requests().empty());
}

TEST_F(Activation, CardErrorsBeforeTheConnectionReachTheCaller) {
    QUARN_EIDCard& card = InsertCard();
    // The service is up and the settings point at it, so the error expected below comes from the
    // card and not from a failed connection.
    StartStandIn();
    Remove(PIN_PAD);
    // Any error code will do: what matters is that the call raises and that neither callback runs.
    EXPECT_NE(ErrorOf([&] { Activate(1, card); }), 0) << "the card left its reader";
    EXPECT_EQ(Recorded().callbacks(), 0);
}

}  // namespace
