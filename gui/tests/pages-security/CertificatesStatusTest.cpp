// The certificates page with a card's real chain, read by GAPI from the card, and the status of each
// certificate as the loopback OCSP responder and CRLs give it: good, revoked and suspended cards,
// and services that cannot be reached, in each language.
#include "SecurityPagesServices.h"

#include "common/Config.h"
#include "gapi/GAPI.h"

#include <QQuickWindow>
#include <QSignalSpy>

#include <functional>

using namespace securitytest;

namespace {

struct Wording {
    const char* language;
    const char* signLabel;
    const char* authLabel;
    const char* valid;
    const char* revoked;
    const char* suspended;
    const char* networkError;
    const char* proxyNotReached;      // %1: the proxy's host and port
    const char* proxyWithoutPort;     // %1: the proxy's host
    const char* pacProxyNotReached;   // %1: the proxy's host and port, named by a PAC file
    const char* pacProxyWithoutPort;  // %1: the proxy's host, named by a PAC file
};
const Wording kWording[] = {
    {"en", "[ Signature ] ", "[ Authentication ] ", "Valid", "Revoked", "Suspended", "Network error",
     "Network error (proxy server %1)", "The proxy server %1 has no port (see the Settings)",
     "Network error (proxy server %1, named by the PAC file)",
     "The proxy server %1 that the PAC file names has no port"},
    {"pt", "[ Assinatura ] ", "[ Autenticação ] ", "Válido", "Revogado", "Suspenso", "Erro de rede",
     "Erro de rede (servidor proxy %1)", "O servidor proxy %1 não tem porta (ver as Definições)",
     "Erro de rede (servidor proxy %1, indicado pelo ficheiro PAC)",
     "O servidor proxy %1 indicado pelo ficheiro PAC não tem porta"},
    {"fr", "[ Signature ] ", "[ Authentification ] ", "Valide", "Révoqué", "Suspendu", "Erreur réseau",
     "Erreur réseau (serveur proxy %1)", "Le serveur proxy %1 n'a pas de port (voir les Réglages)",
     "Erreur réseau (serveur proxy %1, désigné par le fichier PAC)",
     "Le serveur proxy %1 désigné par le fichier PAC n'a pas de port"},
};

// The manual proxy of the settings while a case runs, as written by hand into the store.
class StoredProxy {
public:
    StoredProxy(const std::wstring& host, long port) { Set(host, port); }
    ~StoredProxy() {
        using Velna::CConfig;
        try {
            CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
            CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
        } catch (...) {
        }
    }
    StoredProxy(const StoredProxy&) = delete;
    StoredProxy& operator=(const StoredProxy&) = delete;
    static void Set(const std::wstring& host, long port) {
        using Velna::CConfig;
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, host);
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, port);
    }
};

