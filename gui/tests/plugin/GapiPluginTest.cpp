// GAPI with the plug-in beside the program: certificate activation and the card holder's attributes
// through the agency stand-in, the plug-in's error codes as the signals carry them, and the checks
// GAPI makes before it calls the plug-in.
#include "GapiPluginBench.h"

#include "gapi/GapiPlugin.h"

#include "IdentityServicePlugin.h"

#include <QVariantMap>

using namespace Velna;
using namespace gapitest;
using outside_test::AUTH_PIN;
using outside_test::SIGN_PIN;
using plugin_test::PIN_PAD;

namespace {

// The parentheses of the call keep the commas of a braced list inside one argument of the
// EXPECT_EQ macro.
QVariantList Args(std::initializer_list<QVariant> values) { return QVariantList(values); }

// Each row gives a plug-in code and what the two mappings make of it. They differ in one row:
// missing card holder data is NoCardHolderData for the attributes, while an activation is expected
// to give the bare number 1007.
TEST(GapiPluginCodes, BecomeTheSignalsValues) {
    struct {
        int pluginCode;
        int activation;
        int attributes;
    } cases[] = {
        {PLUGIN_ERR_INTERNET, GAPI::InternetError, GAPI::InternetError},
        {PLUGIN_ERR_SERVER_CERT, GAPI::ServerCertError, GAPI::ServerCertError},
        {PLUGIN_ERR_SERVER, GAPI::ServerError, GAPI::ServerError},
        {PLUGIN_ERR_TIMEOUT, GAPI::PluginTimeout, GAPI::PluginTimeout},
        {PLUGIN_ERR_USER_CANCELED, GAPI::UserCanceled, GAPI::UserCanceled},
        {PLUGIN_ERR_CARD_ACCESS, GAPI::CardAccessError, GAPI::CardAccessError},
        {PLUGIN_ERR_NO_CARD_HOLDER_DATA, 1007, GAPI::NoCardHolderData},
        {PLUGIN_ERR_CARD_COMM, GAPI::CardCommError, GAPI::CardCommError},
        {PLUGIN_ERR_PROXY, GAPI::ProxyError, GAPI::ProxyError},
        {PLUGIN_ERR_NO_CLIENT_CREDENTIAL, GAPI::NoClientCredential, GAPI::NoClientCredential},
        // A code the program does not know is passed on as it is.
        {1011, 1011, 1011},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pluginCode);
        EXPECT_EQ(gapi_plugin::ActivationErrorOf(c.pluginCode), c.activation);
        EXPECT_EQ(gapi_plugin::AttributesErrorOf(c.pluginCode), c.attributes);
    }
}

TEST_F(GapiPluginTest, ActivationAndAttributesThroughTheServices) {
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    ASSERT_TRUE(InsertAndSettle("chip1-vob", PIN_PAD));
    // Read from the card up front, to be compared with the number that the attribute query sends
    // at the end.
    const std::string civilId = QUARN_ReaderSet::instance().getReader().getEIDCard().getID().getCivilianIdNumber();
    ASSERT_TRUE(Gapi().isPluginLoaded()) << "loaded from the program's folder";

    QueuedSpy activated(&Gapi(), &GAPI::signalCertActivationSuccess);
    Keypad({AUTH_PIN, SIGN_PIN, AUTH_PIN});
    // The success signal has no arguments, so an empty list means it came; an error or a timeout
    // would give SignalOf's one-element list with a text.
    EXPECT_EQ(SignalOf(activated, [&] { Gapi().startActivateCertificate(1); }), QVariantList());
    EXPECT_TRUE(standIn.LastSignatureGood());

    QueuedSpy attributes(&Gapi(), &GAPI::signalGetHOXANAttributesFinishedSuccess);
    Keypad({AUTH_PIN, AUTH_PIN});
    const QList<QVariant> received = SignalOf(attributes, [&] { Gapi().getHOXANAttributes(); });
    // Guards the index below. SignalOf's fallback also has one element, but its text converts to
    // an empty map, so the next comparison fails on it.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].toMap(), (QVariantMap{{"Idade", "42"}, {"NomeProprio", "Ana"}}));
    const std::string query = standIn.Requests().back().body;
    EXPECT_NE(query.find("\"P_NIC\":\"" + civilId + "\""), std::string::npos) << query;
}

