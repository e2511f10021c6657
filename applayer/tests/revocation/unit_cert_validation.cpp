// The status of certificates of a store without card, validated along their chain against the
// test PKI's revocation sources on loopback.
#include "applayer/card/AppLayer.h"
#include "applayer/revocation/CertStatusCache.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/Crl.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/revocation/OcspResponse.h"

#include "common/Config.h"
#include "common/MWException.h"
#include "common/Util.h"
#include "support/LoopbackHttpServer.h"
#include "support/Programs.h"
#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ocsp.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Velna;
using JurnTest::HttpRequest;
using JurnTest::HttpResponse;
using JurnTest::LoopbackHttpServer;
using JurnTest::ReadBytes;

namespace {

const char kCrlType[] = "application/pkix-crl";

std::string Text(const CByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

// One bit of the CRL's signature changed (its last byte).
std::string BadlySigned(std::string crl) {
    crl.back() = static_cast<char>(crl.back() ^ 0x01);
    return crl;
}

HttpResponse OcspFromOpenSsl(const HttpRequest& request) {
    return HttpResponse{200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)};
}

class CertValidationTest : public ::testing::Test {
protected:
    CertValidationTest() {
        net.Handle("/ocsp", OcspFromOpenSsl);
        ServeCrl("citizen-ca.crl");
        ServeCrl("root-ca.crl");
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR,
                           utilStringWiden(pki.Path("certs")));
        CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE,
                           utilStringWiden(sandbox.dir / "cache/.cache.csc"));
        // Every request validates anew unless a test keeps results.
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 0);
    }
    ~CertValidationTest() override {
        store.reset();
        CAppLayer::release();
    }
    void ServeCrl(const std::string& name) {
        net.Serve("/crl/" + name, 200, kCrlType, Text(ReadBytes(pki.Path("crl/" + name))));
    }
    APL_Certifs& Store() {
        if (!store) {
            CAppLayer::instance();
            store = std::make_unique<APL_Certifs>();
            // OCSP answers are checked against the security object's CA list, as a card's store has it.
            store->initSODCAs();
        }
        return *store;
    }
    APL_Certif* Card(const std::string& card, const std::string& role = "auth") {
        return Store().addCert(ReadBytes(pki.CardCertificate(card, role)), APL_CERTIF_TYPE_AUTHENTICATION, false);
    }
    APL_Certif* Leaf(const std::string& name) {
        return Store().addCert(ReadBytes(pki.Path(name + ".der")), APL_CERTIF_TYPE_UNKNOWN, false);
    }
    size_t RequestsFor(const std::string& target) {
        size_t count = 0;
        for (const HttpRequest& request : net.Requests())
            count += request.target == target ? 1 : 0;
        return count;
    }

    JurnTest::ProxySandbox sandbox;
    LoopbackHttpServer net;
    JurnTest::LoopbackPki pki{net.Url(""), net.Url("/ocsp")};
    std::unique_ptr<APL_Certifs> store;
};

// The responder decides; the CRL is not fetched for the card holder.
TEST_F(CertValidationTest, ByOcsp) {
    struct Row {
        const char* card;
        APL_CertifStatus status;
    };
    for (const Row& row :
         {Row{"chip1-vob", APL_CERTIF_STATUS_VALID}, Row{"chip1-vob-revoked", APL_CERTIF_STATUS_REVOKED},
          Row{"chip1-vob-suspended", APL_CERTIF_STATUS_SUSPENDED},
          Row{"chip1-vob-expired-certs", APL_CERTIF_STATUS_EXPIRED}})
        for (const char* role : {"auth", "sign"})
            EXPECT_EQ(Card(row.card, role)->getStatus(), row.status) << row.card << " " << role;
    EXPECT_EQ(RequestsFor("/crl/citizen-ca.crl"), 0u);
    // The root needs no request; the intermediate CA has no answer from a responder that only
    // knows its certificates, and is valid by the root's CRL.
    APL_Certif* root = Card("chip1-vob")->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isRoot());
    const size_t before = net.Requests().size();
    EXPECT_EQ(root->getStatus(), APL_CERTIF_STATUS_VALID);
    EXPECT_EQ(net.Requests().size(), before);
    EXPECT_GT(RequestsFor("/crl/root-ca.crl"), 0u);
}

