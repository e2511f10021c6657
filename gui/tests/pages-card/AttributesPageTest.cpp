// The card holder's attributes page against the agency stand-in of the plug-in's tests, as a person
// uses it: the card in the PIN-pad reader (its authentication PIN typed on the keypad), the request
// button pressed, the service's attributes listed, its failures reported, the card pulled mid-way.
#include "PagesCardBench.h"

#include "PluginBench.h"
#include "common/Config.h"
#include "common/Util.h"
#include "gapi/GAPI.h"
#include "gapi/GapiPlugin.h"

#include <QFont>
#include <QQuickItem>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>

using namespace guitest;
using namespace pagestest;
using outside_test::AUTH_PIN;
using plugin_test::PIN_PAD;

namespace {

// The service's time-out set for one test, removed after it.
class ServiceTimeOut {
public:
    explicit ServiceTimeOut(long seconds) {
        Velna::CConfig::SetLong(Velna::CConfig::USER, Velna::CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT,
                                seconds);
    }
    ~ServiceTimeOut() {
        try {
            Velna::CConfig::DelLong(Velna::CConfig::USER, Velna::CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT);
        } catch (...) {
        }
    }
    ServiceTimeOut(const ServiceTimeOut&) = delete;
    ServiceTimeOut& operator=(const ServiceTimeOut&) = delete;
};

class AttributesPage : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        plugin_test::SetPluginSettings();
        m_standIn = plugin_test::StartAgencyStandIn();
    }
    void TearDown() override {
        PageTest::TearDown();
        m_standIn.reset();
    }

    // The program on the attributes page with the card read and the request offered.
    GuiProgram& OpenWithCard(const StartSettings& start = {}) {
        Insert("chip1-vob", PIN_PAD);
        GuiProgram& program = Start(start);
        Open(1, 0, "PageHOXANAttributes");
        EXPECT_TRUE(program.program().gapi().isPluginLoaded()) << "the plug-in lies beside the program";
        EXPECT_TRUE(program.waitFor([&] { return program.property("loadAttributesButton", "enabled").toBool(); }));
        return program;
    }

    void Keypad(const std::vector<std::string>& entries) {
        Control(PIN_PAD).request("keypad clear");
        Control(PIN_PAD).keypad(entries);
    }

    // Presses the request button until the request starts (its "connecting" notice shows as the
    // press is handled): the card-event thread's first look may re-read the card and disable the
    // button for a moment after it was enabled, as a person sees and presses again.
    void Press(GuiProgram& program) {
        for (int press = 0; press < 5 && program.find("textConnecting") == nullptr; ++press) {
            ASSERT_TRUE(program.waitFor([&] { return program.property("loadAttributesButton", "enabled").toBool(); }));
            program.click("loadAttributesButton");
        }
        ASSERT_NE(program.find("textConnecting"), nullptr) << "the request never started";
    }

    // Waits until the request has ended (listed or reported).
    void WaitEnded(GuiProgram& program) {
        ASSERT_TRUE(
            program.waitFor([&] { return program.find("attribute0") != nullptr || program.popupShown(); }, 60000));
        ASSERT_TRUE(program.waitIdle());
    }

    // Presses the request button and waits until the request has ended.
    void Request(GuiProgram& program) {
        Press(program);
        WaitEnded(program);
    }

    // The list as shown: every name with its value.
    std::map<QString, QString> ShownAttributes(GuiProgram& program) {
        std::map<QString, QString> shown;
        for (int i = 0; program.findAny(QStringLiteral("attributeName%1").arg(i)) != nullptr; ++i)
            shown[program.text(QStringLiteral("attributeName%1").arg(i))] =
                program.text(QStringLiteral("attributeValue%1").arg(i));
        return shown;
    }

    // The request box back, nothing listed, the connecting display off.
    void ExpectRequestBoxAgain(GuiProgram& program) {
        EXPECT_TRUE(program.find("loadAttributes") != nullptr);
        EXPECT_EQ(program.findAny("attribute0"), nullptr);
        EXPECT_FALSE(program.property("busyIndicator", "running").toBool());
        EXPECT_EQ(program.find("textConnecting"), nullptr);
    }

    // The busy indicator's fade-out has ended (it stops at once, but is drawn until then).
    void WaitBusyIndicatorGone(GuiProgram& program) {
        QObject* content = program.property("busyIndicator", "contentItem").value<QObject*>();
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(program.waitFor([&] { return content->property("opacity").toDouble() == 0; }));
    }

    std::unique_ptr<JurnTest::AgencyStandIn> m_standIn;
};

