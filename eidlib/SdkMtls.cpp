// MtlsClient: the application layer's TLS client, authenticated by the card, for SDK callers.
#include "eidlib/SdkInternal.h"

#include "applayer/network/SSLConnection.h"
#include "common/MWException.h"
#include "common/ProxyServer.h"

namespace Velna {

namespace {

// The use of the SDK that the Post under way on this thread began in (sdk::EndsSoFar): the card
// work of its handshake runs on this thread, inside the Post.
thread_local uint64_t t_postBeganIn = 0;

// The card's part of the handshake (its certificates, its signature) is a call on the card's reader
// like any other of the SDK: it waits for the calls of the reader's objects, of other clients
// included, and they wait for it. A Post that releaseSDK overtook starts the SDK no more. The
// connection records the card layer's error codes: the SDK's exceptions go to it as such.
void OnTheSdksReader(const SSLConnection::CardWork& work) {
    try {
        sdk::OnFirstReaderWithACard(work, t_postBeganIn);
    } catch (const QUARN_Exception& e) {
        throw CMWException(static_cast<tErrorCode>(e.GetError()), __FILE__, __LINE__);
    }
}

}  // namespace

MtlsClient::MtlsClient(const char* host, const char* port)
    : m_connection(sdk::WithSdkExceptions([&] { return new SSLConnection(host, port, 0, OnTheSdksReader); })) {}

MtlsClient::~MtlsClient() { delete m_connection; }

// A connection whose preparation failed is let go: the client is of no further use.
bool MtlsClient::Connect() {
    if (m_connection == nullptr)
        throw QUARN_ExBadUsage();
    try {
        return sdk::WithSdkExceptions([&] { return m_connection->connectToServer(); });
    } catch (...) {
        delete m_connection;
        m_connection = nullptr;
        throw;
    }
}

std::pair<int, std::string> MtlsClient::Post(const char* extra_header, const char* url_path, const char* body,
                                             bool is_json) {
    if (m_connection == nullptr)
        throw QUARN_ExBadUsage();
    t_postBeganIn = sdk::EndsSoFar();
    return sdk::WithSdkExceptions([&] { return m_connection->Post(extra_header, url_path, body, is_json); });
}

void MtlsClient::ShareOneTimeLimit() {
    if (m_connection == nullptr)
        throw QUARN_ExBadUsage();
    m_connection->shareOneLimit();
}

bool MtlsClient::GetProxyOfRequests(std::string* host, long* port, bool* fromPac) const {
    const ProxyChoice none;
    const ProxyChoice& proxy = m_connection != nullptr ? m_connection->proxyOfRequests() : none;
    const bool named = proxy.kind != ProxyChoice::Direct && !proxy.host.empty();
    if (host != nullptr)
        *host = named ? proxy.host : std::string();
    if (port != nullptr)
        *port = named && IsProxyPort(proxy.port) ? proxy.port : 0;
    if (fromPac != nullptr)
        *fromPac = named && proxy.fromPac;
    return named;
}

int MtlsClient::GetProxyRefusal() const { return m_connection != nullptr ? m_connection->proxyRefusal() : 0; }

void MtlsClient::StopAll() { SSLConnection::stopAllRequests(); }

}  // namespace Velna
