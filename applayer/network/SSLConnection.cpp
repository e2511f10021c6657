#include "applayer/network/SSLConnection.h"

#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/CertifChain.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/card/SmartCard.h"
#include "applayer/util/Utils.h"
#include "cardlayer/SignatureBlocks.h"
#include "common/Config.h"
#include "common/ConfigRead.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <openssl/err.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Velna {

namespace {

// What the card signs with; SHA-1 survives only where OpenSSL's security level still allows it.
const char CLIENT_SIGNATURE_ALGORITHMS[] = "RSA+SHA256:RSA+SHA1";
const char TEST_CA_FILE[] = "ruwa-test.pem";

// Set by stopAllRequests: the program ends, and no answer of the service would reach anyone.
std::atomic<bool> s_requestsStopped{false};
// The stops so far: a request under way ends once it sees a stop made after it began, also when
// requests were allowed again before its next look (the program went on to end the SDK).
std::atomic<uint64_t> s_stops{0};

std::string OpenSslError() {
    const unsigned long code = ERR_peek_last_error();
    std::string text = code != 0 ? ERR_error_string(code, nullptr) : "no details";
    ERR_clear_error();
    return text;
}

// The card's flag for a bare hash of this algorithm; 0 for one the card is not given.
tSignAlgo HashFlag(int digestNid) {
    switch (digestNid) {
    case NID_sha1:
        return SIGN_SHA1_RSA_PKCS;
    case NID_sha384:
        return SIGN_SHA384_RSA_PKCS;
    case NID_sha512:
        return SIGN_SHA512_RSA_PKCS;
    default:
        return 0;
    }
}

// The server is trusted through the system's CA bundle only (in test mode also the test CA file),
// never through the client's own chain. A load that fails is logged with what it tried to load.
void LoadTrustedCAs(SSL_CTX* context) {
    if (SSL_CTX_set_default_verify_paths(context) != 1) {
        // Where OpenSSL looks: the file and folder that its variables name, else its own.
        const char* file = std::getenv(X509_get_default_cert_file_env());
        const char* dir = std::getenv(X509_get_default_cert_dir_env());
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to load the system's CA certificates (%s, %s): %s",
              file != nullptr ? file : X509_get_default_cert_file(), dir != nullptr ? dir : X509_get_default_cert_dir(),
              OpenSslError().c_str());
        return;
    }
    if (CConfig::isTestModeEnabled()) {
        APL_Config testFolder(CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST);
        const std::string testFile = std::string(testFolder.getString()) + "/" + TEST_CA_FILE;
        if (SSL_CTX_load_verify_locations(context, testFile.c_str(), nullptr) != 1)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to load the test CA file %s: %s", testFile.c_str(),
                  OpenSslError().c_str());
    }
}

// The certificates above cert in the card's store, up to the root, sent after the client
// certificate. They go out as the client chain only: the server is never trusted through them.
void LoadCertChain(SSL_CTX* context, APL_Certif& cert) {
    int count = 0;
    for (APL_Certif* issuer : certifChainOf(cert).issuers) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "loadCertChain: Loading cert: %s", issuer->getOwnerName());
        // The store holds only certificates that parse.
        const X509Ptr x509 = APL_CryptoFwk::ParseCertificate(issuer->getData());
        if (SSL_CTX_add1_chain_cert(context, x509.get()) != 1)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::loadCertChain: error adding certificate #%d Details: %s",
                  count, OpenSslError().c_str());
        else
            MWLOG(LEV_DEBUG, MOD_APPLAYER, "Added certificate with subject: %s", issuer->getLabel());
        count++;
    }
}

// The limit of a request's waits for the service, from the settings when none is given.
long ServiceTimeoutMs(long givenMs) { return givenMs > 0 ? givenMs : SSLConnection::SettingTimeoutMs(); }

void OnFirstReaderWithACard(const SSLConnection::CardWork& work) { work(CAppLayer::instance().getReader()); }

}  // namespace