// What the service serves: mark-up characters and a long value among them, shown as the service
// wrote them.
const char SERVED[] =
    "{\"Entries\":{\"Entry\":{\"NomeProprio\":\"Ana <b>Maria</b> & Rui\",\"Idade\":42,"
    "\"Morada\":\"Rua das Flores &amp; Jardins, n.\\u00BA 12 <3\\u00AA esq.>, 1000-001 Lisboa, "
    "Torlanda Continental, Distrito Administrativo do Norte\",\"Apelido\":\"Ara\\u00FAjo\"}}}";
const std::map<QString, QString> SHOWN = {
    {"Apelido", QString::fromUtf8("Ara\u00FAjo")},
    {"Idade", "42"},
    {"Morada", QString::fromUtf8("Rua das Flores &amp; Jardins, n.\u00BA 12 <3\u00AA esq.>, 1000-001 Lisboa, "
                                 "Torlanda Continental, Distrito Administrativo do Norte")},
    {"NomeProprio", "Ana <b>Maria</b> & Rui"},
};

TEST_F(AttributesPage, ServedAttributesAreListedAsText) {
    m_standIn->AttributesAnswer(plugin_test::JsonAnswer(200, SERVED));
    GuiProgram& program = OpenWithCard();
    // One PIN for one request: the stand-in closes the connection after the token, and the
    // query's own connection does not ask it again.
    Keypad({AUTH_PIN});
    Request(program);
    EXPECT_FALSE(program.popupShown());
    EXPECT_EQ(ShownAttributes(program), SHOWN);
    // In the order of the names, the request box gone, the first attribute focused.
    EXPECT_EQ(program.text("attributeName0"), "Apelido");
    EXPECT_EQ(program.text("attributeName3"), "NomeProprio");
    EXPECT_EQ(program.find("loadAttributes"), nullptr);
    EXPECT_TRUE(program.item("attribute0")->hasActiveFocus());
    EXPECT_EQ(program.property("attributeName3", "textFormat").toInt(), Qt::PlainText);
    // The long value wraps inside its box instead of running out of it.
    QQuickItem* address = program.item("attributeValue2");
    EXPECT_GT(address->property("contentHeight").toDouble(),
              1.5 * address->property("font").value<QFont>().pixelSize());
    EXPECT_LE(address->property("contentWidth").toDouble(), address->width());
    EXPECT_GE(address->parentItem()->height(), address->property("contentHeight").toDouble());
    EXPECT_EQ(program.faultyTexts(), QStringList());

    // Up from the first attribute goes round to the last; Down back to the first.
    program.key(Qt::Key_Up);
    EXPECT_TRUE(program.item("attribute3")->hasActiveFocus());
    program.key(Qt::Key_Down);
    EXPECT_TRUE(program.item("attribute0")->hasActiveFocus());

    // The card pulled while the list shows: the list goes and the request box comes back.
    Remove(PIN_PAD);
    EXPECT_FALSE(TakePopup().isEmpty());
    ExpectRequestBoxAgain(program);
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
}

