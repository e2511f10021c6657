#include "applayer/revocation/OcspExchange.h"

#include "applayer/certificates/Conversions.h"
#include "cardlayer/PinWipe.h"
#include "common/Log.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/http.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Velna {

namespace {

using SslCtxPtr = OpenSslPtr<SSL_CTX, SSL_CTX_free>;
using HttpRequestCtxPtr = OpenSslPtr<OSSL_HTTP_REQ_CTX, OSSL_HTTP_REQ_CTX_free>;

struct OpenSslStringFree {
    void operator()(char* text) const { OPENSSL_free(text); }
};
using OpenSslString = std::unique_ptr<char, OpenSslStringFree>;

// The time left of the exchange, handed out in waits of at most waitMs.
class Deadline {
public:
    explicit Deadline(const OcspLimits& limits)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalMs)), m_wait(limits.waitMs) {}
    int nextWaitMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long>(0, std::min<long>(m_wait, left.count())));
    }
    int secondsLeft() const { return std::max(1, nextWaitMs() / 1000); }

private:
    std::chrono::steady_clock::time_point m_end;
    long m_wait;
};

enum class WaitResult { Ready, Timeout, Failed };

// Waits until the socket may be read or written (poll stands for the select of other systems).
WaitResult WaitOn(int fd, bool forWriting, int ms) {
    pollfd entry{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int ready = poll(&entry, 1, ms);
        if (ready > 0)
            return WaitResult::Ready;
        if (ready == 0)
            return WaitResult::Timeout;
        if (errno != EINTR)
            return WaitResult::Failed;
    }
}

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// A host name as a connect BIO takes it: IPv6 addresses in brackets.
std::string ConnectName(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET6, host.c_str(), buffer) == 1 ? "[" + host + "]" : host;
}

std::string OpenSslErrorText() {
    const unsigned long code = ERR_peek_last_error();
    if (code == 0)
        return "N/A";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// A TCP connection in non-blocking mode; null when it cannot be made in time.
BioPtr ConnectSocket(const std::string& host, const std::string& port, const Deadline& deadline) {
    BioPtr bio(BIO_new_connect(ConnectName(host).c_str()));
    if (!bio) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "APL_CryptoFwk::Connect() : Error returned by BIO_new_connect() - %s",
              OpenSslErrorText().c_str());
        return nullptr;
    }
    BIO_set_conn_port(bio.get(), port.c_str());
    BIO_set_nbio(bio.get(), 1);
    for (;;) {
        if (BIO_do_connect(bio.get()) > 0)
            return bio;
        if (!BIO_should_retry(bio.get())) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: BIO_do_connect failed!");
            return nullptr;
        }
        int fd = -1;
        if (BIO_get_fd(bio.get(), &fd) < 0 || fd < 0) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Can't get connection fd!");
            return nullptr;
        }
        if (WaitOn(fd, true, deadline.nextWaitMs()) != WaitResult::Ready) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Timeout on connect to %s port %s", host.c_str(), port.c_str());
            return nullptr;
        }
    }
}

// TLS over the connection, the server's certificate checked against the system's CA certificates
// and against the host name (or address).
BioPtr StartTls(BioPtr connection, const std::string& host, const Deadline& deadline) {
    SslCtxPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context)
        return nullptr;
    SSL_CTX_set_default_verify_paths(context.get());
    SSL_CTX_set_options(context.get(), SSL_OP_NO_TICKET);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    BioPtr tls(BIO_new_ssl(context.get(), 1));
    SSL* ssl = nullptr;
    if (!tls || BIO_get_ssl(tls.get(), &ssl) <= 0 || ssl == nullptr)
        return nullptr;
    if (IsIpAddress(host)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1)
            return nullptr;
    } else if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) {
        return nullptr;
    }
    BIO_push(tls.get(), connection.release());
    int fd = -1;
    BIO_get_fd(tls.get(), &fd);
    for (;;) {
        if (BIO_do_handshake(tls.get()) > 0)
            return tls;
        const bool reading = BIO_should_read(tls.get());
        if (!BIO_should_retry(tls.get()) || fd < 0 ||
            WaitOn(fd, !reading, deadline.nextWaitMs()) != WaitResult::Ready) {
            const long verify = SSL_get_verify_result(ssl);
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: TLS connection to %s failed: %s", host.c_str(),
                  verify != X509_V_OK ? X509_verify_cert_error_string(verify) : OpenSslErrorText().c_str());
            return nullptr;
        }
    }
}

