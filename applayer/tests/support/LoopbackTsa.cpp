/*
 * Answers time-stamp queries posted to /tsa by running the openssl program on them, and can spoil
 * or hold back the answer as the test asks. The constructor writes one configuration with two
 * sections and hooks Answer into the HTTP server, whose thread then reads the behaviour set,
 * alters the query if needed and has Reply pass it to openssl through files in the temporary
 * folder. The mutex guards what the test's thread and the server's thread share: the behaviour,
 * the failure text and the release flag.
 */
#include "LoopbackTsa.h"

#include "Programs.h"
#include "TestPki.h"

#include <openssl/ts.h>

namespace JurnTest {

namespace {

// Both sections name the same serial file in this object's folder and sign with the same key; they
// differ only in the digests they accept, which is what makes "sha1only" turn down a SHA-256
// imprint.
std::string Section(const std::string& name, const std::string& folder, const std::string& digests) {
    return "[ " + name + " ]\n" + "serial = " + folder + "/serial\n" + "crypto_device = builtin\n" +
           "signer_cert = " + TestPkiPath("tsa.pem") + "\n" + "signer_key = " + TestPkiPath("keys/tsa.key.pem") + "\n" +
           "signer_digest = sha256\n" + "default_policy = 1.3.6.1.4.1.99999.2.1\n" + "digests = " + digests + "\n" +
           "accuracy = secs:1\n" + "ordering = no\n" + "tsa_name = yes\n" + "ess_cert_id_alg = sha256\n\n";
}

// The query with its imprint or its nonce changed, so that the answer no longer fits the request.
std::string Altered(const std::string& query, bool imprint) {
    // d2i_TS_REQ moves the pointer it is given past what it read, so it gets this copy.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(query.data());
    TS_REQ* request = d2i_TS_REQ(nullptr, &data, static_cast<long>(query.size()));
    // A query that does not parse goes on unchanged, leaving openssl to judge it.
    if (request == nullptr)
        return query;
    if (imprint) {
        ASN1_OCTET_STRING* digest = TS_MSG_IMPRINT_get_msg(TS_REQ_get_msg_imprint(request));
        unsigned char* bytes = const_cast<unsigned char*>(ASN1_STRING_get0_data(digest));
        // Inverting all eight bits always changes the byte, 0x12 becoming 0xED for example, while
        // the imprint keeps its length and so still fits its algorithm.
        bytes[0] ^= 0xFF;
    } else {
        ASN1_INTEGER* nonce = ASN1_INTEGER_new();
        ASN1_INTEGER_set(nonce, 12345);
        // The request takes a copy of the nonce, so this one is still ours to free.
        TS_REQ_set_nonce(request, nonce);
        ASN1_INTEGER_free(nonce);
    }
    // Starting from null makes i2d_TS_REQ allocate the buffer, which is why it is released with
    // OPENSSL_free once copied.
    unsigned char* der = nullptr;
    const int length = i2d_TS_REQ(request, &der);
    TS_REQ_free(request);
    std::string altered(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return altered;
}

}  // namespace

LoopbackTsa::LoopbackTsa() {
    WriteFileText(m_folder / "tsa.cnf", "[ tsa ]\ndefault_tsa = grant\n\n" +
                                            Section("grant", m_folder.Path(), "sha256") +
                                            Section("sha1only", m_folder.Path(), "sha1"));
    m_server.Handle("/tsa", [this](const HttpRequest& request) { return Answer(request); });
}

// A handler stalled in Answer would keep the server's thread waiting, so it is let go before the
// members, the server first, are destroyed.
LoopbackTsa::~LoopbackTsa() { Release(); }

std::string LoopbackTsa::CertificatePath() { return TestPkiPath("tsa.pem"); }
std::string LoopbackTsa::RootPath() { return TestPkiPath("root-ca.pem"); }

void LoopbackTsa::Behave(TsaBehaviour behaviour) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviour = behaviour;
}

std::string LoopbackTsa::Failure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

// The flag is never set back: after one release, later stalled requests are answered without
// waiting.
void LoopbackTsa::Release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_releasedFlag = true;
    }
    m_released.notify_all();
}

std::string LoopbackTsa::Reply(const std::string& query, const std::string& section) {
    // Each reply gets its own pair of files, query1.der and reply1.der for the first, so an
    // earlier answer is never read again by mistake.
    const std::string number = std::to_string(++m_replies);
    const std::string queryFile = m_folder / ("query" + number + ".der");
    const std::string replyFile = m_folder / ("reply" + number + ".der");
    WriteFileText(queryFile, query);
    std::string output;
    if (RunProgram({"openssl", "ts", "-reply", "-config", m_folder / "tsa.cnf", "-section", section, "-queryfile",
                    queryFile, "-out", replyFile},
                   &output) != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = "openssl ts -reply failed: " + output;
        return std::string();
    }
    return ReadFileText(replyFile);
}

HttpResponse LoopbackTsa::Answer(const HttpRequest& request) {
    TsaBehaviour behaviour;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and used after it, so that Behave and Failure need not wait while
        // openssl runs.
        behaviour = m_behaviour;
    }
    const std::string reply = "application/timestamp-reply";
    switch (behaviour) {
    case TsaBehaviour::Grant:
        return {200, reply, Reply(request.body, "grant")};
    case TsaBehaviour::Refuse:
        return {200, reply, Reply(request.body, "sha1only")};
    case TsaBehaviour::WrongImprint:
        return {200, reply, Reply(Altered(request.body, true), "grant")};
    case TsaBehaviour::WrongNonce:
        return {200, reply, Reply(Altered(request.body, false), "grant")};
    case TsaBehaviour::Garbage:
        return {200, reply, "this is no time-stamp answer"};
    case TsaBehaviour::ServerError:
        return {500, "text/html", "<html><body><h1>Internal Server Error</h1></body></html>"};
    case TsaBehaviour::Stall: {
        // The answer is made before the wait, so Release only has to let finished bytes go; the
        // wait gives up the mutex meanwhile, which lets Release set the flag.
        std::string body = Reply(request.body, "grant");
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait(lock, [this] { return m_releasedFlag; });
        return {200, reply, body};
    }
    case TsaBehaviour::Oversize:
        return {200, reply, std::string(1 << 20, '\x30')};
    case TsaBehaviour::OversizeUnsized:
        // The closing false is withLength: the client learns the size, 1048576 bytes, only by
        // reading to the end of the connection.
        return {200, reply, std::string(1 << 20, '\x30'), false};
    }
    return {500, "text/plain", "unknown behaviour"};
}

}  // namespace JurnTest