// With the responder failing, the CRL decides; a CRL that cannot be used gives no "valid".
TEST_F(CertValidationTest, ByCrlWhenTheResponderFails) {
    net.Serve("/ocsp", 500, "text/plain", "responder down");
    const std::string crl = Text(ReadBytes(pki.Path("crl/citizen-ca.crl")));
    struct Row {
        const char* what;
        const char* card;
        int crlStatus;  // 0: no CRL at the address
        std::string crlBody;
        APL_CertifStatus status;
    };
    const Row rows[] = {
        {"good", "chip1-vob", 200, crl, APL_CERTIF_STATUS_VALID},
        {"revoked", "chip1-vob-revoked", 200, crl, APL_CERTIF_STATUS_REVOKED},
        {"on hold", "chip1-vob-suspended", 200, crl, APL_CERTIF_STATUS_SUSPENDED},
        {"CRL missing", "chip1-vob-revoked", 404, "", APL_CERTIF_STATUS_CONNECT},
        {"CRL past its next update", "chip1-vob-revoked", 200, Text(ReadBytes(pki.Path("crl/citizen-ca-expired.crl"))),
         APL_CERTIF_STATUS_ERROR},
        {"CRL badly signed", "chip1-vob", 200, BadlySigned(crl), APL_CERTIF_STATUS_ERROR},
        {"CRL of another CA", "chip1-vob", 200, Text(ReadBytes(pki.Path("crl/root-ca.crl"))), APL_CERTIF_STATUS_ERROR},
        {"not a CRL", "chip1-vob", 200, "garbage", APL_CERTIF_STATUS_ERROR},
    };
    for (const Row& row : rows) {
        net.Serve("/crl/citizen-ca.crl", row.crlStatus, kCrlType, row.crlBody);
        EXPECT_EQ(Card(row.card)->getStatus(), row.status) << row.what;
    }
}

// What a certificate names decides what is asked; a responder without definite answer and no CRL
// to fall back on is no "valid".
TEST_F(CertValidationTest, RevocationSourcesNamed) {
    EXPECT_EQ(Leaf("citizen-no-revocation")->getCRL(), nullptr);
    EXPECT_EQ(Leaf("citizen-no-revocation")->getOcspResponse(), nullptr);
    EXPECT_EQ(Leaf("citizen-crl-only")->getOcspResponse(), nullptr);
    EXPECT_EQ(Leaf("citizen-ocsp-only")->getCRL(), nullptr);
    ASSERT_NE(Leaf("citizen-crl-only")->getCRL(), nullptr);
    EXPECT_EQ(std::string(Leaf("citizen-crl-only")->getCRL()->getUri()), net.Url("/crl/citizen-ca.crl"));

    EXPECT_EQ(Leaf("citizen-no-revocation")->getStatus(), APL_CERTIF_STATUS_VALID);
    EXPECT_EQ(Leaf("citizen-crl-only")->getStatus(), APL_CERTIF_STATUS_VALID);
    EXPECT_EQ(Leaf("citizen-ocsp-only")->getStatus(), APL_CERTIF_STATUS_VALID);

    net.Serve("/ocsp", 500, "text/plain", "responder down");
    EXPECT_EQ(Leaf("citizen-ocsp-only")->getStatus(), APL_CERTIF_STATUS_ERROR);
    net.Handle("/ocsp", [](const HttpRequest&) { return HttpResponse{200, "application/ocsp-response", ""}; });
    EXPECT_NE(Leaf("citizen-ocsp-only")->getStatus(), APL_CERTIF_STATUS_VALID);
    // The no-source certificate stays valid whatever the responder does.
    EXPECT_EQ(Leaf("citizen-no-revocation")->getStatus(), APL_CERTIF_STATUS_VALID);

    EXPECT_THROW(APL_Crl(net.Url("/crl/citizen-ca.crl").c_str()).verifyCert(false), CMWException);
}