long SSLConnection::SettingTimeoutMs() {
    const CConfig::Param_Num& param = CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT;
    for (const CConfig::tLocation location : {CConfig::USER, CConfig::MACHINE}) {
        unsigned long seconds = 0;
        try {
            // A dword is unsigned, as in the registry: 4294967295 is far above the bound, not -1.
            seconds = static_cast<uint32_t>(CConfig::GetLong(location, param.csKey, param.csSection));
        } catch (const CMWException&) {
            continue;  // missing or unreadable there (the settings log a value of the wrong type)
        }
        const unsigned long boundSeconds = MAX_TIMEOUT_MS / 1000;
        if (seconds > 0 && seconds <= boundSeconds)
            return static_cast<long>(seconds) * 1000;
        // The message names the value: one that is changed is logged again.
        const std::string setting = "The setting " + utilStringNarrow(param.csKey) + " of [" +
                                    utilStringNarrow(ConfigRead::SectionKey(param.csSection)) + "] in " +
                                    StorePathOf(ConfigRead::RootOf(location)) + " is " + std::to_string(seconds) +
                                    " seconds, ";
        if (seconds > 0) {
            ReportSettingsFault(setting + "above its bound: " + std::to_string(MAX_TIMEOUT_MS / 1000) + " are used");
            return MAX_TIMEOUT_MS;
        }
        ReportSettingsFault(setting + "not a number above 0: the default, " +
                            std::to_string(DEFAULT_TIMEOUT_MS / 1000) + ", is used");
        return DEFAULT_TIMEOUT_MS;
    }
    return DEFAULT_TIMEOUT_MS;
}

void SSLConnection::ServiceWaitClock::start() {
    m_before = Clock::duration::zero();
    m_since = Clock::now();
    m_pauses = 0;
}

void SSLConnection::ServiceWaitClock::pause() {
    if (m_pauses++ == 0)
        m_before += Clock::now() - m_since;
}

void SSLConnection::ServiceWaitClock::resume() {
    if (m_pauses > 0 && --m_pauses == 0)
        m_since = Clock::now();
}

long SSLConnection::ServiceWaitClock::elapsedMs() const {
    const Clock::duration waited = m_before + (m_pauses == 0 ? Clock::now() - m_since : Clock::duration::zero());
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
}

SSLConnection::SSLConnection(const char* host, const char* port, long timeoutMs, ReaderAccess readerAccess)
    : m_host(host != nullptr ? host : ""),
      m_port(port != nullptr ? port : ""),
      m_timeoutMs(ServiceTimeoutMs(timeoutMs)),
      m_readerAccess(readerAccess ? std::move(readerAccess) : ReaderAccess(OnFirstReaderWithACard)),
      m_signer([this](int digestNid, const CByteArray& digest) { return signWithCard(digestNid, digest); }) {}

SSLConnection::~SSLConnection() = default;

bool SSLConnection::connectToServer() {
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "SSLConnection: connecting to server: %s", (m_host + ":" + m_port).c_str());
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

    m_curl = makeCurlEasy();
    m_proxySet = false;  // a new handle has no proxy yet
    m_proxy = ProxyChoice();
    m_waitedBeforeMs = 0;  // and a shared limit begins anew
    if (!m_curl) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection: libcurl could not make a transfer handle");
        return false;
    }
    CURL* curl = m_curl.get();
    const CURLcode result = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback);
    if (result != CURLE_OK)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to set CURLOPT_SSL_CTX_FUNCTION! Error code: %d", result);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendResponse);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // The service's time-out is this connection's own clock, which stops while the card signs the
    // handshake: libcurl's clocks would count the person's PIN entry. Its connection limit stays
    // far beyond any PIN entry.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckServiceWait);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
    // The trace would show the caller's authorisation headers.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl's own CA file would be trusted beside ours; the TLS set-up loads the trusted CAs.
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    return true;
}