// The service's failures, each ending in the page's error text and nothing more (no code, nor the
// text of an unexpected error, which they are not), and the request offered again. A refusal (an
// HTTP error status) names its status, and adds the service's own words when they are a short
// text: shown as they were sent, mark-up included; a long or binary answer is left out.
TEST_F(AttributesPage, ServiceFailuresEndInTheirTexts) {
    const QString serverError = "The attribute service did not answer as expected.";
    const QString refused = "The attribute service refused the request (HTTP status %1)";
    const std::string longText(gapi_plugin::MAX_SHOWN_ANSWER + 1, 'x');
    const struct {
        const char* name;
        std::optional<JurnTest::HttpResponse> token;
        std::optional<JurnTest::HttpResponse> attributes;
        std::vector<std::string> keypad;
        QString text;
    } cases[] = {
        {"token refused",
         plugin_test::JsonAnswer(401, "{\"error\":\"invalid_client\"}"),
         std::nullopt,
         {AUTH_PIN},
         refused.arg(401) + ": {\"error\":\"invalid_client\"}"},
        {"query refused",
         std::nullopt,
         plugin_test::JsonAnswer(500, "{\"error\":\"internal\"}"),
         {AUTH_PIN},
         refused.arg(500) + ": {\"error\":\"internal\"}"},
        {"query refused in a short text, lines joined",
         std::nullopt,
         JurnTest::HttpResponse{500, "text/plain", "Internal failure:\r\n  <b>try</b> again & later\n"},
         {AUTH_PIN},
         refused.arg(500) + ": Internal failure: <b>try</b> again & later"},
        {"query refused in a long text",
         std::nullopt,
         JurnTest::HttpResponse{503, "text/plain", longText},
         {AUTH_PIN},
         refused.arg(503) + "."},
        {"query refused in bytes that are no text",
         std::nullopt,
         JurnTest::HttpResponse{500, "application/octet-stream", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
         {AUTH_PIN},
         refused.arg(500) + "."},
        {"query refused in text with control characters",
         std::nullopt,
         JurnTest::HttpResponse{500, "text/plain", "bad\x1b[31m red\x07"},
         {AUTH_PIN},
         refused.arg(500) + "."},
        {"malformed answer",
         std::nullopt,
         plugin_test::JsonAnswer(200, "{\"Entries\":{\"Entry\":[1,"),
         {AUTH_PIN},
         serverError},
        {"no card holder data",
         std::nullopt,
         plugin_test::JsonAnswer(200, "{\"Entries\":null}"),
         {AUTH_PIN},
         serverError},
        {"PIN cancelled on the keypad", std::nullopt, std::nullopt, {"cancel"}, "The operation was cancelled."},
    };
    GuiProgram& program = OpenWithCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_standIn->TokenAnswers(c.token);
        m_standIn->AttributesAnswer(c.attributes.value_or(plugin_test::JsonAnswer(200, SERVED)));
        Keypad(c.keypad);
        Request(program);
        ASSERT_TRUE(program.popupShown());
        EXPECT_EQ(program.text("generalPopUpTitle"), "Attribute service");
        EXPECT_EQ(TakePopup().toStdString(), c.text.toStdString());
        ExpectRequestBoxAgain(program);
        EXPECT_TRUE(program.property("loadAttributesButton", "enabled").toBool());
    }
}

// The service's time-out counts the waits for its answers, not the person's PIN entry: the PIN
// typed on the keypad after longer than the time-out, the card signs the handshake, the requests
// go out and the attributes are listed. (Nothing can end while the PIN is asked: the transfer waits
// in the handshake's signature then. A clock that counted the entry ends the transfer once the
// signature returns, before the token request goes out.)
TEST_F(AttributesPage, ThePinEntryIsNotCountedAgainstTheServiceTimeOut) {
    const long timeOutSeconds = 2;
    const ServiceTimeOut shortTimeOut(timeOutSeconds);
    m_standIn->AttributesAnswer(plugin_test::JsonAnswer(200, SERVED));
    GuiProgram& program = OpenWithCard();
    Control(PIN_PAD).request("keypad clear");
    Press(program);
    ASSERT_TRUE(program.waitFor([&] { return Control(PIN_PAD).waitKeypad(std::chrono::milliseconds(50)); }))
        << "the PIN pad asks for the PIN";
    // The person takes longer than the service's time-out to type the PIN.
    const auto typed = std::chrono::steady_clock::now() + std::chrono::seconds(2 * timeOutSeconds + 1);
    program.waitFor([&] { return std::chrono::steady_clock::now() >= typed; });
    Keypad({AUTH_PIN});
    WaitEnded(program);
    EXPECT_FALSE(program.popupShown()) << (program.popupShown() ? TakePopup().toStdString() : "");
    EXPECT_EQ(ShownAttributes(program), SHOWN);
    EXPECT_EQ(m_standIn->Requests().size(), 2U) << "token and query";
}