// A PAC file, served on loopback, that gives one answer for every address while a case runs.
class StoredPac {
public:
    explicit StoredPac(const std::string& answer) { Set(answer); }
    ~StoredPac() {
        try {
            Velna::CConfig::DelString(Velna::CConfig::USER, Velna::CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
        } catch (...) {
        }
    }
    StoredPac(const StoredPac&) = delete;
    StoredPac& operator=(const StoredPac&) = delete;
    void Set(const std::string& answer) { JurnTest::UsePacAnswer(m_server, answer); }
    // A script of its own in the same file: the body of FindProxyForURL(url, host).
    void SetScript(const std::string& body) {
        m_server.Serve("/proxy.pac", 200, "application/x-ns-proxy-autoconfig",
                       "function FindProxyForURL(url, host) { " + body + " }");
    }
    JurnTest::LoopbackHttpServer& server() { return m_server; }

private:
    JurnTest::LoopbackHttpServer m_server;
};

void PrintTo(const Wording& wording, std::ostream* out) { *out << wording.language; }

class CertificatesStatus : public SecurityServicesTest, public ::testing::WithParamInterface<Wording> {
protected:
    // Opens the certificates page with the card in the reader; false when its chain did not show.
    bool OpenWith(const JurnTest::LoopbackPki& which, const std::string& card) {
        InsertCardOf(which, card, "Reader A");
        auto& program = Open(0, GetParam().language);
        return program.pageName() == "PageSecurityCertificates" && program.find("accordionNode_levelB0") != nullptr &&
               !PopupShown();
    }
    // With a proxy without a port set: the page names it and nothing is sent. Then setPort gives it
    // a port where nothing answers: the page, read again for the card put back, names it as not
    // reached, for every certificate of the chain, and still nothing went direct.
    void ExpectTheProxyNamed(const std::function<void(unsigned short)>& setPort, const char* withoutPort,
                             const char* notReachedText, const QString& shot) {
        JurnTest::RefusingLoopbackPort closed;
        const QString notReached = QString::fromUtf8(notReachedText).arg("127.0.0.1:" + QString::number(closed.Port()));
        // Every status asked anew.
        KeepStatusesFor(0);
        const size_t asked = services.Requests().size();
        ASSERT_TRUE(OpenWith(pki, "chip1-vob"));
        EXPECT_EQ(Program().text("certStatus"), QString::fromUtf8(withoutPort).arg("127.0.0.1"));
        EXPECT_EQ(services.Requests().size(), asked) << "no request went directly";
        CheckAndShoot(shot + "-without-port");

        setPort(closed.Port());
        Control("Reader A").remove();
        ASSERT_TRUE(WaitPopup());
        ClosePopup();
        InsertCardOf(pki, "chip1-vob", "Reader A");
        ASSERT_TRUE(WaitPopup());
        ClosePopup();
        auto& program = Program();
        ASSERT_TRUE(program.waitFor([&] { return program.text("certStatus") == notReached; }))
            << program.text("certStatus").toStdString();
        EXPECT_EQ(services.Requests().size(), asked) << "no request went directly";
        CheckAndShoot(shot + "-not-reached");
        for (const char* node : {"accordionNode_level0", "accordionNode_level1", "accordionNode_level2"})
            EXPECT_EQ(StatusOf(node), notReached) << node;
    }
    // The status box after a click on the node.
    QString StatusOf(const char* node) {
        auto& program = Program();
        program.click(node);
        program.waitFor([&] { return program.text("certEntity") == program.text(node); });
        return program.text("certStatus");
    }
};

}  // namespace

// Each card's own chain: the root and the citizen CA of the PKI above the card's two certificates,
// named as in the certificates; the status of the card's certificates follows the responder, that
// of the CAs stays valid. The first card is in the reader as the page opens; each next one replaces
// it while the page is open (taken out, then put in: the page reads the new card's chain).
TEST_P(CertificatesStatus, TheCardsChainWithEachCertificatesStatus) {
    const Wording wording = GetParam();
    struct Row {
        const char* card;
        const char* status;
    };
    const Row rows[] = {{"chip1-vob", wording.valid},
                        {"chip1-vob-revoked", wording.revoked},
                        {"chip1-vob-suspended", wording.suspended}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.card);
        if (row.card == rows[0].card) {
            ASSERT_TRUE(OpenWith(pki, row.card));
        } else {
            Control("Reader A").remove();
            ASSERT_TRUE(WaitPopup());
            ClosePopup();
            EXPECT_EQ(Program().find("accordionNode_levelB0"), nullptr);
            InsertCardOf(pki, row.card, "Reader A");
            ASSERT_TRUE(WaitPopup());
            ClosePopup();
        }
        auto& program = Program();
        const std::string cards = "../cards/" + std::string(row.card);
        const QString holder = CommonName(pki.Path(cards + "/sign.crt.pem"));
        ASSERT_TRUE(program.waitFor([&] { return program.text("certStatus") == row.status; }))
            << program.text("certStatus").toStdString();
        EXPECT_EQ(program.text("accordionNode_level2"), CommonName(pki.Path("root-ca.pem")));
        EXPECT_EQ(program.text("accordionNode_level1"), CommonName(pki.Path("citizen-ca.pem")));
        EXPECT_EQ(program.text("accordionNode_levelB0"), wording.signLabel + holder);
        EXPECT_EQ(program.text("accordionNode_level0"),
                  wording.authLabel + CommonName(pki.Path(cards + "/auth.crt.pem")));
        EXPECT_EQ(program.find("accordionNode_level3"), nullptr);
        // The signature certificate chosen first, with its issuer, dates and key.
        EXPECT_EQ(program.text("certEntity"), program.text("accordionNode_levelB0"));
        EXPECT_EQ(program.text("certIssuer"), program.text("accordionNode_level1"));
        EXPECT_EQ(program.text("certValidFrom").size(), 10) << program.text("certValidFrom").toStdString();
        EXPECT_EQ(program.text("certKeySize").toInt() % 1024, 0) << program.text("certKeySize").toStdString();
        CheckAndShoot(QStringLiteral("certificates-%1").arg(row.card));
        EXPECT_EQ(StatusOf("accordionNode_level0"), row.status);
        EXPECT_EQ(StatusOf("accordionNode_level1"), wording.valid);
        EXPECT_EQ(StatusOf("accordionNode_level2"), wording.valid);
    }
}