size_t SSLConnection::AppendResponse(char* data, size_t size, size_t count, void* connection) {
    SSLConnection* self = static_cast<SSLConnection*>(connection);
    if (count != 0 &&
        (size > MAX_RESPONSE_BYTES / count || size * count > MAX_RESPONSE_BYTES - self->m_response.size())) {
        self->m_responseTooLong = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    try {
        self->m_response.append(data, size * count);
    } catch (...) {
        return 0;  // libcurl ends the transfer with a write error
    }
    return size * count;
}

void SSLConnection::shareOneLimit() { m_oneLimit = true; }

void SSLConnection::stopAllRequests() {
    s_requestsStopped = true;
    s_stops++;
}

void SSLConnection::allowRequestsAgain() { s_requestsStopped = false; }

bool SSLConnection::stoppedSinceStart() {
    if (s_requestsStopped || s_stops != m_stopsAtStart)
        m_stopped = true;
    return m_stopped;
}

// On the card's turn, just before the card is used: a request stopped while it waited for the
// reader (another thread's PIN entry) reads and signs nothing.
void SSLConnection::refuseCardWorkOnceStopped() {
    if (!stoppedSinceStart())
        return;
    MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection: requests were stopped; the card is not used");
    throw CMWException(VELNA_TLS_CONNECTION_ERROR, __FILE__, __LINE__);
}

int SSLConnection::CheckServiceWait(void* connection, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    SSLConnection* self = static_cast<SSLConnection*>(connection);
    if (self->stoppedSinceStart())
        return 1;  // libcurl ends the transfer
    if (self->m_waitedBeforeMs + self->m_serviceWait.elapsedMs() <= self->m_timeoutMs)
        return 0;
    self->m_serviceTimedOut = true;
    return 1;  // libcurl ends the transfer
}

CURLcode SSLConnection::SslContextCallback(CURL*, void* sslContext, void* connection) {
    SSLConnection* self = static_cast<SSLConnection*>(connection);
    // Reading the card's certificates is no wait for the service either.
    const ServiceWaitClock::Paused paused(self->m_serviceWait);
    try {
        if (self->setUpTlsContext(static_cast<SSL_CTX*>(sslContext)))
            return CURLE_OK;
    } catch (const CMWException& e) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, e);
        self->m_error = e.GetError();
    } catch (...) {
        self->m_error = VELNA_TLS_UNKNOWN_ERROR;
    }
    return CURLE_SSL_CERTPROBLEM;
}

bool SSLConnection::setUpTlsContext(SSL_CTX* context) {
    if (SSL_CTX_set1_client_sigalgs_list(context, CLIENT_SIGNATURE_ALGORITHMS) != 1)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection: client signature algorithms refused: %s",
              OpenSslError().c_str());

    X509Ptr authentication;
    m_readerAccess([&](APL_ReaderContext& reader) {
        refuseCardWorkOnceStopped();
        APL_SmartCard* card = dynamic_cast<APL_SmartCard*>(reader.getCard());
        if (card == nullptr)
            throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
        m_certificates = card->getCertificates();
        APL_Certif* cert = m_certificates->getCert(APL_CERTIF_TYPE_AUTHENTICATION, APL_CERTIF_NOT_ON_CARD);
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Loading from APL_Certifs -> cert length= %ld",
              static_cast<long>(cert->getData().Size()));
        authentication = APL_CryptoFwk::ParseCertificate(cert->getData());
        if (SSL_CTX_use_certificate(context, authentication.get()) != 1)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Error loading Auth certificate for SSL handshake! Detail: %s",
                  OpenSslError().c_str());
        LoadCertChain(context, *cert);
    });
    LoadTrustedCAs(context);

    const EvpPkeyPtr key = makeCardTlsKey(authentication.get(), &m_signer);
    if (!key) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Dummy key generation failed. OpenSSL error: %s", OpenSslError().c_str());
        m_error = VELNA_TLS_UNKNOWN_ERROR;
        return false;
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "SSLConnection: the card signs the handshake with its %d-bit key",
          EVP_PKEY_get_bits(key.get()));
    if (SSL_CTX_use_PrivateKey(context, key.get()) != 1)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Fatal error: SSL_CTX_use_RSAPrivateKey failed!");
    return true;
}

