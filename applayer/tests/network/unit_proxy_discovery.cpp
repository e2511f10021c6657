/*
 * Runs proxy discovery and proxy selection against servers on loopback, with no outside network.
 * The PacFile tests serve small scripts, have GetProxyFromPac or FindPacProxy fetch and evaluate
 * them for a target address, and compare the host and port that come back. The CurlSetProxy test
 * goes one layer up: it writes settings and environment variables, lets curl_set_proxy configure a
 * real transfer, and reads from the proxy's request log which way the request went. In both, the
 * servers' recorded requests serve as evidence next to the return values, so a server has to
 * outlive the calls made against it.
 */
#include "applayer/network/CurlHandle.h"
#include "applayer/network/ProxyDiscovery.h"
#include "applayer/util/Utils.h"
#include "common/Config.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProxySandbox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Velna;
using JurnTest::HttpRequest;
using JurnTest::LoopbackHttpServer;
using JurnTest::ProxySandbox;
using JurnTest::RefusingLoopbackPort;

namespace {

// Wraps a body in the function that a PAC engine calls, so a row holds only the statements that
// matter. Rows about a broken or absent function pass their raw text instead.
std::string PacScript(const std::string& body) { return "function FindProxyForURL(url, host) {\n" + body + "\n}\n"; }

const char kPacType[] = "application/x-ns-proxy-autoconfig";

// PAC files evaluated by the engine for one target address.
TEST(PacFile, Evaluation) {
    // One script with its target and expected outcome. The host and port are compared even when ok
    // is false, so a failing row states that both come back empty. A true ok with a host but an
    // empty port means that a proxy was named without a usable port: "PROXY p.example:70000"
    // exceeds 65535 and yields "p.example" and "".
    struct Row {
        const char* what;
        std::string script;
        const char* target;
        bool ok;
        const char* host;
        const char* port;
    };
    const Row rows[] = {
        {"direct", PacScript("return \"DIRECT\";"), "http://crl.example/a.crl", true, "", ""},
        {"one proxy", PacScript("return \"PROXY proxy.example:3128\";"), "http://crl.example/a.crl", true,
         "proxy.example", "3128"},
        {"a list: the first proxy",
         PacScript("return \"PROXY first.example:8080; PROXY second.example:8081; DIRECT\";"),
         "http://crl.example/a.crl", true, "first.example", "8080"},
        {"no answer", PacScript("return;"), "http://crl.example/a.crl", true, "", ""},
        {"a null answer", PacScript("return null;"), "http://crl.example/a.crl", true, "", ""},
        {"direct before a proxy", PacScript("return \"DIRECT; PROXY p.example:1\";"), "http://crl.example/", true, "",
         ""},
        {"the first entry counts, of any kind", PacScript("return \"SOCKS s.example:1080; PROXY p.example:8000\";"),
         "http://crl.example/", true, "s.example", "1080"},
        {"decided by host, inside",
         PacScript("if (dnsDomainIs(host, \".intra.example\")) return \"DIRECT\"; return \"PROXY out.example:80\";"),
         "https://ocsp.intra.example/q", true, "", ""},
        {"decided by host, outside",
         PacScript("if (dnsDomainIs(host, \".intra.example\")) return \"DIRECT\"; return \"PROXY out.example:80\";"),
         "https://ocsp.world.example/q", true, "out.example", "80"},
        {"decided by address pattern",
         PacScript("if (shExpMatch(url, \"*/tsa/*\")) return \"PROXY tsa.example:9\";"
                   " return \"DIRECT\";"),
         "http://time.example/tsa/stamp", true, "tsa.example", "9"},
        {"script syntax error", "function FindProxyForURL(url, host) { return ", "http://crl.example/", false, "", ""},
        {"script fails when run", PacScript("return noSuchFunction(host);"), "http://crl.example/", false, "", ""},
        {"no FindProxyForURL", "var x = 1;", "http://crl.example/", false, "", ""},
        {"empty file", "", "http://crl.example/", false, "", ""},
        {"target without host", PacScript("return \"PROXY p.example:1\";"), "not a url", false, "", ""},
        // A proxy named without a port a request can use is named all the same: nothing may go
        // direct behind it.
        {"a proxy without a port", PacScript("return \"PROXY 127.0.0.1\";"), "http://crl.example/", true, "127.0.0.1",
         ""},
        {"a proxy with port 0", PacScript("return \"PROXY p.example:0; DIRECT\";"), "http://crl.example/", true,
         "p.example", ""},
        {"a port out of range", PacScript("return \"PROXY p.example:70000\";"), "http://crl.example/", true,
         "p.example", ""},
        {"an IPv6 proxy", PacScript("return \"PROXY [::1]:3128\";"), "http://crl.example/", true, "::1", "3128"},
        {"an IPv6 proxy without a port", PacScript("return \"PROXY [::1]\";"), "http://crl.example/", true, "::1", ""},
    };
    // Answers and the proxy each names: keywords in any case, every kind of proxy by its host and
    // port; an entry without a host, or with a keyword that names no kind of proxy, names none.
    const std::pair<const char*, std::pair<const char*, const char*>> answers[] = {
        {"PROXY p3:83; DIRECT", {"p3", "83"}},
        {"proxy p3:83", {"p3", "83"}},
        {"HTTP p3:83", {"p3", "83"}},
        {"HTTPS p3:3129", {"p3", "3129"}},
        {"SOCKS 127.0.0.1:1080", {"127.0.0.1", "1080"}},
        {"socks4 127.0.0.1:1080", {"127.0.0.1", "1080"}},
        {"SOCKS5 [2001:db8::2]:1080", {"2001:db8::2", "1080"}},
        {"PROXY [2001:db8::2]:8080; DIRECT", {"2001:db8::2", "8080"}},
        {"DIRECT ; PROXY p5:85", {"", ""}},
        {"direct", {"", ""}},
        {"", {"", ""}},
        {"PROXY p6", {"p6", ""}},
        {"PROXY p7:", {"p7", ""}},
        {"PROXY p8:port", {"p8", ""}},
        {"PROXY p10:0", {"p10", ""}},
        {"PROXY ::1:3128", {"::1:3128", ""}},
        {"PROXY :3129", {"", ""}},
        {"PROXY", {"", ""}},
        {"p4:84", {"", ""}},
        {"http=p1:81;https=p2:82", {"", ""}},
    };
    LoopbackHttpServer server;
    for (const auto& answer : answers) {
        // The pointer difference is the entry's index, so the first answer is served at
        // /answer0.pac and the second at /answer1.pac. A path of its own keeps each script apart
        // from the others.
        const std::string path = "/answer" + std::to_string(&answer - answers) + ".pac";
        server.Serve(path, 200, kPacType, PacScript("return \"" + std::string(answer.first) + "\";"));
        // Filled beforehand so that an output left untouched shows up: an expected empty host
        // would otherwise pass without the call having written anything.
        std::string host = "stale";
        std::string port = "stale";
        // Success is expected even for entries that name no proxy, such as "p4:84" or "PROXY
        // :3129". Here the return value tells that the script ran and answered, not that a proxy
        // was found.
        EXPECT_TRUE(GetProxyFromPac(server.Url(path).c_str(), "http://crl.example/", &host, &port)) << answer.first;
        EXPECT_EQ(host, answer.second.first) << answer.first;
        EXPECT_EQ(port, answer.second.second) << answer.first;
    }
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        const std::string path = "/pac" + std::to_string(i) + ".pac";
        server.Serve(path, 200, kPacType, row.script);
        std::string host = "stale";
        std::string port = "stale";
        // The index in the path ties a request to its row, while row.what names the row in a
        // failure message. After a failed evaluation the next two checks still run and require the
        // "stale" values to be gone.
        EXPECT_EQ(GetProxyFromPac(server.Url(path).c_str(), row.target, &host, &port), row.ok) << row.what;
        EXPECT_EQ(host, row.host) << row.what;
        EXPECT_EQ(port, row.port) << row.what;
    }
    // Only DIRECT, or a script that gives no answer, sends a request direct.
    for (const char* body : {"return;", "return null;", "return \"\";", "return \"direct\";"}) {
        server.Serve("/none.pac", 200, kPacType, PacScript(body));
        PacAnswer answer;
        // Starts at the opposite of the expected kind, so the check below passes only if the call
        // sets Direct itself.
        answer.kind = PacAnswer::Proxy;
        EXPECT_TRUE(FindPacProxy(server.Url("/none.pac").c_str(), "http://crl.example/", answer)) << body;
        EXPECT_EQ(answer.kind, PacAnswer::Direct) << body;
    }
    // The PAC file is fetched directly, as the middleware names itself.
    for (const HttpRequest& request : server.Requests()) {
        EXPECT_EQ(request.target.back(), 'c') << request.target;
        EXPECT_NE(request.headers.find("User-Agent: QUARN MiddleWare"), std::string::npos);
    }
}