// While the request waits for the service's answer it is not offered again: neither the button
// pressed again nor the page left and opened anew starts another query, and the page opened anew
// lists the answer once it comes.
TEST_F(AttributesPage, AWaitingRequestIsNotStartedAgain) {
    // Far beyond the test's own steps: the service answers when the test lets it.
    const ServiceTimeOut longTimeOut(120);
    JurnTest::HeldAnswer held(plugin_test::JsonAnswer(200, SERVED));
    m_standIn->AttributesAnsweredBy(held.Handler());
    GuiProgram& program = OpenWithCard();
    Keypad({AUTH_PIN});
    Press(program);
    ASSERT_TRUE(program.waitFor([&] { return m_standIn->Requests().size() == 2; })) << "token and query";
    EXPECT_TRUE(program.find("textConnecting") != nullptr) << "the connecting display while it waits";
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
    for (int press = 0; press < 3; ++press)
        program.click("loadAttributesButton");
    Open(1, 1, "PageChangeAddress");
    Open(1, 0, "PageHOXANAttributes");
    ASSERT_TRUE(program.waitFor([&] { return program.find("textConnecting") != nullptr; }));
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
    program.click("loadAttributesButton");

    // A query started meanwhile would reach the stand-in once it answers the first.
    held.Release();
    WaitEnded(program);
    EXPECT_FALSE(program.popupShown()) << (program.popupShown() ? TakePopup().toStdString() : "");
    EXPECT_EQ(ShownAttributes(program), SHOWN);
    EXPECT_EQ(m_standIn->Requests().size(), 2U) << "one query";
}

// A service that never answers: the request ends once the service's time-out (shortened here) has
// run out, and the page says that the service did not answer in time, in each language.
struct TimeOutWording {
    const char* language;
    const char* text;
};

void PrintTo(const TimeOutWording& w, std::ostream* out) { *out << w.language; }

class AttributesTimeOut : public AttributesPage, public ::testing::WithParamInterface<TimeOutWording> {};

TEST_P(AttributesTimeOut, SaysTheServiceDidNotAnswerInTime) {
    const long timeOutSeconds = 2;
    const ServiceTimeOut shortTimeOut(timeOutSeconds);
    JurnTest::HttpResponse silent = plugin_test::JsonAnswer(200, "{}");
    silent.untilClientLeaves = true;
    m_standIn->AttributesAnswer(silent);
    GuiProgram& program = OpenWithCard(StartSettings{GetParam().language});
    Keypad({AUTH_PIN});
    const auto pressed = std::chrono::steady_clock::now();
    Press(program);

    ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); }, 120000));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(timeOutSeconds))
        << "ended before the time-out";
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.plainText("generalPopUpBodyText").toStdString(), GetParam().text);
    EXPECT_EQ(program.faultyTexts(), QStringList());
    WaitBusyIndicatorGone(program);
    ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUp", "opened").toBool(); }));
    program.screenshot("attributes-time-out");
    TakePopup();
    EXPECT_FALSE(program.popupShown()) << "one answer";
    ExpectRequestBoxAgain(program);
    EXPECT_EQ(m_standIn->Requests().size(), 2U) << "token and query";
    EXPECT_TRUE(program.property("loadAttributesButton", "enabled").toBool());
}

INSTANTIATE_TEST_SUITE_P(Languages, AttributesTimeOut,
                         ::testing::Values(TimeOutWording{"en", "The attribute service did not answer in time."},
                                           TimeOutWording{"pt", "O serviço de atributos não respondeu a tempo."},
                                           TimeOutWording{"fr", "Le service des attributs n'a pas répondu à temps."}),
                         [](const auto& info) { return std::string(info.param.language); });