// A revoked answer is kept for the validity seconds; a good one is asked for again.
TEST_F(CertValidationTest, OcspAnswersKept) {
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 300);
    APL_OcspResponse* revoked = Card("chip1-vob-revoked")->getOcspResponse();
    APL_OcspResponse* good = Card("chip1-vob")->getOcspResponse();
    ASSERT_NE(revoked, nullptr);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(revoked->verifyCert(), APL_CERTIF_STATUS_REVOKED);
    EXPECT_EQ(good->verifyCert(), APL_CERTIF_STATUS_VALID);
    const size_t asked = RequestsFor("/ocsp");
    CByteArray answer;
    EXPECT_EQ(revoked->getResponse(answer), APL_CERTIF_STATUS_REVOKED);
    EXPECT_GT(answer.Size(), 0u);
    EXPECT_EQ(RequestsFor("/ocsp"), asked);
    EXPECT_EQ(good->verifyCert(), APL_CERTIF_STATUS_VALID);
    EXPECT_EQ(RequestsFor("/ocsp"), asked + 1);
    // Asked for now, kept nowhere.
    EXPECT_GT(Card("chip1-vob")->getOCSPResponse().Size(), 0u);
    EXPECT_EQ(RequestsFor("/ocsp"), asked + 2);

    // And a status within the cache's validity makes no request at all.
    APL_Certif* cert = Card("chip1-vob", "sign");
    EXPECT_EQ(cert->getStatus(), APL_CERTIF_STATUS_VALID);
    const size_t requests = net.Requests().size();
    EXPECT_EQ(cert->getStatus(), APL_CERTIF_STATUS_VALID);
    EXPECT_EQ(net.Requests().size(), requests);
}

// The root's responder says that the citizen CA is revoked: its card holders are revoked too,
// without a request of their own.
TEST_F(CertValidationTest, NeverBetterThanTheIssuer) {
    // The root's database with the citizen CA revoked.
    std::istringstream rootIndex(JurnTest::ReadFileText(JurnTest::TestPkiPath("ocsp/root-ca.index")));
    X509Ptr citizen = APL_CryptoFwk::ParseCertificate(ReadBytes(pki.Path("citizen-ca.der")));
    BIGNUM* serialNumber = ASN1_INTEGER_to_BN(X509_get0_serialNumber(citizen.get()), nullptr);
    char* serialHex = BN_bn2hex(serialNumber);
    const std::string citizenSerial = serialHex;
    OPENSSL_free(serialHex);
    BN_free(serialNumber);
    std::string revokedIndex;
    std::string line;
    while (std::getline(rootIndex, line)) {
        if (line.find("\t" + citizenSerial + "\t") != std::string::npos)
            line = "R" + line.substr(1, 15) + "240601000000Z,keyCompromise" + line.substr(16);
        revokedIndex += line + "\n";
    }
    JurnTest::WriteFileText(sandbox.dir / "root-revoked.index", revokedIndex);
    JurnTest::WriteFileText(sandbox.dir / "root-revoked.index.attr", "unique_subject = no\n");

    // Requests about the root's certificates go to the root's database, signed by the root.
    unsigned char rootNameHash[EVP_MAX_MD_SIZE];
    unsigned int hashLength = 0;
    X509_NAME_digest(X509_get_issuer_name(citizen.get()), EVP_sha1(), rootNameHash, &hashLength);
    const std::string byRoot(reinterpret_cast<char*>(rootNameHash), hashLength);
    std::atomic<int> leafRequests{0};
    net.Handle("/ocsp", [&](const HttpRequest& request) {
        const unsigned char* data = reinterpret_cast<const unsigned char*>(request.body.data());
        OcspRequestPtr parsed(d2i_OCSP_REQUEST(nullptr, &data, static_cast<long>(request.body.size())));
        ASN1_OCTET_STRING* nameHash = nullptr;
        OCSP_id_get0_info(&nameHash, nullptr, nullptr, nullptr,
                          OCSP_onereq_get0_id(OCSP_request_onereq_get0(parsed.get(), 0)));
        if (std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(nameHash)),
                        static_cast<size_t>(ASN1_STRING_length(nameHash))) == byRoot)
            return HttpResponse{
                200, "application/ocsp-response",
                JurnTest::OcspAnswer(request.body, "root-ca", "root-ca", sandbox.dir / "root-revoked.index")};
        ++leafRequests;
        return OcspFromOpenSsl(request);
    });
    EXPECT_EQ(Card("chip1-vob")->getStatus(), APL_CERTIF_STATUS_REVOKED);
    EXPECT_EQ(Card("chip1-vob", "sign")->getStatus(), APL_CERTIF_STATUS_REVOKED);
    EXPECT_EQ(leafRequests, 0);
    EXPECT_EQ(RequestsFor("/crl/citizen-ca.crl"), 0u);
}