// The services cannot be reached: every certificate of the chain says so.
TEST_P(CertificatesStatus, UnreachableServicesShowANetworkError) {
    const std::string closed = JurnTest::UnreachableLoopbackUrl();
    JurnTest::LoopbackPki unreachable(closed, closed + "/ocsp");
    ASSERT_TRUE(OpenWith(unreachable, "chip1-vob"));
    EXPECT_EQ(Program().text("certStatus"), GetParam().networkError);
    CheckAndShoot("certificates-unreachable");
    for (const char* node : {"accordionNode_level0", "accordionNode_level1", "accordionNode_level2"})
        EXPECT_EQ(StatusOf(node), GetParam().networkError) << node;
}

// The status services are up, but the requests go through a proxy: one stored without its port
// (settings written by hand, or saved before the settings page refused them) carries no request,
// neither directly nor to a port of its own choosing, and one that cannot be reached is named.
TEST_P(CertificatesStatus, AProxyThatCarriesNothingIsNamed) {
    StoredProxy proxy(L"127.0.0.1", 0);
    ExpectTheProxyNamed([](unsigned short port) { StoredProxy::Set(L"127.0.0.1", port); }, GetParam().proxyWithoutPort,
                        GetParam().proxyNotReached, "certificates-proxy");
}

// The same when a PAC file names the proxy: the page names the proxy that the status requests took,
// and that the PAC file named it.
TEST_P(CertificatesStatus, AProxyThatAPacFileNamesIsNamed) {
    StoredPac pac("PROXY 127.0.0.1; DIRECT");
    ExpectTheProxyNamed([&](unsigned short port) { pac.Set("proxy 127.0.0.1:" + std::to_string(port)); },
                        GetParam().pacProxyWithoutPort, GetParam().pacProxyNotReached, "certificates-pac-proxy");
}