TEST_F(GapiPluginTest, ServiceFailuresReachTheirSignals) {
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    ASSERT_TRUE(InsertAndSettle("chip1-vob", PIN_PAD));
    QueuedSpy activationFailed(&Gapi(), &GAPI::signalCertActivationFail);
    QueuedSpy attributesFailed(&Gapi(), &GAPI::signalGetHOXANAttributesFinishedError);

    // The refusal stands in the body of an answer with status 200, so this shows that the body
    // decides and not the HTTP status alone.
    standIn.ActivationAnswers(plugin_test::JsonAnswer(200, "{\"status\":\"REFUSED\"}"));
    Keypad({AUTH_PIN});
    EXPECT_EQ(SignalOf(activationFailed, [&] { Gapi().startActivateCertificate(0); }), Args({GAPI::ServerError}));

    standIn.ActivationAnswers(std::nullopt);
    // Without the refusal the activation goes on to a second PIN entry, and cancelling there ends
    // it as UserCanceled.
    Keypad({AUTH_PIN, "cancel"});
    EXPECT_EQ(SignalOf(activationFailed, [&] { Gapi().startActivateCertificate(1); }), Args({GAPI::UserCanceled}));

    // An answer that arrives but holds no entries is reported as NoCardHolderData, with 0 in place
    // of the HTTP status and no text.
    standIn.AttributesAnswer(plugin_test::JsonAnswer(200, "{\"Entries\":null}"));
    Keypad({AUTH_PIN, AUTH_PIN});
    EXPECT_EQ(SignalOf(attributesFailed, [&] { Gapi().getHOXANAttributes(); }),
              Args({GAPI::NoCardHolderData, 0, QString(), QVariantMap()}));

    // A refusal carries its status and its text.
    standIn.AttributesAnswer(plugin_test::JsonAnswer(500, "{\"error\":\"internal\"}"));
    Keypad({AUTH_PIN, AUTH_PIN});
    EXPECT_EQ(SignalOf(attributesFailed, [&] { Gapi().getHOXANAttributes(); }),
              Args({GAPI::ServerError, 500, QStringLiteral("{\"error\":\"internal\"}"), QVariantMap()}));

    // Names under .invalid are reserved and never resolve, so the failure does not depend on the
    // network. No PIN is queued for this call.
    plugin_test::PointServicesAt("no-such-host.invalid", "443");
    EXPECT_EQ(SignalOf(attributesFailed, [&] { Gapi().getHOXANAttributes(); }),
              Args({GAPI::InternetError, 0, QString(), QVariantMap()}))
        << "no proxy to name";
}

TEST_F(GapiPluginTest, WrongCertificateIndexTouchesNoCard) {
    ASSERT_TRUE(InsertAndSettle("chip1-vob", PIN_PAD));
    QueuedSpy failed(&Gapi(), &GAPI::signalCertActivationFail);
    // Cleared after the card has settled, so that the log holds only what the activation call
    // causes.
    Control(PIN_PAD).clearLog();
    EXPECT_EQ(SignalOf(failed, [&] { Gapi().startActivateCertificate(2); }), Args({GAPI::SelectedWrongCert}));
    // rfind with position 0 matches only at the start of a line, so the loop fails on a line that
    // begins with "apdu" and passes over one that merely contains it.
    for (const std::string& line : Control(PIN_PAD).log())
        EXPECT_NE(line.rfind("apdu", 0), 0U) << line;
}

TEST_F(GapiPluginTest, BlockedAuthenticationPinStopsBothFeaturesBeforeThePlugin) {
    JurnTest::AgencyStandIn& standIn = StartStandIn();
    // The PIN is blocked before GAPI watches the reader, and the card comes back with its counters.
    Insert("chip1-vob");
    {
        QUARN_Pin& pin =
            QUARN_ReaderSet::instance().getReader().getEIDCard().getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
        // Starts at 1 only to enter the loop; verifyPin then writes the remaining tries. A card
        // with three left would give 2, 1 and 0. Should the wrong PIN be accepted, the assertion
        // ends the test.
        unsigned long triesLeft = 1;
        while (triesLeft > 0)
            ASSERT_FALSE(pin.verifyPin("0000", triesLeft));
    }
    Remove();
    // Made before the card returns, so that a signal sent during reinsert is recorded too.
    QueuedSpy changed(&Gapi(), &GAPI::signalCardChanged);
    Control().reinsert();
    ASSERT_TRUE(changed.wait() && CallbacksSettled());

    QueuedSpy activationFailed(&Gapi(), &GAPI::signalCertActivationFail);
    QueuedSpy attributesFailed(&Gapi(), &GAPI::signalGetHOXANAttributesFinishedError);
    EXPECT_EQ(SignalOf(activationFailed, [&] { Gapi().startActivateCertificate(1); }), Args({GAPI::AuthPinBlocked}));
    EXPECT_EQ(SignalOf(attributesFailed, [&] { Gapi().getHOXANAttributes(); }),
              Args({GAPI::AuthPinBlocked, 0, QString(), QVariantMap()}));
    EXPECT_TRUE(standIn.Requests().empty());
}

}  // namespace