// The Base64 text of the credentials, wiped before it is freed.
struct WipedMallocFree {
    void operator()(char* text) const {
        WipeMemory(text, std::strlen(text));
        std::free(text);
    }
};

// "Proxy-Authorization: basic <Base64 of user:password>" on the request.
bool AddProxyAuthorization(OSSL_HTTP_REQ_CTX* exchange, const std::string& user, const std::string& password) {
    // Each text is made in a buffer of its final size, so that no longer copy is left behind.
    std::string credentials;
    CWipeOnExit<std::string> wipeCredentials(credentials);
    credentials.reserve(user.size() + 1 + password.size());
    credentials.append(user).append(":").append(password);
    std::unique_ptr<char, WipedMallocFree> encoded(
        base64Encode(reinterpret_cast<const unsigned char*>(credentials.data()), static_cast<int>(credentials.size())));
    if (!encoded)
        return false;
    static const char BASIC[] = "basic ";
    std::string value;
    CWipeOnExit<std::string> wipeValue(value);
    value.reserve(sizeof BASIC + std::strlen(encoded.get()));
    value.append(BASIC).append(encoded.get());
    // OpenSSL keeps its copy in a memory buffer that it clears when the request goes.
    return OSSL_HTTP_REQ_CTX_add1_header(exchange, "Proxy-Authorization", value.c_str()) == 1;
}

}  // namespace

bool SplitOcspUrl(const std::string& url, std::string& host, std::string& port, std::string& path, bool& tls) {
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0)
        return false;
    char* parsedHost = nullptr;
    char* parsedPort = nullptr;
    char* parsedPath = nullptr;
    int ssl = 0;
    if (OSSL_HTTP_parse_url(url.c_str(), &ssl, nullptr, &parsedHost, &parsedPort, nullptr, &parsedPath, nullptr,
                            nullptr) != 1) {
        ERR_clear_error();
        return false;
    }
    OpenSslString hostText(parsedHost), portText(parsedPort), pathText(parsedPath);
    host = hostText.get();
    port = portText.get();
    path = pathText.get();
    tls = ssl != 0;
    return true;
}

bool RouteOcsp(const std::string& url, OcspRoute& route, ProxyChoice& proxy) {
    if (!SplitOcspUrl(url, route.originHost, route.originPort, route.originPath, route.tls))
        return false;
    proxy = proxyOfTheMoment(url);
    // The OCSP exchange speaks HTTP to its proxy, or opens a tunnel through it with CONNECT.
    proxy.refuseAllButHttp("OCSP", url);
    if (proxy.kind == ProxyChoice::Misconfigured)
        return false;
    route.viaProxy = proxy.kind == ProxyChoice::Proxy;
    route.host = route.viaProxy ? proxy.host : route.originHost;
    route.port = route.viaProxy ? std::to_string(proxy.port) : route.originPort;
    route.target = route.viaProxy ? url : route.originPath;
    return true;
}

