#include "applayer/network/ConfigAccess.h"

#include "common/MWException.h"
#include "common/tests/ExpectError.h"
#include "support/ProxySandbox.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Velna;
using JurnTest::ProxySandbox;

namespace {

TEST(AplConfig, TextAndNumberOperationsAreNotMixed) {
    ProxySandbox sandbox;
    APL_Config text(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE);
    APL_Config number(CConfig::VELNA_CONFIG_PARAM_LOGGING_FILENUMBER);
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { number.getString(); }, "getString on a number");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { number.getWString(); }, "getWString on a number");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { number.setString("x", false); }, "setString on a number");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { text.getLong(); }, "getLong on a text");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { text.setLong(1, false); }, "setLong on a text");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { text.setString(nullptr, false); }, "setString of null");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { text.ChangeLookupBehaviour(static_cast<APL_Config::tLookupBehaviour>(3)); },
        "lookup behaviour 3");
}

TEST(AplConfig, WritesGoToTheChosenStoreAndReadBack) {
    ProxySandbox sandbox;
    APL_Config text("greeting", "test", "hello");
    EXPECT_STREQ(text.getString(), "hello");
    text.setString("grüß dich", false);
    EXPECT_EQ(CConfig::GetString(CConfig::USER, L"greeting", L"test"), L"grüß dich");
    EXPECT_STREQ(APL_Config("greeting", "test", "hello").getString(), "grüß dich");

    APL_Config number(L"count", L"test", 7);
    EXPECT_EQ(number.getLong(), 7);
    number.setLong(-3, true);
    EXPECT_EQ(CConfig::GetLong(CConfig::MACHINE, L"count", L"test"), -3);
    EXPECT_EQ(number.getLong(), -3);

    APL_Config wide("name", std::wstring(L"test"), std::wstring(L"default"));
    wide.setWString(L"wide €", true);
    EXPECT_STREQ(APL_Config("name", "test", "").getString(), "wide €");
    EXPECT_STREQ(APL_Config("name", "test", "").getWString(), L"wide €");
}

TEST(AplConfig, ExpandsTheHomeMarker) {
    ProxySandbox sandbox;
    CConfig::SetString(CConfig::USER, L"folder", L"test", L"$home/certs");
    EXPECT_EQ(std::string(APL_Config("folder", "test", "").getString()), sandbox.DataHome() + "/certs");
}

// Where a value is stored, and what each lookup behaviour reads.
TEST(AplConfig, LookupBehaviours) {
    struct Row {
        const char* what;
        std::optional<long> user;
        std::optional<long> machine;
        long userThenMachine;
        long userOnly;
        long machineOnly;
    };
    const Row rows[] = {
        {"nowhere", std::nullopt, std::nullopt, 5, 5, 5},
        {"user store only", 1, std::nullopt, 1, 1, 5},
        {"machine store only", std::nullopt, 2, 2, 5, 2},
        {"both stores", 1, 2, 1, 1, 2},
    };
    for (const Row& row : rows) {
        ProxySandbox sandbox;
        if (row.user)
            CConfig::SetLong(CConfig::USER, L"value", L"test", *row.user);
        if (row.machine)
            CConfig::SetLong(CConfig::MACHINE, L"value", L"test", *row.machine);
        APL_Config number("value", "test", 5L);
        EXPECT_EQ(number.getLong(), row.userThenMachine) << row.what;
        number.ChangeLookupBehaviour(APL_Config::LOOKUP_USER_ONLY);
        EXPECT_EQ(number.getLong(), row.userOnly) << row.what;
        number.ChangeLookupBehaviour(APL_Config::LOOKUP_MACHINE_ONLY);
        EXPECT_EQ(number.getLong(), row.machineOnly) << row.what;

        if (row.user)
            CConfig::SetString(CConfig::USER, L"text", L"test", std::to_wstring(*row.user));
        if (row.machine)
            CConfig::SetString(CConfig::MACHINE, L"text", L"test", std::to_wstring(*row.machine));
        APL_Config text("text", "test", "5");
        EXPECT_EQ(std::stol(text.getString()), row.userThenMachine) << row.what;
        text.ChangeLookupBehaviour(APL_Config::LOOKUP_USER_ONLY);
        EXPECT_EQ(std::stol(text.getString()), row.userOnly) << row.what;
        text.ChangeLookupBehaviour(APL_Config::LOOKUP_MACHINE_ONLY);
        EXPECT_EQ(std::stol(text.getString()), row.machineOnly) << row.what;
    }
}