TEST(PacFile, UnreachableOrMissingFile) {
    ProxySandbox sandbox;
    LoopbackHttpServer server;
    // Its port refuses connections, which gives the http and ftp addresses below a quick failure
    // without a server behind them.
    RefusingLoopbackPort refusing;
    // Even a proxy in the environment must not carry the PAC file.
    sandbox.env.Set("http_proxy", server.Url("/"));
    // Four ways to get no script: a refused connection, a path the server was never given, another
    // scheme, and an empty address.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/proxy.pac",
        server.Url("/missing.pac"),
        "ftp://127.0.0.1:" + std::to_string(refusing.Port()) + "/proxy.pac",
        "",
    };
    for (const std::string& url : urls) {
        std::string host = "stale";
        std::string port = "stale";
        EXPECT_FALSE(GetProxyFromPac(url.c_str(), "http://crl.example/", &host, &port)) << url;
        EXPECT_EQ(host, "") << url;
        EXPECT_EQ(port, "") << url;
    }
    // The same server is also the environment's proxy, so a fetch wrongly sent through it would
    // add a request here. The one expected is the direct fetch of /missing.pac. ASSERT guards the
    // index on the next line.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/missing.pac");
    // A null address must give a plain false, and the output pointers may be null as well.
    EXPECT_FALSE(GetProxyFromPac(nullptr, "http://crl.example/", nullptr, nullptr));
}