// The card in the reader signs: on the reader's turn, which the reader access gives.
CByteArray SSLConnection::signOnReader(APL_ReaderContext& reader, int digestNid, const CByteArray& digest) {
    APL_Card* card = reader.getCard();
    if (card == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "rsa_sign(): Failed to get card from global aplayer object");
        return CByteArray();
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "SSLConnection.rsa_sign() called with type=%d", digestNid);
    // A bare SHA-256 hash the card wraps itself; any other hash goes to the card inside its
    // DigestInfo, which PKCS#1 v1.5 signs.
    const bool bareSha256 = digestNid == NID_sha256 && digest.Size() == 32;
    const tSignAlgo hash = bareSha256 ? SIGN_SHA256_RSA_PKCS : HashFlag(digestNid);
    if (hash == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection.rsa_sign(): digest type %d is not signed by the card", digestNid);
        m_error = VELNA_TLS_UNKNOWN_ERROR;
        return CByteArray();
    }
    const CByteArray input = bareSha256 ? digest : MakeDigestInfo(hash, digest);
    // A server that closes after each answer makes every request of this client a handshake of
    // its own. The PIN the first one asked for stays verified on the card: one use of the client
    // asks it once. The card decides: where it no longer holds the PIN, it is asked again.
    APL_SmartCard* smartCard = dynamic_cast<APL_SmartCard*>(card);
    const CardIdentity identity{reader.getName(), reader.getCardId(),
                                smartCard != nullptr ? smartCard->getSerialNumber() : ""};
    if (m_pinVerifiedCard && *m_pinVerifiedCard == identity) {
        try {
            return card->SignWithVerifiedAuthenticationPin(input, bareSha256);
        } catch (const CMWException& e) {
            if (e.GetError() != VELNA_ERR_NOT_AUTHENTICATED)
                throw;
            m_pinVerifiedCard.reset();
        }
    }
    CByteArray signature = card->Sign(input, false, bareSha256);
    m_pinVerifiedCard = identity;
    return signature;
}

CByteArray SSLConnection::signWithCard(int digestNid, const CByteArray& digest) {
    // The card's turn (and the person's PIN entry) is no wait for the service.
    const ServiceWaitClock::Paused paused(m_serviceWait);
    try {
        CByteArray signature;
        m_readerAccess([&](APL_ReaderContext& reader) {
            refuseCardWorkOnceStopped();
            signature = signOnReader(reader, digestNid, digest);
        });
        return signature;
    } catch (const CMWException& e) {
        m_error = e.GetError();
        if (m_stopped)
            return CByteArray();
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              L"SSLConnection->rsa_sign(): Exception caught in card.Sign. Aborting connection");
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Exception in card.sign() 0x%lx thrown in %s:%lu",
              static_cast<unsigned long>(static_cast<uint32_t>(e.GetError())), e.GetFile().c_str(),
              static_cast<unsigned long>(e.GetLine()));
        return CByteArray();
    }
}

void SSLConnection::noteProxyRefusal() {
    long status = 0;
    if (m_proxy.kind != ProxyChoice::Proxy ||
        curl_easy_getinfo(m_curl.get(), CURLINFO_HTTP_CONNECTCODE, &status) != CURLE_OK || status == 0 ||
        (status >= 200 && status <= 299))
        return;
    m_proxyRefusal = static_cast<int>(status);
    MWLOG(LEV_ERROR, MOD_APPLAYER,
          "SSLConnection::Post : the proxy server %s refused the tunnel to %s:%s (HTTP status %d)%s",
          EscapedForLog(m_proxy.name()).c_str(), m_host.c_str(), m_port.c_str(), m_proxyRefusal,
          m_proxyRefusal == 407 ? ": it asks for a user name and password, or refused those of the settings" : "");
}

