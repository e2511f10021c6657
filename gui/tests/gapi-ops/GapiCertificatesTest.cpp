// The card's certificate chains and the status of each certificate through GAPI, against an OCSP
// responder and CRLs on loopback (a test PKI whose certificates name this test's servers): good,
// revoked and suspended cards, and a PKI whose services cannot be reached; the proxy that the
// settings name at each request; the settings flags of the certificates' registration.
#include "GapiOpsBench.h"

#include "LoopbackHttpServer.h"
#include "Programs.h"
#include "RevocationServers.h"

#include "app/AppController.h"
#include "common/Config.h"
#include "common/tests/ScopedEnv.h"
#include "eidlib.h"
#include "settings/GUISettings.h"

#include <QCoreApplication>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace gapitest {
namespace {

using Velna::QUARN_Config;

class Certificates : public GapiOpsTest {
protected:
    void UsePki(const JurnTest::LoopbackPki& which) {
        QUARN_Config(Velna::QUARN_PARAM_GENERAL_CERTS_DIR).setString(which.Path("certs").c_str());
    }
    // The card of the PKI in the PIN-pad reader, chosen.
    void InsertCardOf(const JurnTest::LoopbackPki& which, const std::string& card) {
        UsePki(which);
        // The control answers once pcscd has seen the card.
        Control(PINPAD).insert(which.Path("../cards/" + card + "/image.json"));
        ASSERT_TRUE(CallbacksSettled());
        Gapi().setReaderByUser(static_cast<ulong>(ReaderIndex(PINPAD)));
    }
    QVariantMap Tree() {
        QueuedSpy changed(&Gapi(), &GAPI::signalCertificatesChanged);
        QueuedSpy failed(&Gapi(), &GAPI::signalCertificatesFail);
        Gapi().startfillCertificateList();
        if (!WaitUntil([&] { return changed.count() + failed.count() > 0; }) || changed.isEmpty())
            return QVariantMap();
        return changed.last().at(0).toMap();
    }
    int Status(int certType) {
        QueuedSpy status(&Gapi(), &GAPI::signalCertStatusChanged);
        Gapi().startGetCertStatus(certType);
        if (!status.wait())
            return -1;
        EXPECT_EQ(status.last().at(1).toInt(), certType);
        return status.last().at(0).toInt();
    }
    static int StatusAt(const QVariantMap& tree, const char* key) { return tree[key].toMap()["Status"].toInt(); }

    JurnTest::LoopbackRevocationServices services;
    const JurnTest::LoopbackPki& pki = services.Pki();
};

TEST_F(Certificates, BothChainsShareTheirIssuerAndRoot) {
    InsertCardOf(pki, "chip1-vob");
    const QVariantMap tree = Tree();
    ASSERT_FALSE(tree.isEmpty());
    QStringList keys = tree.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"level0", "level1", "level2", "levelB0", "levelB1", "levelCount"}));
    EXPECT_EQ(tree["levelCount"].toInt(), 3);
    const QVariantMap auth = tree["level0"].toMap();
    const QVariantMap sign = tree["levelB0"].toMap();
    EXPECT_EQ(auth["OwnerName"], sign["OwnerName"]);
    EXPECT_NE(auth["LabelName"], sign["LabelName"]);
    EXPECT_EQ(auth["IssuerName"], tree["level1"].toMap()["OwnerName"]);
    EXPECT_EQ(tree["level1"].toMap()["OwnerName"], tree["levelB1"].toMap()["OwnerName"]);
    EXPECT_EQ(tree["level1"].toMap()["IssuerName"], tree["level2"].toMap()["OwnerName"]);
    EXPECT_EQ(auth["KeyLength"].toString().toInt() % 1024, 0);
    EXPECT_EQ(auth["ValidityBegin"].toString().size(), 10);
    for (const char* key : {"level0", "levelB0"})
        EXPECT_EQ(StatusAt(tree, key), Velna::QUARN_CERTIF_STATUS_VALID) << key;
}

TEST_F(Certificates, StatusOfEachCard) {
    struct tCase {
        const char* card;
        int status;
    };
    const tCase cases[] = {
        {"chip1-vob", Velna::QUARN_CERTIF_STATUS_VALID},
        {"chip1-vob-revoked", Velna::QUARN_CERTIF_STATUS_REVOKED},
        {"chip1-vob-suspended", Velna::QUARN_CERTIF_STATUS_SUSPENDED},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.card);
        InsertCardOf(pki, row.card);
        EXPECT_EQ(Status(0), row.status) << "authentication";
        EXPECT_EQ(Status(1), row.status) << "signature";
        Remove(PINPAD);
        ASSERT_TRUE(CallbacksSettled());
    }
}