// The service's time-out holds for the page's whole query: a token answered late leaves the query
// only what is left of the limit, so a silent query ends the request once the limit is used up in
// all, not a whole limit after the token came.
TEST_F(AttributesPage, TheWholeQueryHoldsToOneServiceTimeOut) {
    const auto timeOut = std::chrono::seconds(8);
    const auto tokenLate = std::chrono::seconds(6);
    const ServiceTimeOut limit(timeOut.count());
    JurnTest::HttpResponse lateToken = plugin_test::JsonAnswer(
        200, std::string("{\"access_token\":\"") + JurnTest::AgencyStandIn::ACCESS_TOKEN + "\"}");
    lateToken.late = tokenLate;
    m_standIn->TokenAnswers(lateToken);
    JurnTest::HttpResponse silent = plugin_test::JsonAnswer(200, "{}");
    silent.untilClientLeaves = true;
    m_standIn->AttributesAnswer(silent);
    GuiProgram& program = OpenWithCard();
    Keypad({AUTH_PIN});
    const auto pressed = std::chrono::steady_clock::now();
    Press(program);

    ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); }, 120000));
    const auto took = std::chrono::steady_clock::now() - pressed;
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(m_standIn->Requests().size(), 2U) << "token and query";
    EXPECT_EQ(TakePopup().toStdString(), "The attribute service did not answer in time.");
    // A query given a whole limit of its own ends no sooner than the late token and a whole limit
    // after it. The card's work (the handshakes' signatures), which the limit does not count, has
    // the time between as its margin.
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_GE(took, timeOut) << "ended before the time-out, after " << tookMs << " ms";
    EXPECT_LT(took, tokenLate + timeOut) << "the query waited a whole limit of its own: " << tookMs << " ms";
}

// The card pulled while the request waits for its PIN on the keypad: the request ends, the page
// reports the card gone and offers nothing until a card is read again.
TEST_F(AttributesPage, CardPulledWhileTheRequestRuns) {
    GuiProgram& program = OpenWithCard();
    Control(PIN_PAD).request("keypad clear");
    Press(program);
    // The interface goes on handling its events while the PIN pad is watched.
    ASSERT_TRUE(program.waitFor([&] { return Control(PIN_PAD).waitKeypad(std::chrono::milliseconds(50)); }))
        << "the PIN pad asks for the PIN";
    Remove(PIN_PAD);
    // The card's removal takes the request away; the request's own end is reported too.
    ASSERT_TRUE(program.waitFor([&] { return !program.property("loadAttributesButton", "enabled").toBool(); }));
    ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); }));
    ASSERT_TRUE(program.waitIdle());
    QStringList reports;
    while (program.popupShown())
        reports << TakePopup();
    EXPECT_FALSE(reports.isEmpty());
    ExpectRequestBoxAgain(program);
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
    EXPECT_TRUE(m_standIn->Requests().empty() || m_standIn->Requests().back().target == "/token");

    // A card put back is read again and the request offered once more.
    Insert("chip1-vob", PIN_PAD);
    ASSERT_TRUE(program.waitFor([&] { return program.property("loadAttributesButton", "enabled").toBool(); }));
}

// A query that its proxy cannot carry names the proxy, as the certificates page does, and one
// without the installation's client credential says that the setting is missing; neither blames
// the Internet connection, asks for the PIN or sends anything. A proxy that refuses to open the
// tunnel to the service (its answer to CONNECT a refusal) is named with the status it refused with.
struct ProxyWording {
    const char* language;
    const char* withoutPort;     // %1: the proxy's host
    const char* pacWithoutPort;  // %1: the proxy's host, named by a PAC file
    const char* pacUnusable;
    const char* notReached;     // %1: the proxy's host and port
    const char* pacNotReached;  // %1: the proxy's host and port, named by a PAC file
    const char* noCredential;
    const char* refused;          // %1: the proxy's host and port, %2: the status it refused with
    const char* pacRefused;       // the same, named by a PAC file
    const char* asksForPassword;  // after a 407
};

void PrintTo(const ProxyWording& w, std::ostream* out) { *out << w.language; }

