// The status of a card's two certificates asked for by several processes at once, each through
// its own application layer and the status cache file they share: first with an empty cache
// (every answer from the network), then again within the cache's validity. Prints, for each
// round, the wall time until every process had its answers and the requests that reached the
// OCSP responder and the CRL server, then each goal beside its figure with "met" or "MISSED": cold,
// at most one OCSP request for each certificate and one for its CA, however many processes ask (the
// status cache file makes one process's answer serve the others); warm, no request at all.
//
//     jurn-certstatus-bench [processes]   (default 8)
#include "LoopbackHttpServer.h"
#include "Programs.h"
#include "RevocationServers.h"
#include "common/Config.h"
#include "common/Util.h"
#include "common/tests/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace JurnTest;
using Velna::CConfig;

namespace {

// Runs the processes at once; true when every one ended well.
bool RunRound(int processes, const std::vector<std::string>& certs) {
    std::vector<std::string> arguments = {JURN_STATUS_WORKER, "1"};
    arguments.insert(arguments.end(), certs.begin(), certs.end());
    std::vector<pid_t> pids;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = StartProgram(arguments, nullptr);
        if (pid > 0)
            pids.push_back(pid);
    }
    bool ok = static_cast<int>(pids.size()) == processes;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

struct tRequests {
    int ocsp = 0;
    int crl = 0;
};

// One goal: the figure, the most it may be, and whether it was met.
void PrintGoal(const char* what, int figure, int most) {
    std::printf("%-48s %6d %6s   %s\n", what, figure, ("<= " + std::to_string(most)).c_str(),
                figure <= most ? "met" : "MISSED");
}

void SetText(const CConfig::Param_Str& param, const std::string& value) {
    CConfig::SetString(CConfig::USER, param, Velna::utilStringWiden(value));
}

}  // namespace

int main(int argc, char** argv) {
    const int processes = argc > 1 ? std::atoi(argv[1]) : 8;
    TempFolder home;
    setenv("JURN_USER_REGISTRY", (home / "registry").c_str(), 1);
    setenv("JURN_MACHINE_REGISTRY", (home / "machine-registry").c_str(), 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);

    std::atomic<int> ocspRequests{0};
    std::atomic<int> crlRequests{0};
    LoopbackHttpServer net;
    LoopbackPki pki(net.Url(""), net.Url("/ocsp"));
    net.Handle("/ocsp", [&](const HttpRequest& request) {
        ++ocspRequests;
        return HttpResponse{200, "application/ocsp-response", OcspAnswer(request.body)};
    });
    for (const char* name : {"citizen-ca.crl", "root-ca.crl"})
        net.Handle(std::string("/crl/") + name,
                   [&, body = ReadFileText(pki.Path(std::string("crl/") + name))](const HttpRequest&) {
                       ++crlRequests;
                       return HttpResponse{200, "application/pkix-crl", body};
                   });
    SetText(CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR, pki.Path("certs"));
    SetText(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE, home / "cache/.cache.csc");
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 300);
    const std::vector<std::string> certs = {pki.CardCertificate("chip1-vob", "auth"),
                                            pki.CardCertificate("chip1-vob", "sign")};

    std::printf("%d processes, the card's two certificates each\n", processes);
    std::printf("%-6s %10s %14s %13s\n", "round", "wall ms", "OCSP requests", "CRL requests");
    bool ok = true;
    tRequests cold;
    tRequests warm;
    for (tRequests* round : {&cold, &warm}) {
        ocspRequests = 0;
        crlRequests = 0;
        const auto start = std::chrono::steady_clock::now();
        ok = RunRound(processes, certs) && ok;
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        *round = {ocspRequests.load(), crlRequests.load()};
        std::printf("%-6s %10ld %14d %13d\n", round == &cold ? "cold" : "warm", ms, round->ocsp, round->crl);
    }
    // Each certificate asks about itself and its CA (one OCSP request each; the CA, unknown to
    // the card holders' responder, also the root's CRL): once per cache period when the cache works.
    std::printf("\n%-48s %6s %6s   %s\n", "goal", "figure", "goal", "result");
    PrintGoal("cold: OCSP requests (each certificate, its CA)", cold.ocsp, static_cast<int>(certs.size()) * 2);
    PrintGoal("warm: requests of any kind, none", warm.ocsp + warm.crl, 0);
    if (!ok)
        std::printf("some processes failed\n");
    return ok ? 0 : 1;
}