// The proxy rule: what the three proxy settings read as, from what is stored and the system proxy
// environment.
TEST(AplConfig, ProxyRule) {
    struct Row {
        const char* what;
        const wchar_t* host;  // null: not stored
        std::optional<long> port;
        const wchar_t* pacFile;
        long useSystem;
        const char* httpsProxy;  // null: unset
        const char* httpProxy;
        const char* expectHost;
        long expectPort;
        const char* expectPac;
    };
    const char* sys = "http://system.example:3128";
    const Row rows[] = {
        {"nothing stored, system proxy off", nullptr, std::nullopt, nullptr, 0, sys, sys, "", 0, ""},
        {"nothing stored, no system proxy", nullptr, std::nullopt, nullptr, 1, nullptr, nullptr, "", 0, ""},
        {"none switches everything off", L"none", 8080, L"http://pac.example/p.pac", 1, sys, nullptr, "", 0, ""},
        {"manual host and port", L"manual.example", 8080, nullptr, 1, sys, nullptr, "manual.example", 8080, ""},
        {"manual host, no port", L"manual.example", std::nullopt, nullptr, 1, sys, nullptr, "manual.example", 0, ""},
        {"manual port, no host", nullptr, 8080, nullptr, 1, sys, nullptr, "", 8080, ""},
        {"PAC file hides host and port", L"manual.example", 8080, L"http://pac.example/p.pac", 1, sys, nullptr, "", 0,
         "http://pac.example/p.pac"},
        {"system proxy from https_proxy", nullptr, std::nullopt, nullptr, 1, sys, "http://other.example:1",
         "system.example", 3128, ""},
        {"system proxy from http_proxy, bare host:port", nullptr, std::nullopt, nullptr, 1, nullptr,
         "bare.example:8000", "bare.example", 8000, ""},
        {"system proxy without port gets libcurl's 1080", nullptr, std::nullopt, nullptr, 1,
         "http://user:secret@noport.example/", nullptr, "noport.example", 1080, ""},
        {"a socks proxy is no HTTP proxy", nullptr, std::nullopt, nullptr, 1, "socks5://socks.example:1080", nullptr,
         "", 0, ""},
    };
    for (const Row& row : rows) {
        ProxySandbox sandbox;
        if (row.host)
            CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, row.host);
        if (row.port)
            CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, *row.port);
        if (row.pacFile)
            CConfig::SetString(CConfig::MACHINE, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE, row.pacFile);
        CConfig::SetLong(CConfig::MACHINE, CConfig::VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM, row.useSystem);
        if (row.httpsProxy)
            sandbox.env.Set("https_proxy", row.httpsProxy);
        if (row.httpProxy)
            sandbox.env.Set("http_proxy", row.httpProxy);

        EXPECT_STREQ(APL_Config(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST).getString(), row.expectHost) << row.what;
        EXPECT_EQ(APL_Config(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT).getLong(), row.expectPort) << row.what;
        EXPECT_STREQ(APL_Config(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE).getString(), row.expectPac) << row.what;
        // The rule changes what is read, never what is stored.
        EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST), row.host ? row.host : L"") << row.what;
    }
}

TEST(AplConfig, ProxyRuleOnlyForTheProxySection) {
    ProxySandbox sandbox;
    CConfig::SetString(CConfig::USER, L"proxy_host", L"elsewhere", L"none");
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"none");
    EXPECT_STREQ(APL_Config("proxy_host", "elsewhere", "").getString(), "none");
    EXPECT_STREQ(APL_Config("proxy_host", "proxy", "").getString(), "");
}

}  // namespace