OcspExchangeResult ExchangeOcsp(const OcspRoute& route, OCSP_REQUEST* request, const ProxyCredentials& proxy,
                                const OcspLimits& limits, OcspResponsePtr& response) {
    const std::string& proxyUser = proxy.user;
    const std::string& proxyPassword = proxy.password;
    response.reset();
    const Deadline deadline(limits);
    BioPtr connection = ConnectSocket(route.host, route.port, deadline);
    std::string target = route.target;
    bool viaProxy = route.viaProxy;
    if (connection && route.tls) {
        if (viaProxy) {
            // An https responder behind a proxy is reached through a tunnel, so that TLS runs
            // end to end and the responder's name is checked here, not trusted to the proxy.
            if (OSSL_HTTP_proxy_connect(connection.get(), route.originHost.c_str(), route.originPort.c_str(),
                                        proxyUser.empty() ? nullptr : proxyUser.c_str(),
                                        proxyUser.empty() ? nullptr : proxyPassword.c_str(), deadline.secondsLeft(),
                                        nullptr, nullptr) != 1) {
                ERR_clear_error();
                return OcspExchangeResult::NoConnection;
            }
            target = route.originPath;
            viaProxy = false;  // the tunnel carries the request as to the responder itself
        }
        connection = StartTls(std::move(connection), route.originHost, deadline);
    }
    if (!connection) {
        ERR_clear_error();
        return OcspExchangeResult::NoConnection;
    }
    int fd = -1;
    if (BIO_get_fd(connection.get(), &fd) < 0 || fd < 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Can't get the connection's fd");
        return OcspExchangeResult::Stopped;
    }

    HttpRequestCtxPtr exchange(OSSL_HTTP_REQ_CTX_new(connection.get(), connection.get(), 0));
    if (!exchange || OSSL_HTTP_REQ_CTX_set_request_line(exchange.get(), 1, nullptr, nullptr, target.c_str()) != 1)
        return OcspExchangeResult::Failed;
    if (viaProxy && !proxyUser.empty()) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "OCSP: the request carries the proxy user name and password of the settings");
        if (!AddProxyAuthorization(exchange.get(), proxyUser, proxyPassword))
            return OcspExchangeResult::Failed;
    }
    OSSL_HTTP_REQ_CTX_add1_header(exchange.get(), "User-Agent", "Torlanda eID v1");
    const bool defaultPort = route.originPort == (route.tls ? "443" : "80");
    const std::string hostHeader = defaultPort ? route.originHost : route.originHost + ":" + route.originPort;
    OSSL_HTTP_REQ_CTX_add1_header(exchange.get(), "Host", hostHeader.c_str());
    OSSL_HTTP_REQ_CTX_set_max_response_length(exchange.get(), static_cast<unsigned long>(limits.maxResponseBytes));
    if (OSSL_HTTP_REQ_CTX_set_expected(exchange.get(), nullptr, 1, 0, 0) != 1 ||
        OSSL_HTTP_REQ_CTX_set1_req(exchange.get(), "application/ocsp-request", ASN1_ITEM_rptr(OCSP_REQUEST),
                                   reinterpret_cast<const ASN1_VALUE*>(request)) != 1)
        return OcspExchangeResult::Failed;

    for (;;) {
        ASN1_VALUE* answer = nullptr;
        const int step = OSSL_HTTP_REQ_CTX_nbio_d2i(exchange.get(), &answer, ASN1_ITEM_rptr(OCSP_RESPONSE));
        if (step == 1) {
            response.reset(reinterpret_cast<OCSP_RESPONSE*>(answer));
            return OcspExchangeResult::Done;
        }
        if (step == 0)
            return OcspExchangeResult::Done;
        const bool reading = BIO_should_read(connection.get());
        const bool writing = BIO_should_write(connection.get());
        if (!reading && !writing) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "GetOCSPResponse: Unexpected retry condition");
            return OcspExchangeResult::Stopped;
        }
        const WaitResult waited = WaitOn(fd, writing && !reading, deadline.nextWaitMs());
        if (waited == WaitResult::Timeout) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "GetOCSPResponse: Timeout on request");
            return OcspExchangeResult::Done;
        }
        if (waited == WaitResult::Failed) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "GetOCSPResponse: Select error");
            return OcspExchangeResult::Done;
        }
    }
}

}  // namespace Velna
