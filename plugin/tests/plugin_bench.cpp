#include "PluginBench.h"

#include <dlfcn.h>

#include <stdexcept>

using namespace Velna;

namespace plugin_test {

namespace {

Reported g_reported;

void* PluginLibrary();

void OnSuccess() { g_reported.successes++; }
void OnError(int code) {
    g_reported.errors.push_back(code);
    // The refusal is asked here because the plug-in's error answer is lent only while the error
    // callback runs, and only on its thread. A library without this function leaves proxyRefusal
    // at 0.
    if (const auto refusal =
            reinterpret_cast<ServiceErrorProxyRefusalFunction>(dlsym(PluginLibrary(), "ServiceErrorProxyRefusal")))
        g_reported.proxyRefusal = refusal();
}
void OnAttributes(std::map<std::string, std::string>* attributes) {
    g_reported.successes++;
    g_reported.attributes = *attributes;
}

// Loaded once, with the flags the desktop program uses, and never unloaded (as there).
void* PluginLibrary() {
    // RTLD_LOCAL keeps the plug-in's symbols out of the global scope, so they are reached through
    // this handle with dlsym.
    static void* library = dlopen(JURN_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error(std::string("plug-in not loaded: ") + dlerror());
    return library;
}

}  // namespace

void PluginService::SetUp() {
    OutsideTest::SetUp();
    SetPluginSettings();
}

void PluginService::TearDown() {
    m_standIn.reset();
    OutsideTest::TearDown();
}

void SetPluginSettings() {
    QUARN_Config("hoxan_client_credential", "general", "").setString(CREDENTIAL);
    QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_ENDPOINT).setString(ENDPOINT);
    // OpenSSL takes its default trust from these two variables. Both are set, replacing inherited
    // values, so that the test CA is trusted and the system's certificate folder is not consulted.
    setenv("SSL_CERT_FILE", outside_test::ImageFile("pki/tls-ca.pem").c_str(), 1);
    setenv("SSL_CERT_DIR", outside_test::ImageFile("pki/no-such-folder").c_str(), 1);
}

std::unique_ptr<JurnTest::AgencyStandIn> StartAgencyStandIn(const std::string& serverName,
                                                            const std::string& signatureCertificatePem) {
    JurnTest::AgencyStandInSetup setup;
    // The key file is the same for every serverName, so another server certificate must be issued
    // for that same key.
    setup.tls = {outside_test::ImageFile("pki/" + serverName + ".pem"),
                 outside_test::ImageFile("pki/keys/tls-server.key.pem"), outside_test::ImageFile("pki/chain.pem")};
    setup.signatureCertificatePem = signatureCertificatePem.empty()
                                        ? outside_test::ImageFile("cards/chip1-vob/sign.crt.pem")
                                        : signatureCertificatePem;
    setup.credential = CREDENTIAL;
    setup.endpoint = ENDPOINT;
    auto standIn = std::make_unique<JurnTest::AgencyStandIn>(setup);
    PointServicesAt("127.0.0.1", std::to_string(standIn->Port()));
    return standIn;
}

JurnTest::AgencyStandIn& PluginService::StartStandIn(const std::string& serverName) {
    m_standIn = StartAgencyStandIn(serverName);
    return *m_standIn;
}

void PointServicesAt(const std::string& host, const std::string& port) {
    QUARN_Config(QUARN_PARAM_GENERAL_ACTIVATION_SERVER).setString(host.c_str());
    QUARN_Config(QUARN_PARAM_GENERAL_ACTIVATION_PORT).setString(port.c_str());
    QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_SERVER).setString(host.c_str());
    QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_PORT).setString(port.c_str());
}

QUARN_EIDCard& PluginService::InsertCard(const std::string& card) { return InsertEIDCard(card, PIN_PAD); }

void PluginService::Keypad(const std::vector<std::string>& entries) {
    Control(PIN_PAD).request("keypad clear");
    Control(PIN_PAD).keypad(entries);
}

Reported PluginService::Activate(int certType, QUARN_EIDCard& card) {
    // Resolved by its plain name: nothing else is needed of the library.
    const auto activate = reinterpret_cast<ActivateCertificateFunction>(dlsym(PluginLibrary(), "ActivateCertificate"));
    if (activate == nullptr)
        throw std::runtime_error("no ActivateCertificate in the plug-in");
    // Reset before the call and not after it: when the call raises, no record is returned, and
    // Recorded() must then show this call alone.
    g_reported = Reported();
    activate(certType, &card, OnSuccess, OnError);
    // PINs the call did not ask for must not answer the next one. A call that raises skips this
    // line, but Keypad also clears before it queues.
    Control(PIN_PAD).request("keypad clear");
    return g_reported;
}

void ExpectSuccessOrServerError(const Reported& reported, bool success) {
    EXPECT_EQ(reported.callbacks(), 1);
    EXPECT_EQ(reported.successes, success ? 1 : 0);
    if (!success) {
        EXPECT_EQ(reported.errors, std::vector<int>{PLUGIN_ERR_SERVER});
    }
}

std::string WithBytes(std::string pattern, const char* bytes) {
    const size_t at = pattern.find('@');
    // Only the first "@" is replaced: "Ativado @" with the bytes "S\xC3" becomes "Ativado S\xC3".
    return at == std::string::npos ? pattern : pattern.replace(at, 1, bytes);
}

const Reported& PluginService::Recorded() { return g_reported; }

Reported PluginService::AskAttributes(const std::string& civilId) {
    const auto attributes = reinterpret_cast<StartGetCardHolderHOXANServiceFunction>(
        dlsym(PluginLibrary(), "startGetCardHolderHOXANService"));
    if (attributes == nullptr)
        throw std::runtime_error("no startGetCardHolderHOXANService in the plug-in");
    g_reported = Reported();
    attributes(civilId, OnAttributes, OnError);
    Control(PIN_PAD).request("keypad clear");
    return g_reported;
}

}  // namespace plugin_test