std::pair<int, std::string> SSLConnection::Post(const char* extraHeader, const char* path, const char* body,
                                                bool json) {
    std::pair<int, std::string> result(0, std::string());
    if (path == nullptr || path[0] != '/') {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "This shouldn't happen: illegal argument supplied in url_path!");
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    }
    if (!m_curl) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::Post : connectToServer was not called");
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    }
    // Counted before the look at the flag: a stop after the look moves the count on.
    m_stopsAtStart = s_stops;
    if (s_requestsStopped) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::Post : requests are stopped; nothing is sent");
        throw CMWException(VELNA_TLS_CONNECTION_ERROR, __FILE__, __LINE__);
    }
    if (m_oneLimit && m_waitedBeforeMs >= m_timeoutMs) {
        MWLOG(LEV_ERROR, MOD_APPLAYER,
              "SSLConnection::Post : the earlier requests used up the time limit; nothing is sent");
        throw CMWException(VELNA_TLS_CONNECTION_TIMEOUT, __FILE__, __LINE__);
    }
    CURL* curl = m_curl.get();
    const std::string url = "https://" + m_host + ":" + m_port + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!m_proxySet) {
        // A misconfigured proxy sends nothing: the connection cannot be made as the settings ask,
        // which is the settings' fault, not the network's.
        if (!curl_set_proxy(curl, url.c_str(), &m_proxy))
            throw CMWException(VELNA_TLS_PROXY_UNSUPPORTED, __FILE__, __LINE__);
        m_proxySet = true;
    }
    const char* content = body != nullptr ? body : "";
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(content)));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, content);

    CurlSlistPtr headers;
    // Without json no Content-Type line goes out: the empty one stops libcurl's form type.
    const char* lines[] = {json ? "Content-Type: application/json" : "Content-Type:", "User-Agent: Torlanda eID",
                           "Accept: application/json", extraHeader};
    for (const char* line : lines) {
        if (line == nullptr)
            continue;
        curl_slist* longer = curl_slist_append(headers.get(), line);
        if (longer == nullptr)
            throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
        headers.release();
        headers.reset(longer);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    m_response.clear();
    m_responseTooLong = false;
    m_proxyRefusal = 0;
    m_error = 0;
    m_serviceTimedOut = false;
    m_stopped = false;
    m_serviceWait.start();
    const CURLcode code = curl_easy_perform(curl);
    if (m_oneLimit)
        m_waitedBeforeMs += m_serviceWait.elapsedMs();
    // The handle keeps no pointer to this call's header list or body.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    if (code != CURLE_OK) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::Post : curl_easy_perform failed! Error code %d message: %s",
              code, curl_easy_strerror(code));
        if (m_responseTooLong)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::Post : the answer is longer than %zu bytes",
                  MAX_RESPONSE_BYTES);
        m_response.clear();
        noteProxyRefusal();
        tErrorCode error = VELNA_TLS_UNKNOWN_ERROR;
        if (m_error != 0)
            error = m_error;
        else if (m_responseTooLong)
            error = VELNA_ERR_LIMIT;  // the server's answer, not the connection, is at fault
        else if (m_stopped)
            error = VELNA_TLS_CONNECTION_ERROR;
        else if (m_proxyRefusal == 407)
            error = VELNA_TLS_PROXY_AUTH_FAILED;
        else if (m_proxyRefusal != 0)
            error = VELNA_TLS_CONNECTION_ERROR;  // the service cannot be reached through that proxy
        else if (m_serviceTimedOut || code == CURLE_OPERATION_TIMEDOUT)
            error = VELNA_TLS_CONNECTION_TIMEOUT;
        else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
                 code == CURLE_COULDNT_CONNECT)
            error = VELNA_TLS_CONNECTION_ERROR;
        throw CMWException(error, __FILE__, __LINE__);
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "SSLConnection::Post : Service returned HTTP status code %d",
              static_cast<int>(status));
    else
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "SSLConnection::Post : request succeeded, %zu bytes of response",
              m_response.size());
    result.first = static_cast<int>(status);
    result.second = m_response;
    return result;
}

}  // namespace Velna