// The proxy settings and the client credential of one case, as written into the user's settings
// file, put back as they were after it.
class CaseSettings {
public:
    CaseSettings() = default;
    ~CaseSettings() {
        using Velna::CConfig;
        for (const auto& remove : std::vector<std::function<void()>>{
                 [] { CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST); },
                 [] { CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE); },
                 [] { CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT); },
                 [] {
                     CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT.csKey,
                                        CConfig::VELNA_CONFIG_PARAM_PROXY_PORT.csSection);
                 },
                 [] { plugin_test::SetPluginSettings(); }}) {
            try {
                remove();
            } catch (...) {
            }
        }
    }
    CaseSettings(const CaseSettings&) = delete;
    CaseSettings& operator=(const CaseSettings&) = delete;
};

class AttributesProxy : public AttributesPage, public ::testing::WithParamInterface<ProxyWording> {};

TEST_P(AttributesProxy, TheProxyOrTheMissingSettingIsNamed) {
    using Velna::CConfig;
    const ProxyWording& wording = GetParam();
    JurnTest::RefusingLoopbackPort closed;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A PAC file that gives this answer for every address.
    const auto usePac = [&](const std::string& answer) {
        const std::string path = folder.filePath("proxy.pac").toStdString();
        std::ofstream(path) << "function FindProxyForURL(url, host) { return \"" << answer << "\"; }\n";
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE,
                           L"file://" + Velna::utilStringWiden(path));
    };
    // A PAC file served over HTTP whose answer changes after its first fetch: the page names the
    // proxy of the first, which the query took, and the file is fetched once.
    JurnTest::RefusingLoopbackPort closedLater;
    JurnTest::LoopbackHttpServer pacServer;
    std::atomic<int> pacFetches{0};
    pacServer.Handle("/changing.pac", [&](const JurnTest::HttpRequest&) {
        const unsigned short port = pacFetches++ == 0 ? closed.Port() : closedLater.Port();
        return JurnTest::HttpResponse{
            200, "application/x-ns-proxy-autoconfig",
            "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + std::to_string(port) + "\"; }\n"};
    });
    // A proxy that answers every CONNECT with a refusal of its own.
    JurnTest::LoopbackHttpServer refusing;
    std::atomic<int> refusal{502};
    refusing.HandleOthers([&](const JurnTest::HttpRequest&) {
        return JurnTest::HttpResponse{refusal.load(), "text/html", "<html><body>Refused.</body></html>"};
    });
    const QString refusingProxy = "127.0.0.1:" + QString::number(refusing.Port());
    const auto refusingWith = [&](int status) {
        return [&, status] {
            refusal = status;
            CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"127.0.0.1");
            CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, refusing.Port());
        };
    };
    const struct {
        const char* name;
        std::function<void()> set;
        QString text;
    } cases[] = {
        // Written by hand as the plug-in's own ports are, a text: not a port.
        {"proxy-port-as-text",
         [] {
             CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"127.0.0.1");
             CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT.csKey,
                                CConfig::VELNA_CONFIG_PARAM_PROXY_PORT.csSection, L"38411");
         },
         QString::fromUtf8(wording.withoutPort).arg("127.0.0.1") + "."},
        {"pac-proxy-without-port", [&] { usePac("PROXY 127.0.0.1; DIRECT"); },
         QString::fromUtf8(wording.pacWithoutPort).arg("127.0.0.1") + "."},
        {"pac-proxy-without-host", [&] { usePac("; PROXY :3129"); }, QString::fromUtf8(wording.pacUnusable)},
        {"proxy-not-reached",
         [&] {
             CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"127.0.0.1");
             CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, closed.Port());
         },
         QString::fromUtf8(wording.notReached).arg("127.0.0.1:" + QString::number(closed.Port()))},
        {"pac-proxy-not-reached",
         [&] {
             CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE,
                                Velna::utilStringWiden(pacServer.Url("/changing.pac")));
         },
         QString::fromUtf8(wording.pacNotReached).arg("127.0.0.1:" + QString::number(closed.Port()))},
        {"proxy-refuses-502", refusingWith(502), QString::fromUtf8(wording.refused).arg(refusingProxy).arg(502)},
        {"proxy-refuses-403", refusingWith(403), QString::fromUtf8(wording.refused).arg(refusingProxy).arg(403)},
        {"proxy-refuses-407", refusingWith(407),
         QString::fromUtf8(wording.refused).arg(refusingProxy).arg(407) + " " +
             QString::fromUtf8(wording.asksForPassword)},
        {"pac-proxy-refuses-403",
         [&] {
             refusal = 403;
             usePac("PROXY 127.0.0.1:" + std::to_string(refusing.Port()));
         },
         QString::fromUtf8(wording.pacRefused).arg(refusingProxy).arg(403)},
        {"no-client-credential",
         [] {
             CConfig::DelString(CConfig::USER, L"hoxan_client_credential",
                                CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT.csSection);
         },
         QString::fromUtf8(wording.noCredential)},
    };
    m_standIn->AttributesAnswer(plugin_test::JsonAnswer(200, SERVED));
    GuiProgram& program = OpenWithCard(StartSettings{wording.language});
    Control(PIN_PAD).request("keypad clear");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaseSettings restored;
        c.set();
        Press(program);
        ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); }, 60000));
        ASSERT_TRUE(program.waitIdle());
        // Opened, not opening: its text is drawn once the pop-up's entry has ended.
        ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUp", "opened").toBool(); }));
        EXPECT_EQ(program.plainText("generalPopUpBodyText").toStdString(), c.text.toStdString());
        EXPECT_EQ(program.faultyTexts(), QStringList());
        WaitBusyIndicatorGone(program);
        program.screenshot(QStringLiteral("attributes-%1").arg(c.name));
        TakePopup();
        // Closed, not closing: the next case's pop-up is its own, never this one on its way out.
        ASSERT_TRUE(program.waitFor([&] { return !program.popupShown(); }));
        ExpectRequestBoxAgain(program);
        EXPECT_TRUE(m_standIn->Requests().empty()) << "nothing was sent";
        EXPECT_FALSE(Control(PIN_PAD).waitKeypad(std::chrono::milliseconds(0))) << "no PIN was asked";
    }
    EXPECT_EQ(pacFetches.load(), 1) << "the PAC file is asked once for the query";
    const std::vector<JurnTest::HttpRequest> tunnels = refusing.Requests();
    ASSERT_EQ(tunnels.size(), 4U) << "each refusing case asked the proxy for its tunnel once";
    for (const JurnTest::HttpRequest& tunnel : tunnels)
        EXPECT_EQ(tunnel.method + " " + tunnel.target, "CONNECT 127.0.0.1:" + std::to_string(m_standIn->Port()));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AttributesProxy,
    ::testing::Values(
        ProxyWording{"en", "The proxy server %1 has no port (see the Settings)",
                     "The proxy server %1 that the PAC file names has no port",
                     "The PAC file names a proxy server that cannot be used (the log names it).",
                     "The attribute service could not be reached through the proxy server %1.",
                     "The attribute service could not be reached through the proxy server %1 that the PAC file names.",
                     "The attribute service is not set up on this computer: its client credential (the setting "
                     "hoxan_client_credential) is missing. Ask your administrator to set it.",
                     "The proxy server %1 refused to connect to the attribute service (HTTP status %2).",
                     "The proxy server %1 that the PAC file names refused to connect to the attribute service (HTTP "
                     "status %2).",
                     "It asks for a user name and password (see the Settings)."},
        ProxyWording{"pt", "O servidor proxy %1 não tem porta (ver as Definições)",
                     "O servidor proxy %1 indicado pelo ficheiro PAC não tem porta",
                     "O ficheiro PAC indica um servidor proxy que não pode ser usado (o registo indica qual).",
                     "Não foi possível contactar o serviço de atributos através do servidor proxy %1.",
                     "Não foi possível contactar o serviço de atributos através do servidor proxy %1 indicado pelo "
                     "ficheiro PAC.",
                     "O serviço de atributos não está configurado neste computador: falta a sua credencial de "
                     "cliente (a definição hoxan_client_credential). Peça ao administrador que a defina.",
                     "O servidor proxy %1 recusou a ligação ao serviço de atributos (estado HTTP %2).",
                     "O servidor proxy %1 indicado pelo ficheiro PAC recusou a ligação ao serviço de atributos "
                     "(estado HTTP %2).",
                     "Pede um nome de utilizador e uma palavra-passe (ver as Definições)."},
        ProxyWording{"fr", "Le serveur proxy %1 n'a pas de port (voir les Réglages)",
                     "Le serveur proxy %1 désigné par le fichier PAC n'a pas de port",
                     "Le fichier PAC désigne un serveur proxy inutilisable (le journal le nomme).",
                     "Le service des attributs n'a pas pu être joint via le serveur proxy %1.",
                     "Le service des attributs n'a pas pu être joint via le serveur proxy %1 désigné par le fichier "
                     "PAC.",
                     "Le service des attributs n'est pas configuré sur cet ordinateur : son identifiant client (le "
                     "réglage hoxan_client_credential) manque. Demandez à votre administrateur de le définir.",
                     "Le serveur proxy %1 a refusé la connexion au service des attributs (statut HTTP %2).",
                     "Le serveur proxy %1 désigné par le fichier PAC a refusé la connexion au service des attributs "
                     "(statut HTTP %2).",
                     "Il demande un nom d'utilisateur et un mot de passe (voir les Réglages)."}),
    [](const auto& info) { return std::string(info.param.language); });