TEST(PacFile, LocalFile) {
    ProxySandbox sandbox;
    const std::string path = sandbox.dir / "proxy.pac";
    JurnTest::WriteFileText(path, PacScript("return \"PROXY local.example:8888\";"));
    std::string host;
    std::string port;
    EXPECT_TRUE(GetProxyFromPac(("file://" + path).c_str(), "http://crl.example/", &host, &port));
    EXPECT_EQ(host, "local.example");
    EXPECT_EQ(port, "8888");
}

// The PAC engine keeps global state; evaluations from several threads must not mix their scripts.
TEST(PacFile, ThreadsGetTheirOwnScriptsAnswer) {
    LoopbackHttpServer server;
    const int kThreads = 4;
    const int kRounds = 5;
    for (int t = 0; t < kThreads; ++t)
        server.Serve(
            "/t" + std::to_string(t) + ".pac", 200, kPacType,
            PacScript("return \"PROXY thread" + std::to_string(t) + ".example:" + std::to_string(1000 + t) + "\";"));
    // One counter per thread: each worker writes only its own element, so no lock is needed, and
    // the main thread reads them after the joins.
    std::vector<int> correct(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The thread number is captured by value because the loop variable moves on. The rest
            // is captured by reference and stays alive until the joins below.
            const std::string url = server.Url("/t" + std::to_string(t) + ".pac");
            for (int round = 0; round < kRounds; ++round) {
                std::string host;
                std::string port;
                // Thread 2 accepts only "thread2.example" and "1002", so an answer from another
                // thread's script leaves its count short of kRounds.
                if (GetProxyFromPac(url.c_str(), "http://crl.example/", &host, &port) &&
                    host == "thread" + std::to_string(t) + ".example" && port == std::to_string(1000 + t))
                    ++correct[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(correct[t], kRounds) << "thread " << t;
}

// Reports the whole block as consumed; libcurl treats a smaller number as a write error and ends
// the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct Transfer {
    CURLcode result;
    long status;
};

// Performs one GET with the proxy that curl_set_proxy chooses for this address. The address is
// passed a second time because the choice can depend on it, as with a PAC script or no_proxy.
// NOSIGNAL keeps libcurl from using signals for its time-outs.
Transfer Fetch(const std::string& url) {
    CurlEasyPtr curl = makeCurlEasy();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_set_proxy(curl.get(), url.c_str());
    // The response code can be read only after the transfer has run. It stays 0 when no response
    // arrived, as with a refused connection.
    Transfer transfer{curl_easy_perform(curl.get()), 0};
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &transfer.status);
    return transfer;
}

// curl_set_proxy on a real transfer. The target refuses connections, so a request goes through
// only when it is sent to the proxy (a loopback server), which then sees the whole address.
TEST(CurlSetProxy, ChoosesTheProxyOfTheSettings) {
    // kPacOfTheSettings: a PAC file names the proxy that the settings' fields name too.
    enum Source { kNone, kManual, kPac, kPacOfTheSettings, kSystem };
    // One combination of settings and environment with the expected route. The credentials field
    // says that a user name and password are stored, not that they are sent; that also depends on
    // source.
    struct Row {
        const char* what;
        Source source;
        const wchar_t* host;  // kManual: stored host; "none" switches proxies off
        long useSystem;
        const char* noProxy;  // null: unset
        bool credentials;
        bool throughProxy;
    };
    const Row rows[] = {
        {"no proxy configured, environment ignored", kSystem, nullptr, 0, nullptr, false, false},
        {"manual proxy", kManual, L"127.0.0.1", 0, nullptr, false, true},
        {"manual proxy with credentials", kManual, L"127.0.0.1", 0, nullptr, true, true},
        {"manual proxy ignores no_proxy", kManual, L"127.0.0.1", 0, "127.0.0.1", false, true},
        {"none switches the environment's proxy off", kSystem, L"none", 1, nullptr, false, false},
        {"proxy from the PAC file", kPac, nullptr, 0, nullptr, false, true},
        {"PAC proxy gets no credentials", kPac, nullptr, 0, nullptr, true, true},
        {"PAC proxy gets no credentials typed for another one", kPac, L"127.0.0.1", 0, nullptr, true, true},
        {"PAC proxy of the settings' fields", kPacOfTheSettings, L"127.0.0.1", 0, nullptr, false, true},
        {"PAC proxy of the settings' fields with credentials", kPacOfTheSettings, L"127.0.0.1", 0, nullptr, true, true},
        {"system proxy", kSystem, nullptr, 1, nullptr, false, true},
        {"system proxy with credentials", kSystem, nullptr, 1, nullptr, true, true},
        {"system proxy honours no_proxy", kSystem, nullptr, 1, "localhost,127.0.0.1", false, false},
    };
    // Shared by the rows and kept for the whole loop, so the port goes on refusing while the
    // proxies come and go.
    RefusingLoopbackPort target;
    for (const Row& row : rows) {
        // Built anew for each row, since the code below writes most settings only when a row asks
        // for them. A row without a stored host relies on not finding the "none" of an earlier
        // one.
        ProxySandbox sandbox;
        LoopbackHttpServer proxy;
        proxy.ServeOthers(200, "text/plain", "through the proxy");
        const std::string proxyPort = std::to_string(proxy.Port());
        const std::string url = "http://127.0.0.1:" + std::to_string(target.Port()) + "/crl/a.crl";

        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM, row.useSystem);
        if (row.host)
            CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, row.host);
        if (row.source == kManual || row.source == kPacOfTheSettings)
            CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, proxy.Port());
        else if (row.source == kPac && row.host)
            CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, target.Port());
        // The proxy server also hands out the PAC file, so its log mixes that fetch with proxied
        // requests.
        if (row.source == kPac || row.source == kPacOfTheSettings) {
            proxy.Serve("/proxy.pac", 200, kPacType, PacScript("return \"PROXY 127.0.0.1:" + proxyPort + "\";"));
            CConfig::SetString(
                CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE,
                std::wstring(L"http://127.0.0.1:") + std::wstring(proxyPort.begin(), proxyPort.end()) + L"/proxy.pac");
        }
        // Set for kSystem rows whatever useSystem says, so the rows expecting a direct connection
        // show that an available proxy was passed over.
        if (row.source == kSystem)
            sandbox.env.Set("http_proxy", "http://127.0.0.1:" + proxyPort);
        if (row.noProxy)
            sandbox.env.Set("no_proxy", row.noProxy);
        if (row.credentials) {
            CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_USERNAME, L"alice");
            CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PWD, L"s3cret");
        }

        const Transfer transfer = Fetch(url);
        // Leaves out the fetch of the PAC file, so that what remains is traffic sent through the
        // proxy.
        std::vector<HttpRequest> proxied;
        for (const HttpRequest& request : proxy.Requests())
            if (request.target != "/proxy.pac")
                proxied.push_back(request);
        if (row.throughProxy) {
            EXPECT_EQ(transfer.result, CURLE_OK) << row.what;
            EXPECT_EQ(transfer.status, 200) << row.what;
            // Stops the test here rather than indexing an empty list below; the remaining rows are
            // then not run.
            ASSERT_EQ(proxied.size(), 1u) << row.what;
            // A request to an HTTP proxy carries the absolute address, whereas one sent straight
            // to a server would show only /crl/a.crl.
            EXPECT_EQ(proxied[0].target, url) << row.what;
            // "alice:s3cret" in Base64, only to the proxy that the settings' fields name.
            const bool sentCredentials =
                proxied[0].headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0") != std::string::npos;
            // With credentials stored, the header is expected in the kManual, kPacOfTheSettings
            // and kSystem rows and must be absent for kPac. Without them it must be absent
            // throughout.
            EXPECT_EQ(sentCredentials, row.credentials && row.source != kPac) << row.what;
        } else {
            // The connection error shows that the request went straight to the refusing port, and
            // the empty list that the proxy saw none of it.
            EXPECT_EQ(transfer.result, CURLE_COULDNT_CONNECT) << row.what;
            EXPECT_TRUE(proxied.empty()) << row.what;
        }
    }
}

}  // namespace
