// MtlsClient: the application layer's TLS client, authenticated by the card, for SDK callers.
#include "eidlib/SdkInternal.h"

#include "applayer/network/SSLConnection.h"

namespace Velna {

MtlsClient::MtlsClient(const char* host, const char* port)
    : m_connection(sdk::Unlocked([&] { return new SSLConnection(host, port); })) {}

MtlsClient::~MtlsClient() { delete m_connection; }

// A connection whose preparation failed is let go: the client is of no further use.
bool MtlsClient::Connect() {
    if (m_connection == nullptr)
        throw QUARN_ExBadUsage();
    try {
        return sdk::Unlocked([&] { return m_connection->connectToServer(); });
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
    return sdk::Unlocked([&] { return m_connection->Post(extra_header, url_path, body, is_json); });
}

void MtlsClient::StopAll() { SSLConnection::stopAllRequests(); }

}  // namespace Velna