// A status service that takes the request and does not answer: the certificates page says it
// waits, while the card's data shows on the page the person goes to meanwhile, and the answer that
// comes later changes nothing there. The certificates page opened again shows the chain.
TEST_F(SecurityServicesTest, SilentStatusServiceHoldsNoOtherPage) {
    JurnTest::LoopbackHttpServer responder;
    // Declared after the server: let go before the server ends.
    JurnTest::HeldAnswer silence(JurnTest::HttpResponse{200, "application/ocsp-response", ""});
    responder.Handle("/ocsp", silence.Handler());
    const std::string closed = JurnTest::UnreachableLoopbackUrl();
    const JurnTest::LoopbackPki silent(closed, responder.Url("/ocsp"));
    InsertCardOf(silent, "chip1-vob", "Reader A");
    auto& program = Start();
    GAPI& gapi = program.program().gapi();
    QSignalSpy chainShown(&gapi, &GAPI::signalCertificatesChanged);

    program.click(kSecurityMenu);
    ASSERT_TRUE(program.waitSettled());
    ASSERT_TRUE(program.waitFor([&] { return !responder.Requests().empty(); })) << "the status is asked";
    EXPECT_NE(program.find("textConnecting"), nullptr) << "the page says it waits";

    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitFor(
        [&] { return program.pageName() == "PageCardIdentify" && !program.text("givenNameField").isEmpty(); }));
    EXPECT_TRUE(chainShown.isEmpty()) << "the card's data waited for the status service";
    EXPECT_EQ(program.find("textConnecting"), nullptr);
    const QString name = program.text("givenNameField");

    silence.Release();
    ASSERT_TRUE(program.waitFor([&] { return !chainShown.isEmpty(); }));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(program.pageName(), "PageCardIdentify");
    EXPECT_EQ(program.text("givenNameField"), name);

    program.click(kSecurityMenu);
    ASSERT_TRUE(program.waitSettled());
    ASSERT_TRUE(program.waitFor([&] { return program.find("certEntity") && !program.text("certEntity").isEmpty(); }));
    EXPECT_EQ(program.find("textConnecting"), nullptr);
    EXPECT_FALSE(PopupShown());
}

// A PAC file whose script never returns: it counts as one that failed once it has run 5 seconds,
// and the statuses, asked directly, show. The file mended, the page opened again follows it. A
// quit while such a script runs ends the card work, and so the program.
TEST_F(SecurityServicesTest, APacScriptThatNeverReturnsHoldsNeitherThePageNorTheEnd) {
    StoredPac pac("DIRECT");
    pac.SetScript("while (true) {}");
    KeepStatusesFor(0);
    InsertCardOf(pki, "chip1-vob", "Reader A");
    auto& program = Open(0);
    ASSERT_EQ(program.pageName(), "PageSecurityCertificates");
    ASSERT_TRUE(program.waitFor([&] { return program.text("certStatus") == "Valid"; }))
        << program.text("certStatus").toStdString();
    EXPECT_FALSE(services.Requests().empty()) << "the status was asked directly";
    EXPECT_FALSE(PopupShown());
    CheckAndShoot("certificates-pac-script-never-returns");

    // Mended: it names a proxy, which carries the statuses of the page opened again.
    JurnTest::LoopbackHttpServer proxy;
    proxy.HandleOthers(JurnTest::ForwardToOrigin);
    pac.Set("PROXY 127.0.0.1:" + std::to_string(proxy.Port()));
    const auto reopen = [&] {
        program.click("mainMenuItem0");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
        ASSERT_TRUE(program.waitIdle());
        program.click(kSecurityMenu);
        ASSERT_TRUE(program.waitSettled());
    };
    reopen();
    ASSERT_TRUE(program.waitFor([&] { return !proxy.Requests().empty(); })) << "the mended file is not followed";
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.text("certStatus"), "Valid");

    // Another script that never returns; the quit comes while it runs.
    pac.SetScript("for (;;) { host = url; }");
    const size_t fetched = pac.server().Requests().size();
    reopen();
    pac.server().WaitForRequests(fetched + 1);
    GAPI& gapi = program.program().gapi();
    ASSERT_GE(gapi.runningCardTasks(), 1) << "the status task waits for the script";
    program.click("titleBarQuit");
    EXPECT_TRUE(program.waitFor([&] { return !program.window()->isVisible(); })) << "the window goes at once";
    // The script, started before the quit, is stopped within its 5 seconds; the margin is for the
    // rest of the chain's checks, which then go direct at once (about a second here), on a machine
    // under load.
    const int scriptBoundMs = 5000;
    const int marginMs = 10000;
    EXPECT_TRUE(program.waitFor([&] { return gapi.runningCardTasks() == 0; }, scriptBoundMs + marginMs))
        << "the card work still waits for the script after the quit, past the script's bound";
}

INSTANTIATE_TEST_SUITE_P(Languages, CertificatesStatus, ::testing::ValuesIn(kWording),
                         [](const auto& info) { return std::string(info.param.language); });
