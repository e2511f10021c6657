// SSLConnection: JSON requests by HTTP POST over TLS to one server, the client authenticated with
// the card holder's authentication certificate. The card in the first reader that holds one signs
// the handshake (its PIN may be asked then); no private key exists in the process.
//
// TLS 1.2 only: the card makes PKCS#1 v1.5 signatures, which TLS 1.3 does not accept for the
// handshake. The server must present a certificate that the system CA bundle trusts (in test mode
// also the test CA file of the test certificates folder) for the host name of the address; the
// card's CA certificates go to the server as the client chain and are never trusted for it.
//
// One connection is used by one thread at a time. What it asks of the card (the certificates, the
// handshake signature) goes through its reader access, which an owner may give to make that work
// wait for the reader as the owner's other calls on it do.
#ifndef JURN_APPLAYER_SSLCONNECTION_H
#define JURN_APPLAYER_SSLCONNECTION_H

#include "applayer/network/CardTlsKey.h"
#include "applayer/network/CurlHandle.h"
#include "applayer/network/ProxyChoice.h"
#include "common/eidErrors.h"

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Velna {

class APL_Card;
class APL_Certifs;
class APL_ReaderContext;

class SSLConnection {
public:
    static const long DEFAULT_TIMEOUT_MS = 30000;
    // The longest a request may wait for the service (10 minutes): a larger setting is taken as this.
    static const long MAX_TIMEOUT_MS = 600000;
    // The service's answers are small; a longer body ends the transfer (VELNA_ERR_LIMIT).
    static const size_t MAX_RESPONSE_BYTES = 1024 * 1024;

    // Keeps the host and port texts. timeoutMs bounds the time each request waits for the service,
    // all its waits added up (the connection, the server's part of the handshake, the answer), 0
    // for the setting (SettingTimeoutMs): the card's handshake signature, with the person's PIN
    // entry, is not counted.
    // readerAccess runs the work given with the reader whose card signs, and raises what the work
    // raises (or a CMWException of its own when it cannot reach a reader); the default runs it
    // with the application layer's first reader that holds a card (CAppLayer::getReader).
    using CardWork = std::function<void(APL_ReaderContext&)>;
    using ReaderAccess = std::function<void(const CardWork&)>;
    SSLConnection(const char* host, const char* port, long timeoutMs = 0, ReaderAccess readerAccess = nullptr);

    // The limit that VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT sets, in seconds (an unsigned dword):
    // DEFAULT_TIMEOUT_MS when it is missing or unreadable (stored as a text: the settings log that)
    // or 0, MAX_TIMEOUT_MS when it is larger. A value outside its bound is logged as the settings' own
    // faults are (an error naming the key, its section and its file), once per process.
    static long SettingTimeoutMs();
    ~SSLConnection();
    SSLConnection(const SSLConnection&) = delete;
    SSLConnection& operator=(const SSLConnection&) = delete;

    // Prepares the transfer handle; the network connection is opened by the first Post. False only
    // when libcurl cannot make a handle.
    bool connectToServer();

    // One POST of body to https://host:port/path: (HTTP status, response body). A status outside
    // 2xx is returned, not raised. extraHeader, when given, is one whole header line sent last;
    // json adds "Content-Type: application/json".
    // Raises VELNA_ERR_CHECK for a path that does not begin with "/" (nothing is sent) or without
    // connectToServer; the card's error when the card could not be reached or refused to sign;
    // VELNA_TLS_CONNECTION_TIMEOUT, VELNA_TLS_CONNECTION_ERROR (host or proxy not resolved or not
    // reached, or a proxy that refused the tunnel to the service: proxyRefusal), VELNA_TLS_PROXY_
    // AUTH_FAILED (a proxy that refused it with 407, asking for a user name and password),
    // VELNA_ERR_LIMIT (an answer longer than MAX_RESPONSE_BYTES) or VELNA_TLS_UNKNOWN_ERROR (any
    // other transfer failure, an untrusted server among them).
    std::pair<int, std::string> Post(const char* extraHeader, const char* path, const char* body, bool json);

    // From now on the requests of this connection share one limit: each waits for the service only
    // for what the ones before it left of it, and one that would begin with nothing left fails with
    // VELNA_TLS_CONNECTION_TIMEOUT before it sends anything. For an exchange of several requests
    // that is to end within the limit as a whole; each connectToServer begins a new one.
    void shareOneLimit();

    // The proxy that this connection's requests go through, as the first Post after
    // connectToServer chose it from the settings: also when that Post failed, or sent nothing for a
    // proxy that cannot be used. Direct before that Post.
    const ProxyChoice& proxyOfRequests() const { return m_proxy; }

    // The HTTP status with which that proxy refused to open the tunnel to the service for the last
    // Post (403, 407, 502...); 0 when it did not (no proxy, another failure, or none).
    int proxyRefusal() const { return m_proxyRefusal; }

    // For a program that ends: every connection's request under way ends at its next look at the
    // clock (about once a second while it waits for the service) and every later Post fails at
    // once, both with VELNA_TLS_CONNECTION_ERROR, until allowRequestsAgain, which lets only later
    // requests through: one under way when the stop came ends all the same. A request blocked in
    // the card's handshake signature ends once the card has answered; one that waits for its turn
    // on the reader ends once it gets it, without using the card.
    static void stopAllRequests();
    static void allowRequestsAgain();

private:
    // The time a request has waited for the service: it runs from the start of the transfer and
    // stands still while the card works (its certificates read, the handshake signed with the PIN).
    class ServiceWaitClock {
    public:
        void start();
        void pause();
        void resume();
        long elapsedMs() const;

        // Stops the clock for its lifetime.
        class Paused {
        public:
            explicit Paused(ServiceWaitClock& clock) : m_clock(clock) { m_clock.pause(); }
            ~Paused() { m_clock.resume(); }
            Paused(const Paused&) = delete;
            Paused& operator=(const Paused&) = delete;

        private:
            ServiceWaitClock& m_clock;
        };

    private:
        using Clock = std::chrono::steady_clock;
        Clock::duration m_before{};
        Clock::time_point m_since = Clock::now();
        int m_pauses = 0;  // pauses may nest
    };

    // Which card verified its PIN for this connection: a card object freed and another made at the
    // same address, or another card in the same or another reader, is never taken for it.
    struct CardIdentity {
        std::string reader;
        unsigned long cardId = 0;
        std::string serialNumber;
        bool operator==(const CardIdentity& other) const {
            return reader == other.reader && cardId == other.cardId && serialNumber == other.serialNumber;
        }
    };

    static CURLcode SslContextCallback(CURL* curl, void* sslContext, void* connection);
    static size_t AppendResponse(char* data, size_t size, size_t count, void* connection);
    // Ends the transfer once the service has been waited for longer than the time-out, or once
    // every request is to stop.
    static int CheckServiceWait(void* connection, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // Whether stopAllRequests came since the request under way began (then m_stopped is set).
    bool stoppedSinceStart();
    void refuseCardWorkOnceStopped();

    // Keeps and logs the refusal of the proxy's CONNECT in the failed transfer, if it was one.
    void noteProxyRefusal();

    // Puts the card's certificate, chain and key into a new TLS context; false with m_error set
    // when the card cannot be used.
    bool setUpTlsContext(SSL_CTX* context);
    CByteArray signWithCard(int digestNid, const CByteArray& digest);
    CByteArray signOnReader(APL_ReaderContext& reader, int digestNid, const CByteArray& digest);

    // The certificate store of the card whose certificate the last TLS set-up presented; lent by
    // that card object, so valid only while that card stays in its reader.
    APL_Certifs* m_certificates = nullptr;
    std::string m_host;
    std::string m_port;
    long m_timeoutMs;
    ReaderAccess m_readerAccess;
    bool m_proxySet = false;
    ProxyChoice m_proxy;
    // What the handshake key calls to sign; lent to every key this connection makes, so it is
    // declared before the handle, whose TLS contexts hold those keys, and outlives it.
    TlsDigestSigner m_signer;
    CurlEasyPtr m_curl;
    std::string m_response;
    bool m_responseTooLong = false;
    int m_proxyRefusal = 0;
    ServiceWaitClock m_serviceWait;
    bool m_oneLimit = false;    // shareOneLimit
    long m_waitedBeforeMs = 0;  // what the requests before the one under way used of a shared limit
    bool m_serviceTimedOut = false;
    bool m_stopped = false;       // the request ended by stopAllRequests
    uint64_t m_stopsAtStart = 0;  // the stops made before the request under way began
    // The error of the card or of the TLS set-up during the transfer under way; 0 for none.
    tErrorCode m_error = 0;
    // The card whose authentication PIN this connection's last handshake had verified; empty before.
    std::optional<CardIdentity> m_pinVerifiedCard;
};

}  // namespace Velna

#endif