// Services that cannot be reached: the card certificate's status is a connection problem, and so
// is every certificate above it in the chain (carried, not asked again); the second chain asks
// again and meets the same.
TEST_F(Certificates, UnreachableServicesMarkTheWholeChain) {
    const std::string closed = JurnTest::UnreachableLoopbackUrl();
    JurnTest::LoopbackPki unreachable(closed, closed + "/ocsp");
    InsertCardOf(unreachable, "chip1-vob");
    EXPECT_EQ(Status(0), Velna::QUARN_CERTIF_STATUS_CONNECT);
    const QVariantMap tree = Tree();
    ASSERT_FALSE(tree.isEmpty());
    for (const char* key : {"level0", "level1", "level2", "levelB0", "levelB1"})
        EXPECT_EQ(StatusAt(tree, key), Velna::QUARN_CERTIF_STATUS_CONNECT) << key;
}

// Proxies on loopback that forward every request to its origin and count what they carried, the
// first named in the settings before the program starts; the machine's proxy environment cleared,
// and no certificate status kept, so that each check asks the services again.
class CertificatesThroughProxies : public Certificates {
protected:
    CertificatesThroughProxies() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.Unset(name);
        for (JurnTest::LoopbackHttpServer* proxy : {&first, &second})
            proxy->HandleOthers(JurnTest::ForwardToOrigin);
        using Velna::CConfig;
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 0);
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"127.0.0.1");
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, first.Port());
    }
    ~CertificatesThroughProxies() override {
        using Velna::CConfig;
        CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY);
        CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
        CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
    }

    JurnTest::ScopedEnv env;
    JurnTest::LoopbackHttpServer first;
    JurnTest::LoopbackHttpServer second;
};

// The kinds of request ("crl", "ocsp") a proxy carried since it had carried `before` requests.
std::set<std::string> CarriedSince(JurnTest::LoopbackHttpServer& proxy, size_t before) {
    std::set<std::string> kinds;
    const std::vector<JurnTest::HttpRequest> requests = proxy.Requests();
    for (size_t i = before; i < requests.size(); ++i)
        kinds.insert(requests[i].target.find("/crl/") != std::string::npos ? "crl" : "ocsp");
    return kinds;
}

// The proxy is changed in the settings while the program runs, as the application settings page
// does it: every request of a status check (the CA's CRL and the card certificate's OCSP) goes
// through the proxy named at that moment, and none once it is switched off.
TEST_F(CertificatesThroughProxies, EveryRequestUsesTheProxyOfTheMoment) {
    InsertCardOf(pki, "chip1-vob");
    GUISettings settings;
    AppController controller(settings);
    const std::set<std::string> both = {"crl", "ocsp"}, none;
    struct tStep {
        const char* name;
        std::function<void()> change;
        std::set<std::string> firstCarries, secondCarries;
    };
    const tStep steps[] = {
        {"the proxy of the start", [] {}, both, none},
        {"another proxy",
         [&] {
             controller.setProxyHostValue(QStringLiteral("127.0.0.1"));
             controller.setProxyPortValue(second.Port());
         },
         none, both},
        {"no proxy",
         [&] {
             controller.setProxyHostValue(QString());
             controller.setProxyPortValue(0);
         },
         none, none},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const size_t firstBefore = first.Requests().size(), secondBefore = second.Requests().size();
        EXPECT_EQ(Status(0), Velna::QUARN_CERTIF_STATUS_VALID);
        EXPECT_EQ(CarriedSince(first, firstBefore), step.firstCarries);
        EXPECT_EQ(CarriedSince(second, secondBefore), step.secondCarries);
    }
}

TEST_F(Certificates, NoCardSaysWhy) {
    QueuedSpy errors(&Gapi(), &GAPI::signalCardAccessError);
    QueuedSpy status(&Gapi(), &GAPI::signalCertStatusChanged);
    Gapi().startGetCertStatus(0);
    Gapi().startfillCertificateList();
    ASSERT_TRUE(errors.wait(2));
    EXPECT_EQ(errors.at(0).at(0).toInt(), GAPI::NoCardFound);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(status.count(), 0);
}

TEST_F(Certificates, RegistrationFlagsFollowAutomaticReading) {
    GAPI& gapi = Gapi();
    gapi.setRegCertValue(true);
    gapi.setRemoveCertValue(true);
    EXPECT_TRUE(gapi.getRegCertValue());
    EXPECT_TRUE(gapi.getRemoveCertValue());
    EXPECT_EQ(QUARN_Config(Velna::QUARN_PARAM_GUITOOL_REGCERTIF).getLong(), 1);
    gapi.setRemoveCertValue(false);
    EXPECT_FALSE(gapi.getRemoveCertValue());
    EXPECT_EQ(QUARN_Config(Velna::QUARN_PARAM_GUITOOL_REMOVECERTIF).getLong(), 0);
    // A program started with automatic card reading off.
    QuitGapi();
    QUARN_Config(Velna::QUARN_PARAM_GUITOOL_AUTOCARDREAD).setLong(0);
    EXPECT_FALSE(Gapi().getRegCertValue()) << "automatic card reading off";
}

}  // namespace
}  // namespace gapitest