// The page with the attributes listed, in each language.
class AttributesInLanguages : public AttributesPage, public ::testing::WithParamInterface<const char*> {};

TEST_P(AttributesInLanguages, ScreenshotOfTheList) {
    m_standIn->AttributesAnswer(plugin_test::JsonAnswer(200, SERVED));
    GuiProgram& program = OpenWithCard(StartSettings{GetParam()});
    program.screenshot("attributes-request");
    Keypad({AUTH_PIN});
    Request(program);
    EXPECT_EQ(ShownAttributes(program), SHOWN);
    EXPECT_EQ(program.faultyTexts(), QStringList());
    WaitBusyIndicatorGone(program);
    program.screenshot("attributes-listed");

    m_standIn->AttributesAnswer(plugin_test::JsonAnswer(200, "{\"Entries\":null}"));
    Remove(PIN_PAD);
    TakePopup();
    Insert("chip1-vob", PIN_PAD);
    ASSERT_TRUE(program.waitFor([&] { return program.property("loadAttributesButton", "enabled").toBool(); }));
    // The report of the card read again comes before the card data.
    if (program.popupShown())
        TakePopup();
    Keypad({AUTH_PIN});
    Request(program);
    ASSERT_TRUE(program.popupShown());
    EXPECT_EQ(m_standIn->Requests().size(), 4U) << "token and query, twice";
    EXPECT_EQ(program.faultyTexts(), QStringList());
    WaitBusyIndicatorGone(program);
    program.screenshot("attributes-error");
    TakePopup();

    // A refusal in the service's own short words.
    m_standIn->AttributesAnswer(JurnTest::HttpResponse{500, "text/plain", "Internal failure: try again later"});
    Keypad({AUTH_PIN});
    Request(program);
    ASSERT_TRUE(program.popupShown());
    EXPECT_EQ(program.faultyTexts(), QStringList());
    WaitBusyIndicatorGone(program);
    program.screenshot("attributes-refused");
    EXPECT_TRUE(TakePopup().endsWith(": Internal failure: try again later"));

    // A refusal of the longest text shown, with no space to wrap at: it wraps anywhere, inside the
    // pop-up and the window.
    const std::string unbroken = "Refused:" + std::string(gapi_plugin::MAX_SHOWN_ANSWER - 18, 'W') + "/end-of-it";
    ASSERT_EQ(unbroken.size(), static_cast<size_t>(gapi_plugin::MAX_SHOWN_ANSWER));
    m_standIn->AttributesAnswer(JurnTest::HttpResponse{500, "text/plain", unbroken});
    Keypad({AUTH_PIN});
    Request(program);
    ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUp", "opened").toBool(); }));
    EXPECT_EQ(program.popupTextOutside().toStdString(), "");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    WaitBusyIndicatorGone(program);
    program.screenshot("attributes-refused-unbroken");
    EXPECT_TRUE(TakePopup().endsWith(QString::fromStdString(": " + unbroken)));
}

INSTANTIATE_TEST_SUITE_P(Languages, AttributesInLanguages, ::testing::Values("en", "pt", "fr"));

}  // namespace
