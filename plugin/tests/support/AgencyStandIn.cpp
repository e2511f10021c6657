/*
 * Answers the activation, validation, token and attribute paths with JSON, so that tests can run
 * both services' flows on loopback. The constructor binds each path to a member function, which
 * the server calls with the request; the setters swap in a test's answers under the mutex that
 * these functions take too. State passes between requests: Activate keeps the challenge and uuid
 * it issued, and Validate checks the signature against them, so a validation can be good only
 * after an activation. In the same way Attributes demands the token that Token hands out. The
 * helpers before them do the JSON, Base64 and signature work with cJSON and OpenSSL.
 */
#include "AgencyStandIn.h"

#include <cjson/cJSON.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace JurnTest {

// A fixed text, so that tests can compare the query's header with it and search the logs for it.
const char* const AgencyStandIn::ACCESS_TOKEN = "stand-in-access-token-7f3a9c";

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Gives a null pointer for a text that does not parse. The pointer owns the whole tree, so members
// found in it must not outlive it.
JsonPtr Parse(const std::string& text) {
    return JsonPtr(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
}

// Gives an empty text for a missing member, for one that is no string and for a null json alike,
// so callers need only one check. The value is copied out and may outlive the tree.
std::string Member(const JsonPtr& json, const char* name) {
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(json.get(), name);
    return cJSON_IsString(member) ? member->valuestring : "";
}

HttpResponse Json(int status, const std::string& body) { return HttpResponse{status, "application/json", body}; }

std::string Unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0)
        return "";
    // Every four characters decode to three bytes, so this is the room EVP_DecodeBlock fills.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (size < 0)
        return "";
    // EVP_DecodeBlock counts the padding as zero bytes, so they have to be cut off: "TWE=" decodes
    // to 3 bytes, has one '=' and leaves the 2 bytes "Ma".
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; i--)
        padding++;
    bytes.resize(static_cast<size_t>(size) - padding);
    return bytes;
}

std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    // Unsigned, since a plain char may be signed: 0xE9 would then widen to a negative int and
    // print as more than two digits.
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        text += digits;
    }
    return text;
}

// A PKCS #1 v1.5 signature of the message's SHA-256 hash by the certificate's key.
bool SignatureGood(const std::string& certificatePem, const std::string& message, const std::string& signature) {
    // A certificate file that cannot be opened or read is a mistake in the test's set-up, so it
    // throws. False is kept for a signature that does not verify.
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(certificatePem.c_str(), "r"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + certificatePem);
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr), X509_free);
    if (!cert)
        throw std::runtime_error("no certificate in " + certificatePem);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    // The order matters: the init call sets keyContext, which the padding call needs.
    // EVP_DigestVerify may give 0 or a negative value on failure, so only 1 counts as good.
    // keyContext belongs to the digest context and is not freed on its own.
    return context &&
           EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, X509_get0_pubkey(cert.get())) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

std::string Base64Of(const std::string& bytes) {
    // Four characters for each started group of three bytes, and one more for the NUL that
    // EVP_EncodeBlock writes. For the 32 bytes of a challenge that is 4 * 11 + 1 = 45; the resize
    // to the returned 44 drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(size));
    return text;
}

// Looks only at the start of each line, so a name inside another header's value is not found. The
// name must match in its case and be followed by a colon and one space; the first such line wins.
std::string HeaderValue(const HttpRequest& request, const std::string& name) {
    const std::string prefix = name + ": ";
    for (size_t start = 0; start < request.headers.size();) {
        size_t end = request.headers.find("\r\n", start);
        if (end == std::string::npos)
            end = request.headers.size();
        if (request.headers.compare(start, prefix.size(), prefix) == 0)
            return request.headers.substr(start + prefix.size(), end - start - prefix.size());
        // Steps over the CR LF. After a last line without one, start lies past the end and the
        // loop stops.
        start = end + 2;
    }
    return "";
}

// The handlers keep this pointer. It stays valid because the mutex member makes the object neither
// copyable nor movable.
AgencyStandIn::AgencyStandIn(const AgencyStandInSetup& setup)
    : m_setup(setup),
      m_attributes(Json(200, "{\"Entries\":{\"Entry\":{\"NomeProprio\":\"Ana\",\"Idade\":42}}}")),
      m_server(setup.tls) {
    m_server.Handle("/activateCertificate", [this](const HttpRequest& request) { return Activate(request); });
    m_server.Handle("/validateRequest", [this](const HttpRequest& request) { return Validate(request); });
    m_server.Handle("/token", [this](const HttpRequest& request) { return Token(request); });
    m_server.Handle(setup.endpoint, [this](const HttpRequest& request) { return Attributes(request); });
}