// Worker processes (jurn-applayer-status-worker) validating the same certificates.
class Workers {
public:
    // Starts a worker with the threads for the certificates; its output goes to a pipe.
    pid_t Start(int threads, const std::vector<std::string>& certs) {
        std::vector<std::string> arguments = {JURN_STATUS_WORKER, std::to_string(threads)};
        arguments.insert(arguments.end(), certs.begin(), certs.end());
        int output = -1;
        const pid_t pid = JurnTest::StartProgram(arguments, &output);
        if (pid < 0)
            throw std::runtime_error("cannot start the worker");
        m_output[pid] = output;
        return pid;
    }
    // Waits for the worker; its output, and its exit status (-1 when it was killed).
    std::string Finish(pid_t pid, int* status) {
        std::string text;
        char buffer[1024];
        ssize_t n;
        while ((n = read(m_output[pid], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, static_cast<size_t>(n));
        close(m_output[pid]);
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return text;
    }

private:
    std::map<pid_t, int> m_output;
};

// "status <n> <status>" lines of a worker's output; "slowest-ms" into slowest.
std::map<int, int> Statuses(const std::string& output, long* slowest) {
    std::map<int, int> statuses;
    std::istringstream in(output);
    std::string word;
    while (in >> word) {
        if (word == "status") {
            int n = 0, status = 0;
            in >> n >> status;
            statuses[n] = status;
        } else if (word == "slowest-ms") {
            in >> *slowest;
        }
    }
    return statuses;
}

class SharedCacheTest : public CertValidationTest {
protected:
    SharedCacheTest() {
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 600);
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY, kWaitDelay);
        net.Handle("/ocsp", [this](const HttpRequest& request) {
            ++ocspRequests;
            return OcspFromOpenSsl(request);
        });
    }
    // Every line parses, and no certificate has two.
    void ExpectCacheFileSound() {
        std::istringstream in(JurnTest::ReadFileText(sandbox.dir / "cache/.cache.csc"));
        std::string line;
        std::set<unsigned long> ids;
        while (std::getline(in, line)) {
            unsigned long id = 0, kind = 0;
            int code = -1;
            char end[32] = {0};
            EXPECT_EQ(std::sscanf(line.c_str(), "%lu|%lu|%d|%31s", &id, &kind, &code, end), 4) << line;
            EXPECT_TRUE(ids.insert(id).second) << "twice: " << line;
        }
    }

    static const long kWaitDelay = 120;
    std::atomic<int> ocspRequests{0};
};

// Several processes of several threads each: one validation per certificate, every caller gets
// its result, nobody waits out the wait delay.
TEST_F(SharedCacheTest, ProcessesShareOneValidation) {
    const std::vector<std::string> certs = {pki.CardCertificate("chip1-vob", "auth"),
                                            pki.CardCertificate("chip1-vob-revoked", "sign"),
                                            pki.CardCertificate("chip1-vob-suspended", "auth")};
    const std::map<int, int> expected = {
        {0, APL_CERTIF_STATUS_VALID}, {1, APL_CERTIF_STATUS_REVOKED}, {2, APL_CERTIF_STATUS_SUSPENDED}};
    Workers workers;
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i)
        pids.push_back(workers.Start(4, certs));
    for (pid_t pid : pids) {
        int status = 0;
        long slowest = -1;
        const std::string output = workers.Finish(pid, &status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(Statuses(output, &slowest), expected) << output;
        EXPECT_GE(slowest, 0);
        EXPECT_LT(slowest, kWaitDelay * 1000) << output;
    }
    // Each card certificate asks the responder once for itself and once for its CA (which it
    // does not know); a few more only when two processes missed at the same moment.
    EXPECT_GE(ocspRequests, 6);
    EXPECT_LE(ocspRequests, 12);
    ExpectCacheFileSound();
}

// A process killed in the middle of a validation leaves the others able to finish at once.
TEST_F(SharedCacheTest, AKilledValidationIsTakenOver) {
    JurnTest::HeldAnswer held({500, "text/plain", "too late"});
    net.Handle("/ocsp", held.Handler());
    const std::vector<std::string> certs = {pki.CardCertificate("chip1-vob-revoked", "auth")};
    Workers workers;
    const pid_t victim = workers.Start(1, certs);
    net.WaitForRequests(1);  // its validation now waits for the responder
    kill(victim, SIGKILL);
    int status = 0;
    workers.Finish(victim, &status);
    EXPECT_EQ(status, -1);
    net.Handle("/ocsp", OcspFromOpenSsl);
    held.Release();

    const pid_t survivor = workers.Start(2, certs);
    long slowest = -1;
    const std::string output = workers.Finish(survivor, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(Statuses(output, &slowest), (std::map<int, int>{{0, APL_CERTIF_STATUS_REVOKED}})) << output;
    EXPECT_LT(slowest, kWaitDelay * 1000);
    ExpectCacheFileSound();
}

}  // namespace