// An empty optional brings back the computed answer; the same holds for the validation's and the
// token's setter.
void AgencyStandIn::ActivationAnswers(std::optional<HttpResponse> answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_activation = std::move(answer);
}

void AgencyStandIn::ValidationAnswers(std::optional<HttpResponse> answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_validation = std::move(answer);
}

void AgencyStandIn::TokenAnswers(std::optional<HttpResponse> answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_token = std::move(answer);
}

void AgencyStandIn::AttributesAnswer(HttpResponse answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributes = std::move(answer);
}

// The handler goes before the answer set by AttributesAnswer, which is kept and used again once
// the handler is empty.
void AgencyStandIn::AttributesAnsweredBy(HttpHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributesHandler = std::move(handler);
}

bool AgencyStandIn::LastSignatureGood() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSignatureGood;
}

HttpResponse AgencyStandIn::Activate(const HttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A test's own answer leaves before a new challenge is made, so m_challenge and m_uuid keep
    // the values of the last computed activation.
    if (m_activation)
        return *m_activation;
    const JsonPtr json = Parse(request.body);
    if (!json || Member(json, "certType").empty() || Member(json, "documentType").empty())
        return Json(400, "{\"status\":\"BAD_REQUEST\"}");
    // Made anew each time, so a signature or uuid from an earlier activation no longer validates.
    m_challenge = RandomBytes(32);
    m_uuid = Hex(RandomBytes(16));
    return Json(200,
                "{\"status\":\"PENDING\",\"challenge\":\"" + Base64Of(m_challenge) + "\",\"uuid\":\"" + m_uuid + "\"}");
}

HttpResponse AgencyStandIn::Validate(const HttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const JsonPtr json = Parse(request.body);
    // Worked out before the test's own answer is returned, so LastSignatureGood is right in both
    // cases. The check for an empty m_uuid is needed because Member gives an empty text for a
    // missing uuid, and before any activation the two would be equal.
    m_lastSignatureGood =
        json && !m_uuid.empty() && Member(json, "uuid") == m_uuid &&
        SignatureGood(m_setup.signatureCertificatePem, m_challenge, Unbase64(Member(json, "signature")));
    if (m_validation)
        return *m_validation;
    return Json(200, m_lastSignatureGood ? "{\"status\":\"OK\"}" : "{\"status\":\"INVALID_SIGNATURE\"}");
}

HttpResponse AgencyStandIn::Token(const HttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_token)
        return *m_token;
    if (HeaderValue(request, "Authorization") != "Basic " + m_setup.credential ||
        request.body != "grant_type=client_credentials")
        return Json(401, "{\"error\":\"invalid_client\"}");
    return Json(
        200, std::string("{\"access_token\":\"") + ACCESS_TOKEN + "\",\"token_type\":\"Bearer\",\"expires_in\":3600}");
}

HttpResponse AgencyStandIn::Attributes(const HttpRequest& request) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Comes before the stored answer and the handler, so both serve only queries that carry the
    // token.
    if (HeaderValue(request, "Authorization") != std::string("Bearer ") + ACCESS_TOKEN)
        return Json(401, "{\"error\":\"invalid_token\"}");
    const JsonPtr json = Parse(request.body);
    // A body that does not parse needs no check of its own: cJSON's look-ups give null for a null
    // object, and the request ends in the 400 below.
    const cJSON* service = cJSON_GetObjectItemCaseSensitive(json.get(), "_postm_service");
    if (!cJSON_IsString(cJSON_GetObjectItemCaseSensitive(service, "P_NIC")))
        return Json(400, "{\"error\":\"bad_request\"}");
    if (!m_attributesHandler)
        return m_attributes;
    // A handler that waits must leave the stand-in's other calls free meanwhile.
    const HttpHandler handler = m_attributesHandler;
    // From here on no member is touched. The handler was copied under the lock, so a test may
    // replace m_attributesHandler while this call still waits.
    lock.unlock();
    return handler(request);
}

}  // namespace JurnTest
